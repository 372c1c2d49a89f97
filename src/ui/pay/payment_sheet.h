#pragma once

#include "core/models/sale.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace savdix {

class ProviderContainer;

// Opens the payment sheet (a bottom sheet named "paymentSheet") over the window of `host` for
// `amountToPay` (the cart total). The sheet gathers how the cart is paid and hands it to
// CheckoutController::confirm; it completes with the recorded sale, or nothing when the sheet was
// closed without a sale. Refusals and failures are shown inside the sheet (a red snack) and keep
// it open with everything the cashier typed. The caller announces the sale and shows the receipt.
//
// Keys: digits go into the tendered field as soon as the sheet opens, Enter confirms, F6 opens
// the customer picker, Escape closes; a held key acts once.
QCoro::Task<std::optional<Sale>> openPaymentSheet(QWidget* host, ProviderContainer& container,
                                                  double amountToPay);

}  // namespace savdix
