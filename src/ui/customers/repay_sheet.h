#pragma once

#include "core/models/customer.h"
#include "ui/kit/modal_result.h"
#include "ui/kit/retranslatable.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class QLabel;
class QLineEdit;
class QPushButton;

namespace savdix {

class BrandButton;
class ProviderContainer;

// Opens the repayment sheet "repaySheet" for a customer who owes something; completes with
// true once a repayment was recorded.
QCoro::Task<bool> showRepaySheet(ProviderContainer& container, QWidget* host, Customer customer);

// Takes a repayment: the amount starts at the whole debt and is never more than it (a larger
// amount typed becomes the debt at once, caret at the end), "Pay all" puts the whole debt back,
// the method is cash, card or mobile, and "Accept" records it. An empty amount does nothing. A
// failure keeps the sheet open with the amount and says why.
class RepaySheet : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    RepaySheet(ProviderContainer& container, Customer customer, ModalResult<bool> result, QWidget* parent = nullptr);

    double amount() const { return amount_; }
    QString method() const { return method_; }
    bool isBusy() const { return busy_; }

    void retranslate() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void setAmount(double amount);
    void clampToDebt();
    void setMethod(const QString& method);
    void restyle();
    QCoro::Task<void> accept();

    ProviderContainer& container_;
    Customer customer_;
    ModalResult<bool> result_;
    double amount_ = 0;
    QString method_;
    bool busy_ = false;
    QLabel* name_ = nullptr;
    QLabel* debt_ = nullptr;
    QLabel* amountLabel_ = nullptr;
    QLineEdit* field_ = nullptr;
    QLabel* suffix_ = nullptr;
    QPushButton* payAll_ = nullptr;
    std::vector<QPushButton*> methods_;
    BrandButton* accept_ = nullptr;
};

}  // namespace savdix
