// The cart panel: the tiles and what they say, the stepper, the footer's buttons and when they
// show, the held-carts chip, and the payment that follows the checkout button.
#include "cart_fixture.h"

#include "core/catalog/catalog_providers.h"
#include "core/format/number_text.h"
#include "ui/pos/cart/qty_stepper.h"

#include <QStackedWidget>

namespace savdix {
namespace {

using testkit::CartTest;
using testkit::shopProduct;
using testkit::waitUntil;

// Helpers that read the panel's state: the checkout button, the number of tiles on screen, and
// whether a named widget shows.
class CartPanelTest : public CartTest {
protected:
    BrandButton* checkoutButton() const { return find<BrandButton>(QStringLiteral("checkoutButton")); }
    // Only visible tiles count, the same filter tileOf uses.
    int visibleTiles() const {
        int count = 0;
        for (const CartLineTile* tile : window->findChildren<CartLineTile*>()) {
            count += tile->isVisible() ? 1 : 0;
        }
        return count;
    }
    // A name with no widget reads as not shown, so a check for a hidden button passes whether the
    // button is hidden or absent.
    bool shown(const QString& name) const {
        auto* widget = find<QWidget>(name);
        return widget && widget->isVisible();
    }
};

// The tea costs 20 000 less 10 %, so 18 000 each and 36 000 for two. The cheese is 98 000 × 1.25 =
// 122 500. The footer adds them to 158 500.
TEST_F(CartPanelTest, TilesSayPriceTimesQuantityAndTheLineTotal) {
    Product discounted = shopProduct("tea", QStringLiteral("Choy"), QStringLiteral("4780000000086"), std::nullopt,
                                     20000, 10);
    discounted.discountPercent = 10;
    writeProducts({discounted});
    show();
    EXPECT_TRUE(shown(QStringLiteral("cartEmpty")));
    EXPECT_EQ(textOf(QStringLiteral("cartEmptyText")), QStringLiteral("Savat bo\u02BBsh"));
    EXPECT_EQ(textOf(QStringLiteral("cartTotal")), QStringLiteral("0 so'm"));

    ASSERT_TRUE(cart()->addProduct(testkit::smallShop()[2], 1.25));  // cheese, 98 000 a kg
    ASSERT_TRUE(cart()->addProduct(discounted, 2));
    QApplication::processEvents();
    EXPECT_FALSE(shown(QStringLiteral("cartEmpty")));

    // Newest first.
    ASSERT_EQ(visibleTiles(), 2);
    CartLineTile* tea = tileOf(QStringLiteral("tea"));
    CartLineTile* cheese = tileOf(QStringLiteral("cheese"));
    ASSERT_TRUE(tea && cheese);
    // The tea went in last, so its tile lies above the cheese's.
    EXPECT_LT(tea->y(), cheese->y());
    const QChar nb = noBreakSpace;
    EXPECT_EQ(tea->findChild<QLabel*>(QStringLiteral("cartLinePrice"))->text(),
              QStringLiteral("18") + nb + QStringLiteral("000 so\u02BBm \u00D7 2 dona"));
    EXPECT_EQ(tea->findChild<QLabel*>(QStringLiteral("cartLineTotal"))->text(), QStringLiteral("36") + nb + QStringLiteral("000"));
    // Every line total has the tile's fixed width, whatever its digits.
    EXPECT_EQ(tea->findChild<QLabel*>(QStringLiteral("cartLineTotal"))->width(), CartLineTile::totalWidth);
    EXPECT_EQ(cheese->findChild<QLabel*>(QStringLiteral("cartLinePrice"))->text(),
              QStringLiteral("98") + nb + QStringLiteral("000 so\u02BBm \u00D7 1.25 kg"));
    EXPECT_EQ(cheese->findChild<QLabel*>(QStringLiteral("stepperQty"))->text(), QStringLiteral("1.25"));
    EXPECT_EQ(textOf(QStringLiteral("cartTotal")),
              QStringLiteral("158") + nb + QStringLiteral("500 so'm"));  // 122 500 + 36 000
}

// Yoghurt starts at 1 with 2 in stock. The first plus makes 2, and the second changes nothing and
// shows no snack, unlike the keypad, which cuts the quantity and says so. Cheese at 0.4 kg cannot
// lose a whole unit, so minus takes its line out.
TEST_F(CartPanelTest, TheStepperMovesByOneAndMinusBelowOneTakesTheLineOut) {
    show();
    const std::vector<Product> shop = testkit::smallShop();
    ASSERT_TRUE(cart()->addProduct(shop[2], 0.4));  // cheese by weight
    ASSERT_TRUE(cart()->addProduct(shop[3], 1));    // yoghurt, two left
    QApplication::processEvents();

    // Plus beyond the stock stays at the stock, silently.
    for (int i = 0; i < 2; ++i) {
        click(tileOf(QStringLiteral("yoghurt"))->findChild<QWidget*>(QStringLiteral("stepperPlus")));
    }
    EXPECT_EQ(quantityOf(QStringLiteral("yoghurt")), 2);
    EXPECT_EQ(snackText(), QString());
    click(tileOf(QStringLiteral("yoghurt"))->findChild<QWidget*>(QStringLiteral("stepperMinus")));
    EXPECT_EQ(quantityOf(QStringLiteral("yoghurt")), 1);

    click(tileOf(QStringLiteral("cheese"))->findChild<QWidget*>(QStringLiteral("stepperMinus")));
    EXPECT_EQ(quantityOf(QStringLiteral("cheese")), 0);
    EXPECT_EQ(cart()->lines().size(), 1U);
    // The cart drops the line at once; the test waits for the tile to go.
    EXPECT_TRUE(waitUntil([&] { return tileOf(QStringLiteral("cheese")) == nullptr; }));
    // The stepper never opened the keypad.
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("qtyPad")), 0);
}

// The clear and park buttons show only while the cart has lines, and clearing asks nothing first.
TEST_F(CartPanelTest, ClearEmptiesTheCartInOneTapAndTakesItsButtonsAlong) {
    show();
    EXPECT_FALSE(shown(QStringLiteral("cartClear")));
    EXPECT_FALSE(shown(QStringLiteral("cartPark")));
    ASSERT_TRUE(cart()->addProduct(testkit::smallShop()[0], 2));
    ASSERT_TRUE(cart()->addProduct(testkit::smallShop()[1], 1));
    QApplication::processEvents();
    EXPECT_TRUE(shown(QStringLiteral("cartClear")));
    EXPECT_TRUE(shown(QStringLiteral("cartPark")));

    click(find<QWidget>(QStringLiteral("cartClear")));
    EXPECT_TRUE(cart()->lines().empty());
    EXPECT_EQ(modal(), nullptr);  // nothing asked
    EXPECT_FALSE(shown(QStringLiteral("cartClear")));
    EXPECT_FALSE(shown(QStringLiteral("cartPark")));
    EXPECT_TRUE(shown(QStringLiteral("cartEmpty")));
}

// The button is active only with a line in the cart. After sign-out, a line added again still
// leaves it inactive, and a click on it opens no payment.
TEST_F(CartPanelTest, CheckoutWantsLinesAndASignedInCashier) {
    show();
    EXPECT_FALSE(checkoutButton()->isActive());
    ASSERT_TRUE(cart()->addProduct(testkit::smallShop()[0], 1));
    QApplication::processEvents();
    EXPECT_TRUE(checkoutButton()->isActive());
    EXPECT_TRUE(checkoutButton()->text().startsWith(QStringLiteral("To\u02BBlash")));

    auth->signOut();  // signed out: the cart empties and stays unpayable
    QApplication::processEvents();
    ASSERT_TRUE(cart()->addProduct(testkit::smallShop()[0], 1));
    QApplication::processEvents();
    EXPECT_FALSE(checkoutButton()->isActive());
    click(checkoutButton());
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("paymentSheet")), 0);
}

// With no held carts the chip says only Kutishda and its key; a count in brackets comes with the
// first held cart.
TEST_F(CartPanelTest, TheHeldChipCountsTheUsersHeldCarts) {
    show();
    const QString key = QStringLiteral("  F8");
    EXPECT_EQ(chipText(), QStringLiteral("Kutishda") + key);
    const auto repo = container->read(parkRepoProvider);
    const ParkedCart one{QStringLiteral("p1"), QStringLiteral("Ali"), QString(),
                         {CartLine::of(testkit::smallShop()[0], 1)}};
    testkit::await(repo->add(one, QStringLiteral("u1")));
    // After each add the provider is invalidated, and the chip is read once it has reloaded.
    container->invalidate(parkedCartsProvider);
    EXPECT_TRUE(waitUntil([&] { return chipText() == QStringLiteral("Kutishda (1)") + key; }));
    // Another user's held carts are not this cashier's.
    testkit::await(repo->add(one, QStringLiteral("u2")));
    container->invalidate(parkedCartsProvider);
    // Nothing should change here, so there is nothing to wait for; a fixed 50 ms gives a wrong
    // count time to show.
    QTest::qWait(50);
    EXPECT_EQ(chipText(), QStringLiteral("Kutishda (1)") + key);
}

// The queued answers close the payment sheet with a 24 000 sale and the receipt with a plain
// close. The catalog already holds 38 milks, which the screen shows only once the sale makes it
// reload.
TEST_F(CartPanelTest, APaymentIsAnnouncedTheListsReloadAndTheReceiptOpens) {
    show();
    ASSERT_TRUE(cart()->addProduct(testkit::smallShop()[0], 2));
    QApplication::processEvents();
    // The catalog moves under the screen (as a recorded sale lowers stock); the screen shows
    // the old figure until it loads again.
    std::vector<Product> lowered = {testkit::smallShop()[0].withStock(38)};
    writeProducts(lowered);
    Sale sale;
    sale.id = QStringLiteral("s1");
    sale.total = 24000;
    dialogs().queueAnswer<Sale>(QStringLiteral("paymentSheet"), sale);
    dialogs().queueAnswer<ModalClosed>(QStringLiteral("receiptSheet"), ModalClosed{});

    click(checkoutButton());
    EXPECT_TRUE(waitUntil([&] { return dialogs().openedCount(QStringLiteral("receiptSheet")) == 1; }));
    // Only the sheets, in the order they opened: payment before receipt.
    EXPECT_EQ(dialogs().opened().filter(QStringLiteral("Sheet")),
              (QStringList{QStringLiteral("paymentSheet"), QStringLiteral("receiptSheet")}));
    EXPECT_EQ(snackText(), QStringLiteral("Chek saqlandi va yuborildi"));
    EXPECT_TRUE(waitUntil([&] {
        const auto& products = screen->products();
        return std::any_of(products.begin(), products.end(),
                           [](const Product& p) { return p.id == QStringLiteral("milk") && p.stock == 38; });
    }));
    // Once it is all over, the focus is back in the search field.
    EXPECT_TRUE(waitUntil([&] { return field()->hasFocus(); }));
}

// A payment closed with no sale keeps the milk at 2, shows no snack and opens no receipt. The 30
// ms wait gives a receipt that should not come time to appear.
TEST_F(CartPanelTest, ACancelledPaymentLeavesTheCartAndOpensNoReceipt) {
    show();
    ASSERT_TRUE(cart()->addProduct(testkit::smallShop()[0], 2));
    QApplication::processEvents();
    dialogs().queueAnswer<Sale>(QStringLiteral("paymentSheet"), std::nullopt);
    click(checkoutButton());
    EXPECT_TRUE(waitUntil([&] { return dialogs().openedCount(QStringLiteral("paymentSheet")) == 1; }));
    QTest::qWait(30);
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("receiptSheet")), 0);
    EXPECT_EQ(snackText(), QString());
    EXPECT_EQ(quantityOf(QStringLiteral("milk")), 2);
    // And a second payment can start.
    dialogs().queueAnswer<Sale>(QStringLiteral("paymentSheet"), std::nullopt);
    // A count of 2 shows the cancelled payment left the checkout usable.
    click(checkoutButton());
    EXPECT_TRUE(waitUntil([&] { return dialogs().openedCount(QStringLiteral("paymentSheet")) == 2; }));
}

}  // namespace
}  // namespace savdix
