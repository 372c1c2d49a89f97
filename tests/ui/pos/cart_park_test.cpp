// Held carts from the cart panel: holding with its label dialog, the sheet's cards, deleting,
// and resuming (which holds a cart with lines first).
#include "cart_fixture.h"

#include "core/format/number_text.h"

#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

namespace savdix {
namespace {

using testkit::CartTest;
using testkit::shopProduct;
using testkit::waitUntil;

class CartParkTest : public CartTest {
protected:
    // Adds a held cart straight through the park repository under user "u1", without going through
    // the panel. It then invalidates the held-carts provider so the sheet and the chip read the
    // list afresh. An empty createdAt is stored as it is, and the card test relies on such a cart
    // showing no time.
    void holdDirectly(const QString& id, const QString& label, std::vector<CartLine> lines,
                      const QString& createdAt = QString()) {
        const ParkedCart cart{id, label, createdAt, std::move(lines)};
        testkit::await(container->read(parkRepoProvider)->add(cart, QStringLiteral("u1")));
        container->invalidate(parkedCartsProvider);
    }
    // Opens the held-carts sheet from the chip and waits until its loading placeholder is gone, so
    // the cards exist before the caller looks for them. The wait checks for a null sheet first
    // because EXPECT_NE does not stop the helper. Callers assert on the returned pointer.
    ModalOverlay* openSheet() {
        click(find<QWidget>(QStringLiteral("heldChip")));
        ModalOverlay* sheet = waitForModal(QStringLiteral("parkSheet"));
        EXPECT_NE(sheet, nullptr);
        EXPECT_TRUE(waitUntil([&] { return !sheet || sheet->findChild<QWidget*>(QStringLiteral("parkSheetLoading")) == nullptr; }));
        QApplication::processEvents();
        return sheet;
    }
    // Collects the titles of the visible cards in the sheet's order, which is newest first. Hidden
    // labels are skipped, so only cards on show count.
    static QStringList cardLabels(ModalOverlay* sheet) {
        QStringList labels;
        for (QLabel* label : sheet->findChildren<QLabel*>(QStringLiteral("parkCardLabel"))) {
            if (label->isVisible()) {
                labels << label->text();
            }
        }
        return labels;
    }
    // Applies the same visibility filter to buttons of one object name, so the list indices line
    // up with the visible cards.
    static QList<QPushButton*> visible(ModalOverlay* sheet, const QString& name) {
        QList<QPushButton*> found;
        for (auto* button : sheet->findChildren<QPushButton*>(name)) {
            if (button->isVisible()) {
                found << button;
            }
        }
        return found;
    }
};

TEST_F(CartParkTest, HoldingAnEmptyCartSaysSoAndAsksNothing) {
    show();
    click(find<QWidget>(QStringLiteral("heldChip")));  // the sheet works with nothing held
    ModalOverlay* sheet = waitForModal(QStringLiteral("parkSheet"));
    ASSERT_NE(sheet, nullptr);
    // With nothing held, the sheet shows its empty state instead of cards. Escape must close it
    // before F7 is tried.
    EXPECT_TRUE(waitUntil([&] { return sheet->findChild<QWidget*>(QStringLiteral("parkSheetEmpty")) != nullptr; }));
    press(Qt::Key_Escape);
    ASSERT_TRUE(waitForNoModal());

    // F7 is the hold shortcut. On an empty cart it only shows a snack, and the label dialog is
    // never opened.
    press(Qt::Key_F7);
    EXPECT_TRUE(waitUntil([&] { return snackText() == QStringLiteral("Savat bo\u02BBsh"); }));
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("parkLabelDialog")), 0);
}

TEST_F(CartParkTest, WithTwoHeldTheDialogOffersTheThirdCustomerAndABlankLabelKeepsIt) {
    // Two held carts make the proposed label number three, that is, the held count plus one.
    holdDirectly(QStringLiteral("a"), QStringLiteral("Ali"), {CartLine::of(testkit::smallShop()[0], 1)});
    holdDirectly(QStringLiteral("b"), QStringLiteral("Vali"), {CartLine::of(testkit::smallShop()[1], 1)});
    show();
    ASSERT_TRUE(cart()->addProduct(testkit::smallShop()[0], 2));
    QApplication::processEvents();

    click(find<QWidget>(QStringLiteral("cartPark")));
    ModalOverlay* dialog = waitForModal(QStringLiteral("parkLabelDialog"));
    ASSERT_NE(dialog, nullptr);
    auto* label = dialog->findChild<QLineEdit*>(QStringLiteral("parkLabelField"));
    EXPECT_EQ(label->text(), QStringLiteral("Mijoz 3"));
    EXPECT_TRUE(waitUntil([&] { return label->hasFocus(); }));
    // A label of spaces only counts as blank, so the proposed label is saved in its place.
    label->setText(QStringLiteral("   "));
    press(Qt::Key_Return);  // Enter saves
    ASSERT_TRUE(waitUntil([&] { return cart()->lines().empty(); }));
    EXPECT_TRUE(waitUntil([&] { return snackText() == QStringLiteral("Savat kutib turishga qo\u02BByildi"); }));
    const std::vector<ParkedCart> carts = held();
    ASSERT_EQ(carts.size(), 3U);
    EXPECT_EQ(carts.front().label, QStringLiteral("Mijoz 3"));  // the newest first
    EXPECT_EQ(carts.front().lines.size(), 1U);
    // The new cart is stamped with the test environment's clock.
    EXPECT_EQ(carts.front().createdAt, env.clock->localIsoNow());
    EXPECT_TRUE(waitUntil([&] { return chipText().startsWith(QStringLiteral("Kutishda (3)")); }));

    // "Bekor" holds nothing.
    ASSERT_TRUE(cart()->addProduct(testkit::smallShop()[1], 1));
    // F7 opens the same label dialog as the hold button.
    press(Qt::Key_F7);
    dialog = waitForModal(QStringLiteral("parkLabelDialog"));
    ASSERT_NE(dialog, nullptr);
    click(dialog->findChild<QWidget*>(QStringLiteral("parkLabelCancel")));
    ASSERT_TRUE(waitForNoModal());
    // Cancelling keeps three carts held and leaves the bread line in the cart.
    EXPECT_EQ(held().size(), 3U);
    EXPECT_EQ(quantityOf(QStringLiteral("bread")), 1);
}

TEST_F(CartParkTest, ACardCountsPiecesAndShowsTheTotalAndTheTime) {
    // This product is sold by the piece at 1000. The weighed one below costs 20000 per kg.
    const Product piece = shopProduct("p", QStringLiteral("Sovun"), std::nullopt, std::nullopt, 1000, 10);
    const Product weighed = shopProduct("w", QStringLiteral("Guruch"), std::nullopt, std::nullopt, 20000, 10,
                                        QStringLiteral("kg"));
    holdDirectly(QStringLiteral("old"), QStringLiteral("Ali"), {CartLine::of(piece, 1)});
    // On this card, 2 pieces plus one weighed line count as 3. The total is 2 × 1000 + 0.35 ×
    // 20000 = 2000 + 7000 = 9000. Its createdAt gives the 14:05 shown on the card.
    holdDirectly(QStringLiteral("new"), QStringLiteral("Mijoz 2"), {CartLine::of(piece, 2), CartLine::of(weighed, 0.35)},
                 QStringLiteral("2026-03-14T14:05:09.000"));
    show();
    ModalOverlay* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // Held last, "new" is listed before "old".
    EXPECT_EQ(cardLabels(sheet), (QStringList{QStringLiteral("Mijoz 2"), QStringLiteral("Ali")}));
    const auto subtitles = sheet->findChildren<QLabel*>(QStringLiteral("parkCardSubtitle"));
    ASSERT_GE(subtitles.size(), 2);
    // The thousands are grouped with a no-break space.
    EXPECT_EQ(subtitles[0]->text(), QStringLiteral("3 mahsulot \u00B7 9") + noBreakSpace +
                                        QStringLiteral("000 so\u02BBm  \u00B7  14:05"));
    // No time for a cart whose moment cannot be read.
    EXPECT_EQ(subtitles[1]->text(), QStringLiteral("1 mahsulot \u00B7 1") + noBreakSpace + QStringLiteral("000 so\u02BBm"));
}

TEST_F(CartParkTest, DeletingAsksNothingAndTheSheetStays) {
    holdDirectly(QStringLiteral("a"), QStringLiteral("Ali"), {CartLine::of(testkit::smallShop()[0], 1)});
    holdDirectly(QStringLiteral("b"), QStringLiteral("Vali"), {CartLine::of(testkit::smallShop()[1], 1)});
    show();
    ModalOverlay* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // There is one delete button per card, in card order, so the first one belongs to the newest
    // cart.
    const auto deletes = sheet->findChildren<QWidget*>(QStringLiteral("parkDelete"));
    ASSERT_EQ(deletes.size(), 2);
    click(deletes.front());  // Vali, the newest
    EXPECT_TRUE(waitUntil([&] { return cardLabels(sheet) == QStringList{QStringLiteral("Ali")}; }));
    EXPECT_EQ(modal(), sheet);
    EXPECT_EQ(held().size(), 1U);
    EXPECT_TRUE(waitUntil([&] { return chipText().startsWith(QStringLiteral("Kutishda (1)")); }));
    // Deleting shows no snack.
    EXPECT_EQ(snackText(), QString());
}

TEST_F(CartParkTest, ResumingIntoAnEmptyCartRestoresItsLinesAsHeld) {
    Product discounted = testkit::smallShop()[0];
    discounted.discountPercent = 10;
    // Held with the discount of its day, which the cart keeps.
    holdDirectly(QStringLiteral("a"), QStringLiteral("Ali"), {CartLine{discounted, 2, 1234}});
    show();
    ModalOverlay* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The newest cart's resume button has the focus: Enter resumes it.
    ASSERT_TRUE(waitUntil([&] { return QApplication::focusWidget() == visible(sheet, QStringLiteral("parkResume")).value(0); }));
    press(Qt::Key_Return);
    ASSERT_TRUE(waitForNoModal());
    ASSERT_EQ(cart()->lines().size(), 1U);
    // The stored line discount comes back unchanged: 1234 for the two units.
    EXPECT_EQ(cart()->lines().front().discount, 1234);
    EXPECT_EQ(cart()->lines().front().quantity, 2);
    EXPECT_EQ(snackText(), QStringLiteral("\"Ali\" savati tiklandi"));
    // Resuming removes the cart from the held list. With an empty cart, nothing is held in its
    // place.
    EXPECT_TRUE(held().empty());
}

TEST_F(CartParkTest, ResumingWithLinesHoldsThemFirstSoTheCountStays) {
    holdDirectly(QStringLiteral("a"), QStringLiteral("Ali"), {CartLine::of(testkit::smallShop()[0], 3)});
    holdDirectly(QStringLiteral("b"), QStringLiteral("Vali"), {CartLine::of(testkit::smallShop()[1], 1)});
    show();
    ASSERT_TRUE(cart()->addProduct(testkit::smallShop()[5], 4));  // salt
    QApplication::processEvents();
    ModalOverlay* sheet = openSheet();
    ASSERT_NE(sheet, nullptr);
    // The resume buttons are newest first: index 0 is Vali and index 1 is Ali.
    const QList<QPushButton*> resumes = visible(sheet, QStringLiteral("parkResume"));
    ASSERT_EQ(resumes.size(), 2);
    // Two quick clicks resume once: the second lands while the first is being written.
    const QPointer<QPushButton> ali = resumes[1];
    QTest::mouseClick(ali, Qt::LeftButton);
    ASSERT_FALSE(ali.isNull());
    QTest::mouseClick(ali, Qt::LeftButton);
    ASSERT_TRUE(waitForNoModal());
    EXPECT_TRUE(waitUntil([&] { return snackText() == QStringLiteral("Joriy savat saqlandi, \"Ali\" tiklandi"); }));
    // Ali's three milks replace the salt, which has moved into a held cart.
    EXPECT_EQ(quantityOf(QStringLiteral("milk")), 3);
    EXPECT_EQ(quantityOf(QStringLiteral("salt")), 0);

    const std::vector<ParkedCart> carts = held();
    ASSERT_EQ(carts.size(), 2U);  // Ali left, the salt came in: still two
    EXPECT_EQ(carts[0].label, QStringLiteral("Mijoz 3"));  // numbered from the two held then
    ASSERT_EQ(carts[0].lines.size(), 1U);
    EXPECT_EQ(carts[0].lines[0].product.id, QStringLiteral("salt"));
    EXPECT_EQ(carts[1].label, QStringLiteral("Vali"));
    EXPECT_TRUE(waitUntil([&] { return chipText().startsWith(QStringLiteral("Kutishda (2)")); }));
}

}  // namespace
}  // namespace savdix
