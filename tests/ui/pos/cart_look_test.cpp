// Pictures of the cart panel for people to judge: the cart with lines, the keypad, the held
// carts and the keys sheet, at the till sizes, in both themes and both languages of the standard
// looks. Written to build/screens/.
#include "cart_fixture.h"

#include <QFile>

namespace savdix {
namespace {

using testkit::CartTest;
using testkit::shopProduct;
using testkit::waitUntil;

// Shoots the window in every standard look; the tests only check that each picture was written,
// and people do the judging.
class CartLookTest : public CartTest {
protected:
    // One picture per standard look under the same name; the look is reset once after the loop, so
    // the steps that follow run in the reset look.
    void shoot(const QString& name) {
        for (const testkit::Look& look : testkit::standardLooks()) {
            const QString path = testkit::saveScreenshot(window.get(), look, name, testkit::Shot::window);
            EXPECT_TRUE(QFile::exists(path)) << name.toStdString();
        }
        testkit::resetLook();
    }
    // A tea with a long quoted name and a 10 % discount goes into the catalog first. Then five
    // lines go into the cart in this order, because the newest line shows on top.
    void fillCart() {
        Product tea = shopProduct("tea", QStringLiteral("Choy \"Ahmad\" Earl Grey qora, 100 ta paket"),
                                  QStringLiteral("4780000000086"), std::nullopt, 36500, 10);
        tea.discountPercent = 10;
        writeProducts({tea});
        const std::vector<Product> shop = testkit::smallShop();
        // The cheese last: on top, so that F4 opens the keypad of a weighed line.
        cart()->addProduct(shop[0], 2);
        cart()->addProduct(shop[4], 1);
        cart()->addProduct(tea, 1);
        cart()->addProduct(shop[1], 12);
        cart()->addProduct(shop[2], 1.245);
    }
};

// Two held carts for u1, each with soap by the piece and 0.35 kg of rice, give the chip its count
// of two and the held sheet two cards.
TEST_F(CartLookTest, CartKeypadHeldCartsAndKeys) {
    const Product soap = shopProduct("p", QStringLiteral("Sovun"), std::nullopt, std::nullopt, 1000, 10);
    const Product rice = shopProduct("w", QStringLiteral("Guruch"), std::nullopt, std::nullopt, 20000, 10, QStringLiteral("kg"));
    for (const auto& [id, label] : {std::pair{"a", "Aziz aka"}, std::pair{"b", "Mijoz 2"}}) {
        const ParkedCart held{QString::fromLatin1(id), QString::fromUtf8(label), env.clock->localIsoNow(),
                              {CartLine::of(soap, 2), CartLine::of(rice, 0.35)}};
        testkit::await(container->read(parkRepoProvider)->add(held, QStringLiteral("u1")));
    }
    show({1920, 1080});
    fillCart();
    // The chip's count can come after the cart is filled, so the first shot waits for it.
    ASSERT_TRUE(waitUntil([&] { return chipText().startsWith(QStringLiteral("Kutishda (2)")); }));
    for (const QSize size : testkit::standardSizes()) {
        window->resize(size);
        QApplication::processEvents();
        const QString prefix = QStringLiteral("cart-") + testkit::sizeName(size);
        shoot(prefix + QStringLiteral("-lines"));

        press(Qt::Key_F4);
        ASSERT_NE(waitForModal(QStringLiteral("qtyPad")), nullptr);
        // The top line is the 1.245 kg cheese, so the point is taken and 1.5 shows. Escape leaves
        // the quantity as it was, so every size starts from the same cart.
        typeKeys(QStringLiteral("1.5"));
        shoot(prefix + QStringLiteral("-keypad"));
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitForNoModal());

        press(Qt::Key_F8);
        ASSERT_NE(waitForModal(QStringLiteral("parkSheet")), nullptr);
        // The cards can come after the sheet itself, so the shot waits for both.
        ASSERT_TRUE(waitUntil([&] { return window->findChildren<QLabel*>(QStringLiteral("parkCardLabel")).size() >= 2; }));
        shoot(prefix + QStringLiteral("-held"));
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitForNoModal());

        // F1 is sent only once the search field has the focus back, and each round ends the same
        // way, so the next size starts from a settled screen.
        ASSERT_TRUE(waitUntil([&] { return field()->hasFocus(); }));
        press(Qt::Key_F1);
        ASSERT_NE(waitForModal(QStringLiteral("keysSheet")), nullptr);
        shoot(prefix + QStringLiteral("-keys"));
        press(Qt::Key_Escape);
        ASSERT_TRUE(waitForNoModal());
        ASSERT_TRUE(waitUntil([&] { return field()->hasFocus(); }));
    }
    // Last, the empty cart, at 1024x768 only.
    cart()->clear();
    window->resize(1024, 768);
    shoot(QStringLiteral("cart-1024x768-empty"));
}

}  // namespace
}  // namespace savdix
