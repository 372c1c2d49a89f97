// The quantity keypad of a cart line: what each key does to the entry, what the dialog closes
// with and what that does to the cart, on screen keys and on the keyboard.
#include "cart_fixture.h"

#include "ui/pos/cart/qty_pad_dialog.h"

#include <QPushButton>

namespace savdix {
namespace {

using testkit::CartTest;
using testkit::waitUntil;

class CartKeypadTest : public CartTest {
protected:
    // Puts the product in the cart at `quantity` and opens the keypad by a click on its tile.
    QtyPadDialog* openPad(const Product& product, double quantity) {
        EXPECT_TRUE(cart()->addProduct(product, quantity));
        QApplication::processEvents();
        CartLineTile* tile = tileOf(product.id);
        if (!tile) {
            ADD_FAILURE() << "no tile";
            return nullptr;
        }
        // On the name, away from the stepper.
        QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(20, tile->height() / 2));
        if (!waitForModal(QStringLiteral("qtyPad"))) {
            ADD_FAILURE() << "the keypad did not open";
            return nullptr;
        }
        return modal()->findChild<QtyPadDialog*>();
    }
    // The keys and the display of the open keypad (a closing one may still be on its way out).
    QPushButton* key(const QString& text) const {
        for (QPushButton* button : modal()->findChildren<QPushButton*>(QStringLiteral("qtyKey"))) {
            if (button->property("keyText").toString() == text) {
                return button;
            }
        }
        return nullptr;
    }
    QString display() const { return modal()->findChild<QLabel*>(QStringLiteral("qtyPadDisplay"))->text(); }
    QWidget* padButton(const char* name) const { return modal()->findChild<QWidget*>(QString::fromLatin1(name)); }
};

// The small shop and a carrier bag whose stock nobody counts.
Product byId(const QString& id) {
    std::vector<Product> products = testkit::smallShop();
    products.push_back(testkit::shopProduct("bag", QStringLiteral("Paket"), std::nullopt, std::nullopt, 500, 0,
                                            QStringLiteral("dona"), false));
    for (const Product& p : products) {
        if (p.id == id) {
            return p;
        }
    }
    return {};
}

// Keys typed on the keyboard, what the display shows before Enter, and the quantity after it
// (0: the line is gone).
struct TypedCase {
    const char* what;
    const char* productId;
    double start;
    QString typed;
    QString shown;
    double after;
};

TEST_F(CartKeypadTest, TypedEntriesFollowTheRules) {
    const std::vector<TypedCase> cases = {
        {"kg takes a point", "cheese", 1, QStringLiteral("1.25"), QStringLiteral("1.25"), 1.25},
        {"a comma is a point", "cheese", 1, QStringLiteral("0,5"), QStringLiteral("0.5"), 0.5},
        {"pcs ignores the point and the comma", "bread", 1, QStringLiteral("2.,5"), QStringLiteral("25"), 25},
        {"leading zeros go", "bread", 1, QStringLiteral("007"), QStringLiteral("7"), 7},
        {"a point first starts 0.", "cheese", 2, QStringLiteral(".5"), QStringLiteral("0.5"), 0.5},
        {"a trailing point is dropped", "cheese", 2, QStringLiteral("5."), QStringLiteral("5."), 5},
        {"one point only", "cheese", 2, QStringLiteral("1.2.5"), QStringLiteral("1.25"), 1.25},
        {"seven characters at most", "bag", 1, QStringLiteral("123456789"), QStringLiteral("1234567"), 1234567},
        {"no point as the seventh character", "cheese", 1, QStringLiteral("123456.7"), QStringLiteral("1234567"), 12.5},
        {"0 takes the line out", "bread", 3, QStringLiteral("0"), QStringLiteral("0"), 0},
    };
    show();
    for (const TypedCase& c : cases) {
        SCOPED_TRACE(c.what);
        cart()->clear();
        const QtyPadDialog* pad = openPad(byId(QString::fromLatin1(c.productId)), c.start);
        ASSERT_NE(pad, nullptr);
        typeKeys(c.typed);
        EXPECT_EQ(display(), c.shown);
        press(Qt::Key_Return);
        ASSERT_TRUE(waitForNoModal());
        // Cheese has 12.5 kg in stock: 1234567 is cut to it.
        EXPECT_DOUBLE_EQ(quantityOf(QString::fromLatin1(c.productId)), c.after);
    }
}

TEST_F(CartKeypadTest, EnterOrEscapeOnAnEmptyEntryKeepsTheQuantity) {
    show();
    for (const Qt::Key closing : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        cart()->clear();
        ASSERT_NE(openPad(byId(QStringLiteral("bread")), 3), nullptr);
        EXPECT_EQ(display(), QStringLiteral("3"));  // the quantity, muted, while nothing is typed
        press(closing);
        ASSERT_TRUE(waitForNoModal());
        EXPECT_EQ(quantityOf(QStringLiteral("bread")), 3);
    }
    // Typed, then Escape: nothing changes either (one more bread makes 4).
    ASSERT_NE(openPad(byId(QStringLiteral("bread")), 1), nullptr);
    typeKeys(QStringLiteral("9"));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitForNoModal());
    EXPECT_EQ(quantityOf(QStringLiteral("bread")), 4);
}

TEST_F(CartKeypadTest, ScreenKeysBackspaceAndTheGreyPoint) {
    show();
    QtyPadDialog* pad = openPad(byId(QStringLiteral("bread")), 1);
    ASSERT_NE(pad, nullptr);
    // Whole pieces: the point key is grey and does nothing.
    EXPECT_FALSE(key(QStringLiteral("."))->isEnabled());
    click(key(QStringLiteral(".")));
    for (const char* k : {"0", "4", "2"}) {
        click(key(QString::fromLatin1(k)));
    }
    EXPECT_EQ(display(), QStringLiteral("42"));
    click(padButton("qtyPadBackspace"));
    EXPECT_EQ(display(), QStringLiteral("4"));
    press(Qt::Key_Backspace);
    EXPECT_EQ(display(), QStringLiteral("1"));  // empty again: the quantity shows
    click(key(QStringLiteral("6")));
    click(padButton("qtyPadEnter"));
    ASSERT_TRUE(waitForNoModal());
    EXPECT_EQ(quantityOf(QStringLiteral("bread")), 6);

    // By weight the point key works.
    pad = openPad(byId(QStringLiteral("cheese")), 1);
    ASSERT_NE(pad, nullptr);
    EXPECT_TRUE(key(QStringLiteral("."))->isEnabled());
    click(key(QStringLiteral(".")));
    click(key(QStringLiteral("7")));
    EXPECT_EQ(display(), QStringLiteral("0.7"));
    // The close button closes with nothing.
    click(padButton("qtyPadClose"));
    ASSERT_TRUE(waitForNoModal());
    EXPECT_EQ(quantityOf(QStringLiteral("cheese")), 1);
}

TEST_F(CartKeypadTest, AQuantityAboveTheStockIsCutAndSaidSo) {
    show();
    // Two yoghurts are left.
    ASSERT_NE(openPad(byId(QStringLiteral("yoghurt")), 1), nullptr);
    typeKeys(QStringLiteral("5"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForNoModal());
    EXPECT_EQ(quantityOf(QStringLiteral("yoghurt")), 2);
    EXPECT_EQ(snackText(), QStringLiteral("Qoldiq yetarli emas \u2014 Qatiq (mavjud: 2 dona)"));
}

TEST_F(CartKeypadTest, TheSearchFieldHasTheFocusAgainAfterwards) {
    show();
    ASSERT_NE(openPad(byId(QStringLiteral("bread")), 1), nullptr);
    EXPECT_FALSE(field()->hasFocus());
    typeKeys(QStringLiteral("2"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForNoModal());
    EXPECT_TRUE(waitUntil([&] { return field()->hasFocus(); }));
    EXPECT_EQ(field()->text(), QString());  // the keypad's digits never reached the search
}

}  // namespace
}  // namespace savdix
