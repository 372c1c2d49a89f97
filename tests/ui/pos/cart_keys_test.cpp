// The cashier screen by keyboard alone: the function keys, `+` and Delete on the top line, a
// held key acting once, and no key of the screen firing under a sheet.
#include "cart_fixture.h"

#include "ui/pos/shortcut_keys.h"

#include <QLineEdit>

namespace savdix {
namespace {

using testkit::CartTest;
using testkit::waitUntil;

class CartKeysTest : public CartTest {
protected:
    // A key held down: the press, the keyboard's repeated presses (marked as repeats), the
    // release, each the way a keyboard's keys reach shortcuts and widgets.
    static void hold(Qt::Key key, const QString& text, int repeats) {
        QWidget* target = QApplication::focusWidget();
        ASSERT_NE(target, nullptr);
        QTest::simulateEvent(target, true, key, Qt::NoModifier, text, false);
        for (int i = 0; i < repeats; ++i) {
            QTest::simulateEvent(QApplication::focusWidget(), true, key, Qt::NoModifier, text, true);
        }
        QTest::simulateEvent(QApplication::focusWidget(), false, key, Qt::NoModifier, text, false);
        QApplication::processEvents();
    }
};

TEST_F(CartKeysTest, FunctionKeysOpenWhatTheirButtonsOpen) {
    show();
    press(Qt::Key_F1);
    ModalOverlay* keys = waitForModal(QStringLiteral("keysSheet"));
    ASSERT_NE(keys, nullptr);
    // Every key of the list is on the sheet, under its group.
    QStringList caps;
    for (QLabel* cap : keys->findChildren<QLabel*>(QStringLiteral("keyCap"))) {
        caps << cap->text();
    }
    EXPECT_EQ(caps.size(), static_cast<qsizetype>(shortcutKeys().size()));
    EXPECT_TRUE(caps.contains(QStringLiteral("F9")));
    EXPECT_TRUE(caps.contains(QStringLiteral("F6")));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitForNoModal());

    // The keys are written on their buttons.
    EXPECT_TRUE(find<BrandButton>(QStringLiteral("checkoutButton"))->text().endsWith(QStringLiteral("F9")));
    EXPECT_TRUE(chipText().endsWith(QStringLiteral("F8")));
    EXPECT_EQ(find<QToolButton>(QStringLiteral("keysButton"))->text(), QStringLiteral("F1"));
    EXPECT_EQ(find<QToolButton>(QStringLiteral("cartPark"))->text(), QStringLiteral("F7"));

    ASSERT_TRUE(waitUntil([&] { return field()->hasFocus(); }));
    press(Qt::Key_F8);
    ASSERT_NE(waitForModal(QStringLiteral("parkSheet")), nullptr);
    // Under a sheet the screen's keys rest.
    press(Qt::Key_F1);
    press(Qt::Key_F9);
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("keysSheet")), 1);
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("paymentSheet")), 0);
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitForNoModal());

    // F2 gives the search field the focus with its text selected, to be typed over.
    ASSERT_TRUE(waitUntil([&] { return field()->hasFocus(); }));
    QTest::keyClicks(field(), QStringLiteral("sut"));
    find<QWidget>(QStringLiteral("productArea"))->setFocus();
    press(Qt::Key_F2);
    EXPECT_TRUE(field()->hasFocus());
    EXPECT_EQ(field()->selectedText(), QStringLiteral("sut"));
}

TEST_F(CartKeysTest, F4AndF9WantLinesAndPlusAndDeleteAnEmptyField) {
    show();
    press(Qt::Key_F4);
    press(Qt::Key_F9);
    EXPECT_EQ(modal(), nullptr);  // an empty cart has nothing to edit or pay
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("paymentSheet")), 0);

    scan(QStringLiteral("4780000000024"), QStringLiteral("bread"), 1);
    scan(QStringLiteral("4780000000017"), QStringLiteral("milk"), 1);
    // The milk is on top now.
    press(Qt::Key_Plus);
    EXPECT_EQ(quantityOf(QStringLiteral("milk")), 2);
    EXPECT_EQ(field()->text(), QString());

    // With text in the field the keys are the field's.
    QTest::keyClicks(field(), QStringLiteral("s"));
    press(Qt::Key_Plus);
    EXPECT_EQ(field()->text(), QStringLiteral("s+"));
    field()->setCursorPosition(0);
    press(Qt::Key_Delete);
    EXPECT_EQ(field()->text(), QStringLiteral("+"));
    EXPECT_EQ(quantityOf(QStringLiteral("milk")), 2);
    field()->clear();

    press(Qt::Key_Delete);
    EXPECT_EQ(quantityOf(QStringLiteral("milk")), 0);
    EXPECT_EQ(quantityOf(QStringLiteral("bread")), 1);

    press(Qt::Key_F4);
    ModalOverlay* pad = waitForModal(QStringLiteral("qtyPad"));
    ASSERT_NE(pad, nullptr);
    typeKeys(QStringLiteral("4"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForNoModal());
    EXPECT_EQ(quantityOf(QStringLiteral("bread")), 4);
}

TEST_F(CartKeysTest, AHeldKeyActsOnce) {
    show();
    scan(QStringLiteral("4780000000024"), QStringLiteral("bread"), 1);
    ASSERT_TRUE(waitUntil([&] { return field()->hasFocus(); }));
    hold(Qt::Key_Plus, QStringLiteral("+"), 5);
    EXPECT_EQ(quantityOf(QStringLiteral("bread")), 2);
    EXPECT_EQ(field()->text(), QString());

    dialogs().queueAnswer<Sale>(QStringLiteral("paymentSheet"), std::nullopt);
    hold(Qt::Key_F9, QString(), 5);
    EXPECT_TRUE(waitUntil([&] { return dialogs().openedCount(QStringLiteral("paymentSheet")) == 1; }));
    QTest::qWait(30);
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("paymentSheet")), 1);

    hold(Qt::Key_Delete, QString(), 3);
    EXPECT_TRUE(cart()->lines().empty());
}

TEST_F(CartKeysTest, AWholeSaleByKeyboardAlone) {
    show();
    scan(QStringLiteral("4780000000024"), QStringLiteral("bread"), 1);  // Non, 4 000
    press(Qt::Key_F4);
    ASSERT_NE(waitForModal(QStringLiteral("qtyPad")), nullptr);
    typeKeys(QStringLiteral("3"));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForNoModal());
    EXPECT_EQ(quantityOf(QStringLiteral("bread")), 3);
    ASSERT_TRUE(waitUntil([&] { return field()->hasFocus(); }));

    press(Qt::Key_F9);
    ModalOverlay* sheet = waitForModal(QStringLiteral("paymentSheet"));
    ASSERT_NE(sheet, nullptr);
    typeKeys(QStringLiteral("20000"));  // straight into the money handed over
    auto* change = sheet->findChild<QLabel*>(QStringLiteral("changeValue"));
    ASSERT_NE(change, nullptr);
    EXPECT_TRUE(change->text().startsWith(QStringLiteral("8") + QChar(0x00A0) + QStringLiteral("000")))
        << change->text().toStdString();
    press(Qt::Key_Return);
    ASSERT_NE(waitForModal(QStringLiteral("receiptSheet")), nullptr);
    EXPECT_TRUE(cart()->lines().empty());
    EXPECT_EQ(number("SELECT COUNT(*) FROM sales"), 1);
    EXPECT_EQ(number("SELECT total FROM sales"), 12000);
    EXPECT_EQ(number("SELECT tendered FROM payments WHERE method = 'cash'"), 20000);
    EXPECT_EQ(number("SELECT change FROM payments WHERE method = 'cash'"), 8000);
    // The stock the sale lowered is on the screen.
    EXPECT_TRUE(waitUntil([&] {
        const auto& products = screen->products();
        return std::any_of(products.begin(), products.end(),
                           [](const Product& p) { return p.id == QStringLiteral("bread") && p.stock == 77; });
    }));

    press(Qt::Key_Escape);
    ASSERT_TRUE(waitForNoModal());
    EXPECT_TRUE(waitUntil([&] { return field()->hasFocus(); }));
    // Ready for the next customer: the next scan rings up at once.
    scan(QStringLiteral("4780000000017"), QStringLiteral("milk"), 1);
}

}  // namespace
}  // namespace savdix
