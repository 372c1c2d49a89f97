#pragma once

#include <QCoroTask>

class QWidget;

namespace savdix {

class ProviderContainer;

// Holding the cart: says "Savat boʻsh" for an empty cart; otherwise asks for a label (a dialog
// named "parkLabelDialog" offering "Mijoz n+1"), holds the lines under it and empties the cart.
// A failing store is shown in red and leaves the cart as it was. Completes when done.
QCoro::Task<void> parkCurrentCart(QWidget* host, ProviderContainer& container);

// The held carts of the signed-in user (a sheet named "parkSheet"): delete one at once, or
// resume it, which holds a cart with lines first and closes the sheet. Completes when closed.
QCoro::Task<void> showParkSheet(QWidget* host, ProviderContainer& container);

}  // namespace savdix
