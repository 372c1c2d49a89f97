#pragma once

#include "ui/kit/retranslatable.h"

#include <QCoroTask>
#include <QWidget>

class QAction;
class QLabel;
class QLineEdit;

namespace savdix {

class BrandButton;
class ProviderContainer;

// Shown on the cashier page while no shift is open: takes the opening cash and opens a shift
// for the session's branch and terminal. Once the shift is open the home frame replaces it.
class OpenShiftScreen : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    explicit OpenShiftScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void retranslate() override;

protected:
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> openShift();
    void followShiftState();
    // The icons are painted in palette colours: again after a theme change.
    void paintIcons();

    ProviderContainer& container_;
    QLabel* icon_ = nullptr;
    QAction* amountIcon_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* amountLabel_ = nullptr;
    QLineEdit* amount_ = nullptr;
    BrandButton* openButton_ = nullptr;
};

}  // namespace savdix
