/*
 * Registers the point-of-sale providers: the sale and park repositories on the shared database,
 * the cart controller, the checkout controller built on the whole container, and two futures that
 * load held carts and recent sales. The futures watch authProvider, so any sign-in change rebuilds
 * them. The repositories they use are only read, so they do not rebuild them. The cart registers a
 * hook with the auth controller that clears it when a session ends.
 */
#include "core/pos/pos_providers.h"

#include "core/auth/auth_providers.h"
#include "core/auth/session_scope.h"
#include "core/providers/app_providers.h"

namespace savdix {

namespace {

// Reads the current session off the auth controller's state; empty when nobody is signed in.
std::optional<PosSession> sessionOf(const std::shared_ptr<AuthController>& auth) {
    return auth->state().session;
}

}  // namespace

const ValueProvider<SaleRepository> saleRepoProvider{"saleRepoProvider", [](Ref& ref) {
    return std::make_shared<SaleRepository>(ref.read(dbProvider), ref.env().clock);
}};

const StateProvider<CartController> cartProvider{"cartProvider", [](Ref& ref) {
    // The cart owns no database of its own: it shares the sale repository and the environment's
    // clock.
    auto cart = std::make_shared<CartController>(ref.read(saleRepoProvider), ref.env().clock);
    // One cashier's lines are never sold under the next one's name.
    onSessionEnd(*ref.read(authProvider), cart.get(), [c = cart.get()] { c->clear(); });
    return cart;
}};

const ValueProvider<CheckoutController> checkoutProvider{"checkoutProvider", [](Ref& ref) {
    return std::make_shared<CheckoutController>(ref.container());
}};

const ValueProvider<ParkRepository> parkRepoProvider{"parkRepoProvider", [](Ref& ref) {
    return std::make_shared<ParkRepository>(ref.read(dbProvider));
}};

const FutureProvider<std::vector<ParkedCart>> parkedCartsProvider{
    "parkedCartsProvider", [](Ref ref) -> QCoro::Task<std::vector<ParkedCart>> {
        // Watching auth subscribes this future to sign-in changes; reading the repository does
        // not, so only a session change or an explicit invalidation rebuilds the list.
        const auto session = sessionOf(ref.watch(authProvider));
        const auto repository = ref.read(parkRepoProvider);
        // Worked out before the co_await: GCC 12 mishandles a conditional inside one.
        const QString userId = session ? session->userId : QString();
        co_return co_await repository->all(userId);
    }};

const FutureProvider<RecordList<StoredSale>> salesListProvider{
    "salesListProvider", [](Ref ref) -> QCoro::Task<RecordList<StoredSale>> {
        const auto session = sessionOf(ref.watch(authProvider));
        const auto repository = ref.read(saleRepoProvider);
        // Without a session both filters stay empty, so recentSales builds no WHERE clause and
        // lists everyone's newest sales.
        std::optional<QString> branchId;
        std::optional<QString> cashierId;
        if (session) {
            branchId = session->branchId;
            cashierId = session->userId;
        }
        co_return co_await repository->recentSales(branchId, cashierId);
    }};

}  // namespace savdix
