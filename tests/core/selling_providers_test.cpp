/*
 * Tests the selling providers in a container built by the test environment. authProvider is
 * replaced by SettableAuth, so each test sets the signed-in user and branch directly. The settled
 * helper waits for a future provider to stop loading and fails the test on an error. The tests
 * cover held carts and sales lists filtered by session, cart and printer providers that return one
 * shared object, and the cart and lock being cleared when a session ends.
 */
#include "core/auth/auth_providers.h"
#include "core/pos/pos_providers.h"
#include "core/providers/app_providers.h"
#include "core/receipt/receipt_providers.h"
#include "settable_state.h"
#include "testkit/await.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <functional>

namespace savdix {
namespace {

using testkit::await;
using testkit::waitUntil;

using testkit::SettableAuth;
using testkit::settled;

class SellingProvidersTest : public ::testing::Test {
protected:
    // The override must come before any provider reads the auth state.
    SellingProvidersTest() : container(env.makeContainer()) {
        container->overrideWith(authProvider, auth);
    }

    // Id and label are the same text, so a cart can be found by its label.
    ParkedCart held(const QString& label) {
        ParkedCart cart;
        cart.id = label;
        cart.label = label;
        return cart;
    }

    // Terminal and time are fixed; only id, cashier and branch vary between sales.
    Sale saleBy(const QString& id, const QString& cashier, const QString& branch) {
        Sale sale;
        sale.id = id;
        sale.cashierId = cashier;
        sale.branchId = branch;
        sale.terminalId = QStringLiteral("t-1");
        sale.soldAt = QStringLiteral("2026-03-14T09:30:00.000Z");
        return sale;
    }

    testkit::TestEnvironment env;
    std::shared_ptr<SettableAuth> auth = std::make_shared<SettableAuth>();
    std::unique_ptr<ProviderContainer> container;
};

TEST_F(SellingProvidersTest, HeldCartsFollowTheSignedInUser) {
    auto parks = container->read(parkRepoProvider);
    await(parks->add(held(QStringLiteral("Anvar")), QStringLiteral("u-1")));
    await(parks->add(held(QStringLiteral("Kamola")), QStringLiteral("u-2")));

    // With no one signed in, the list is empty even though carts exist.
    EXPECT_TRUE(settled(*container, parkedCartsProvider).empty());
    auth->signIn(QStringLiteral("u-1"), QStringLiteral("b-1"));
    auto carts = settled(*container, parkedCartsProvider);
    ASSERT_EQ(carts.size(), 1u);
    EXPECT_EQ(carts[0].label, "Anvar");

    // Holding another cart shows once the list is invalidated.
    await(parks->add(held(QStringLiteral("Bobur")), QStringLiteral("u-1")));
    // The provider keeps its last value, so a cart added directly through the repository shows
    // only after invalidation.
    container->invalidate(parkedCartsProvider);
    EXPECT_EQ(settled(*container, parkedCartsProvider).size(), 2u);

    // A new session recomputes the list for that user alone.
    auth->signIn(QStringLiteral("u-2"), QStringLiteral("b-1"));
    carts = settled(*container, parkedCartsProvider);
    ASSERT_EQ(carts.size(), 1u);
    EXPECT_EQ(carts[0].label, "Kamola");

    auth->signOut();
    EXPECT_TRUE(settled(*container, parkedCartsProvider).empty());
}

// Traced: of s-1 (u-1, b-1), s-2 (u-1, b-2) and s-3 (u-2, b-1), only s-2 matches both cashier u-1
// and branch b-2.
TEST_F(SellingProvidersTest, SalesListAsksForTheSessionsBranchAndCashier) {
    auto sales = container->read(saleRepoProvider);
    await(sales->commitSale(saleBy(QStringLiteral("s-1"), QStringLiteral("u-1"), QStringLiteral("b-1"))));
    await(sales->commitSale(saleBy(QStringLiteral("s-2"), QStringLiteral("u-1"), QStringLiteral("b-2"))));
    await(sales->commitSale(saleBy(QStringLiteral("s-3"), QStringLiteral("u-2"), QStringLiteral("b-1"))));

    // Signed out, the list is not filtered and holds all three sales.
    EXPECT_EQ(settled(*container, salesListProvider).records.size(), 3u);
    auth->signIn(QStringLiteral("u-1"), QStringLiteral("b-2"));
    const auto mine = settled(*container, salesListProvider).records;
    ASSERT_EQ(mine.size(), 1u);
    EXPECT_EQ(mine[0].id(), "s-2");
}

TEST_F(SellingProvidersTest, CartAndPrinterSettingsAreSharedObjects) {
    auto cart = container->read(cartProvider);
    // Repeated reads return the same pointer, so every screen edits one cart.
    EXPECT_EQ(cart, container->read(cartProvider));
    EXPECT_TRUE(cart->lines().empty());

    // The width is put in the store before the first read, which the printer object loads
    // asynchronously.
    env.store->put(QStringLiteral("printer_width"), QStringLiteral("58"));
    auto printer = container->read(printerProvider);
    // Loading is asynchronous, so the test waits for isLoaded before reading the state.
    ASSERT_TRUE(waitUntil([&] { return printer->isLoaded(); }));
    EXPECT_EQ(printer->state().paperWidth, 58);
    EXPECT_EQ(printer, container->read(printerProvider));
}

// Whatever way a session ends, the next cashier starts with an empty, unlocked till.
TEST_F(SellingProvidersTest, ASessionsCartAndLockEndWithIt) {
    const auto cart = container->read(cartProvider);
    const auto lock = container->read(lockProvider);
    Product p;
    p.id = QStringLiteral("p");
    p.name = QStringLiteral("Non");
    p.sellingPrice = 4000;
    p.trackStock = false;

    struct Case {
        const char* what;
        std::function<void()> next;
        bool emptied;
    };
    const Case cases[] = {
        {"another sign-in of the same cashier keeps the cart",
         [&] { auth->signIn(QStringLiteral("u-1"), QStringLiteral("b-1")); }, false},
        {"another cashier signs in", [&] { auth->signIn(QStringLiteral("u-2"), QStringLiteral("b-1")); },
         true},
        {"sign-out", [&] { auth->signOut(); }, true},
    };
    // Each round starts as u-1 with a line in the cart and the lock on, then ends the session one
    // way.
    for (const auto& test : cases) {
        auth->signIn(QStringLiteral("u-1"), QStringLiteral("b-1"));
        cart->addProduct(p, 1);
        lock->set(true);
        test.next();
        EXPECT_EQ(cart->lines().empty(), test.emptied) << test.what;
        // The lock is cleared exactly when the cart is emptied.
        EXPECT_EQ(lock->state(), !test.emptied) << test.what;
        // Clears any leftover line so that the next round starts from an empty cart.
        cart->clear();
    }

    // Signed out and then in as someone else: nothing of the first session is left.
    auth->signIn(QStringLiteral("u-1"), QStringLiteral("b-1"));
    // Two steps in a row: signing out clears the cart and lock, and the next sign-in must not
    // bring them back.
    cart->addProduct(p, 2);
    lock->set(true);
    auth->signOut();
    auth->signIn(QStringLiteral("u-2"), QStringLiteral("b-1"));
    EXPECT_TRUE(cart->lines().empty());
    EXPECT_FALSE(lock->state());
}

}  // namespace
}  // namespace savdix
