#pragma once

#include "core/common/outcome.h"
#include "core/models/sale.h"
#include "core/pos/payment_plan.h"

#include <QCoroTask>

namespace savdix {

class ProviderContainer;

// Everything that follows the cashier's confirmation on the payment sheet, as one use case:
// decide (refusals of the sheet's rules), record the sale through the cart (the credit part
// raises the customer's debt in the sale's own transaction), refresh the sales and customer
// lists, and start a push of the outbox without waiting for it. The sheet only gathers the
// choice and shows the outcome.
class CheckoutController {
public:
    explicit CheckoutController(ProviderContainer& container);

    // The recorded sale, or:
    // - ignored: nobody is signed in, or a checkout is already running (a second press);
    // - refused: `select_customer_first`, `over_total` or `credit_needs_customer` (the
    //   failure's key; its text in the current language), nothing recorded;
    // - error: the commit failed, nothing recorded, the cart as it was.
    // Never throws.
    QCoro::Task<Outcome<Sale>> confirm(PaymentChoice choice, double amountToPay);

private:
    void afterSale(bool onCredit);

    ProviderContainer& container_;
};

}  // namespace savdix
