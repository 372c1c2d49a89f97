#pragma once

#include "ui/kit/retranslatable.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;
class QAction;

namespace savdix {

class ListArea;
class ProviderContainer;
class SaleListModel;
struct StoredSale;

// The sales tab of the home frame: the signed-in cashier's newest sales and refunds in this
// branch, narrowed by type chips and a search of amounts, dates and receipt numbers, each with
// the cloud of its sync state. A tap (or Enter) opens the record's detail. The list is read
// again by the refresh button and F5, whenever the sales list changes, and when the tab is
// chosen.
class HistoryScreen : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    explicit HistoryScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void retranslate() override;

    // The records shown now, in order (after the type and search).
    const SaleListModel* model() const { return model_; }
    QString typeFilter() const { return type_; }

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void setType(const QString& type);
    void render();
    void restyle();
    void refresh();
    QCoro::Task<void> open(int row);

    ProviderContainer& container_;
    QString type_;
    QLineEdit* search_ = nullptr;
    QAction* searchIcon_ = nullptr;
    QAction* clear_ = nullptr;
    std::vector<QPushButton*> chips_;
    QToolButton* refresh_ = nullptr;
    QLabel* rowErrors_ = nullptr;
    ListArea* area_ = nullptr;
    SaleListModel* model_ = nullptr;
    bool opening_ = false;
};

}  // namespace savdix
