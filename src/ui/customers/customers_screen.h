#pragma once

#include "ui/kit/retranslatable.h"

#include <QCoroTask>
#include <QWidget>

class QAction;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace savdix {

class DebtorListModel;
class ListArea;
class ProviderContainer;

// The customers tab of the home frame: the branch's customers (at most 200, by name, narrowed
// by the search), the total debt of those listed, a new customer, and the repayment sheet for
// a customer who owes something. The list is downloaded again and re-read by the refresh
// button and F5 (a desktop list has no pull gesture), and re-read after every change of a
// debt. A search always shows its own answer, never that of an earlier, slower search.
class CustomersScreen : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    static constexpr int listLimit = 200;

    explicit CustomersScreen(ProviderContainer& container, QWidget* parent = nullptr);

    const DebtorListModel* model() const { return model_; }
    bool isLoading() const { return loading_; }

    void retranslate() override;

protected:
    void changeEvent(QEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QCoro::Task<void> load(QString query);
    QCoro::Task<void> refresh();
    QCoro::Task<void> addCustomer();
    QCoro::Task<void> repay(int row);
    void render();
    void restyle();

    ProviderContainer& container_;
    QLineEdit* search_ = nullptr;
    QAction* searchIcon_ = nullptr;
    QPushButton* new_ = nullptr;
    QToolButton* refresh_ = nullptr;
    QFrame* banner_ = nullptr;
    QLabel* bannerTitle_ = nullptr;
    QLabel* bannerSum_ = nullptr;
    ListArea* area_ = nullptr;
    DebtorListModel* model_ = nullptr;
    bool loading_ = true;
    bool refreshing_ = false;
    bool refreshAgain_ = false;
    bool sheetOpen_ = false;
    int loadTicket_ = 0;
};

}  // namespace savdix
