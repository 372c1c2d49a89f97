#pragma once

#include "core/models/parked_cart.h"
#include "core/pos/cart_controller.h"
#include "core/pos/checkout_controller.h"
#include "core/pos/park_repository.h"
#include "core/pos/sale_repository.h"
#include "core/providers/provider_container.h"

#include <vector>

namespace savdix {

// The one writer of sales and refunds, on the shared database.
extern const ValueProvider<SaleRepository> saleRepoProvider;
// The cart of this running program (memory only), emptied whenever a session ends (a sign-out
// or another user's sign-in).
extern const StateProvider<CartController> cartProvider;
// What the payment sheet calls when the cashier confirms.
extern const ValueProvider<CheckoutController> checkoutProvider;
extern const ValueProvider<ParkRepository> parkRepoProvider;
// The signed-in user's held carts (none without a session); rebuilt at every sign-in change,
// invalidated by whoever holds, resumes or deletes a cart.
extern const FutureProvider<std::vector<ParkedCart>> parkedCartsProvider;
// The newest sales of the signed-in cashier in the branch (everyone's without a session), with
// one error per row that could not be read; rebuilt at every sign-in change, invalidated after
// a checkout or a refund.
extern const FutureProvider<RecordList<StoredSale>> salesListProvider;

}  // namespace savdix
