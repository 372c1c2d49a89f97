#pragma once

#include "core/models/parked_cart.h"
#include "core/pos/cart_controller.h"
#include "core/pos/park_repository.h"
#include "core/pos/sale_repository.h"
#include "core/providers/provider_container.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace savdix {

// The one writer of sales and refunds, on the shared database.
extern const ValueProvider<SaleRepository> saleRepoProvider;
// The cart of this running program (memory only).
extern const StateProvider<CartController> cartProvider;
extern const ValueProvider<ParkRepository> parkRepoProvider;
// The signed-in user's held carts (none without a session); rebuilt at every sign-in change,
// invalidated by whoever holds, resumes or deletes a cart.
extern const FutureProvider<std::vector<ParkedCart>> parkedCartsProvider;
// The newest sales rows of the signed-in cashier in the branch (everyone's without a session);
// rebuilt at every sign-in change, invalidated after a checkout or a refund.
extern const FutureProvider<std::vector<nlohmann::ordered_json>> salesListProvider;

}  // namespace savdix
