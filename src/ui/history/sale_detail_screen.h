#pragma once

#include "core/models/stored_sale.h"
#include "core/sales/refund_plan.h"
#include "ui/kit/modal_result.h"
#include "ui/kit/retranslatable.h"

#include <QCoroTask>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace savdix {

class BrandButton;
class ProgressSpinner;
class ProviderContainer;
class RefundLineBlock;

// Opens the detail of a stored sale or refund as the page "saleDetail" over the window of
// `host`; completes with true when a refund of it was recorded there.
QCoro::Task<bool> openSaleDetail(ProviderContainer& container, QWidget* host, StoredSale record);

// One stored sale or refund: its lines, payments, earlier refunds and what is left of it; for a
// sale, the quantities to take back and the refund button. The print action at its top right
// shows the receipt again. Closes with true once a refund was recorded.
class SaleDetailScreen : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    SaleDetailScreen(ProviderContainer& container, StoredSale record, ModalResult<bool> result,
                     QWidget* parent = nullptr);

    QToolButton* reprintButton() const { return reprint_; }
    bool isLoading() const { return loading_; }
    bool isBusy() const { return busy_; }
    const RefundPlan& plan() const { return plan_; }

    void retranslate() override;

protected:
    void changeEvent(QEvent* event) override;

private:
    QCoro::Task<void> load();
    void build();
    void render();
    void step(const QString& lineId, int direction);
    QCoro::Task<void> doRefund();
    QCoro::Task<void> reprintReceipt();
    QWidget* totalsCard();
    QLabel* label(const QString& name, const QString& css);

    ProviderContainer& container_;
    StoredSale record_;
    ModalResult<bool> result_;
    RefundPlan plan_;
    std::vector<SalePayment> payments_;
    std::vector<StoredSale> refunds_;
    int unreadRows_ = 0;
    bool loading_ = true;
    bool busy_ = false;
    bool confirming_ = false;
    bool printing_ = false;
    bool restylePending_ = false;

    QStackedWidget* stack_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    QLabel* loadError_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* bodyHost_ = nullptr;
    QWidget* footerHost_ = nullptr;
    QWidget* footer_ = nullptr;
    QWidget* body_ = nullptr;
    QToolButton* reprint_ = nullptr;
    QPushButton* toggle_ = nullptr;
    std::vector<RefundLineBlock*> blocks_;
    QLabel* refundTotal_ = nullptr;
    BrandButton* refundButton_ = nullptr;
};

}  // namespace savdix
