/*
 * Holds the current cart for the signed-in user and takes held carts back. Lines are read from and
 * written to the cart controller, and stored through the park repository. After each change to the
 * store, the held-carts provider is invalidated. Each coroutine first copies the shared pointers
 * it needs into locals, so those objects stay alive across its co_await points. Every store write
 * is awaited before the cart is changed, so a store failure leaves the cart as it was.
 */
#include "core/pos/cart_parking.h"

#include "core/auth/auth_providers.h"
#include "core/common/uuid.h"
#include "core/i18n/app_strings.h"
#include "core/pos/pos_providers.h"

#include <algorithm>

namespace savdix {

CartParking::CartParking(ProviderContainer& container)
    : container_(container),
      cart_(container.read(cartProvider)),
      repo_(container.read(parkRepoProvider)) {}

// The number is one more than the count already held: with 2 held, the text for "customer_n", a
// space, then "3".
QString CartParking::labelFor(int heldCount) {
    return L::t(QStringLiteral("customer_n")) + QLatin1Char(' ') + QString::number(heldCount + 1);
}

// With no session this is an empty id, for which the repository stores nothing and lists nothing.
QString CartParking::userId() const {
    const auto& session = container_.read(authProvider)->state().session;
    return session ? session->userId : QString();
}

// A snapshot of the cart's lines as they are now, with a fresh id and the clock's local time.
ParkedCart CartParking::cartOfLines(QString label) const {
    return ParkedCart{newUuid(), std::move(label), container_.environment().clock->localIsoNow(),
                      cart_->lines()};
}

// Invalidating makes the panel's count and any open list read the store again.
void CartParking::listChanged() { container_.invalidate(parkedCartsProvider); }

QCoro::Task<int> CartParking::heldCount() {
    const std::shared_ptr<ParkRepository> repo = repo_;
    const std::vector<ParkedCart> held = co_await repo->all(userId());
    co_return static_cast<int>(held.size());
}

QCoro::Task<void> CartParking::hold(QString label) {
    const std::shared_ptr<ParkRepository> repo = repo_;
    const std::shared_ptr<CartController> cart = cart_;
    const ParkedCart parked = cartOfLines(std::move(label));
    // The store is written before the cart is touched, so a throwing add leaves every line in the
    // cart.
    co_await repo->add(parked, userId());
    // Only what was held leaves the cart: a scan that landed while the store was written stays.
    std::vector<CartLine> rest;
    // Lines are matched by whole-line equality. A line whose quantity changed during the write no
    // longer matches and stays with its new quantity: held at 2, raised to 3 meanwhile, the line
    // of 3 remains.
    for (const CartLine& line : cart->lines()) {
        if (std::find(parked.lines.begin(), parked.lines.end(), line) == parked.lines.end()) {
            rest.push_back(line);
        }
    }
    // Clear when nothing is left, otherwise put back only the remainder, which restore takes
    // without stock checks or merging.
    if (rest.empty()) {
        cart->clear();
    } else {
        cart->restore(std::move(rest));
    }
    listChanged();
}

QCoro::Task<CartParking::Resumed> CartParking::resume(ParkedCart chosen) {
    const std::shared_ptr<ParkRepository> repo = repo_;
    const std::shared_ptr<CartController> cart = cart_;
    const QString user = userId();
    Resumed resumed{chosen, !cart->lines().empty()};
    if (resumed.heldCurrent) {
        const std::vector<ParkedCart> held = co_await repo->all(user);
        // The chosen cart is still in the list at this point and is counted: with 2 held, the
        // label's number is 3.
        const ParkedCart current = cartOfLines(labelFor(static_cast<int>(held.size())));
        co_await repo->add(current, user);
    }
    // The chosen lines go into the cart before its entry is removed from the store.
    cart->restore(chosen.lines);
    // Should this fail, the cart is back in the cart and still held: shown twice, lost never.
    try {
        co_await repo->remove(chosen.id, user);
    } catch (...) {
        listChanged();
        throw;
    }
    listChanged();
    co_return resumed;
}

QCoro::Task<void> CartParking::remove(QString cartId) {
    const std::shared_ptr<ParkRepository> repo = repo_;
    co_await repo->remove(cartId, userId());
    listChanged();
}

}  // namespace savdix
