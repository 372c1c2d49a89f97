// The on-screen keyboard panel of the selling screen: keys into the search field, backspace
// with its two-character rule, the suggestions, and the key sizes.
#include "pos_screen_fixture.h"

#include "core/pos/kb_layout_providers.h"
#include "ui/pos/keyboard/kb_suggestions.h"
#include "ui/pos/keyboard/keyboard_panel.h"
#include "ui/pos/keyboard/virtual_keyboard.h"

#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include <cmath>

namespace savdix {
namespace {

using testkit::PosScreenTest;
using testkit::waitUntil;

// Returns the first visible key with that keyText. Keys of a layout not on show are skipped, so a
// null result means the key isn't displayed.
QPushButton* keyOf(QWidget* root, const QString& text) {
    for (QPushButton* key : root->findChildren<QPushButton*>(QStringLiteral("kbKey"))) {
        if (key->property("keyText").toString() == text && key->isVisible()) {
            return key;
        }
    }
    return nullptr;
}

class PosKeyboardTest : public PosScreenTest {
protected:
    // Opens the panel with the toggle button and keeps a pointer to it for the helpers below,
    // which all need it.
    void openKeyboard() {
        QTest::mouseClick(window->findChild<QToolButton*>(QStringLiteral("kbToggleButton")), Qt::LeftButton);
        ASSERT_TRUE(screen->keyboardOpen());
        panel = window->findChild<KeyboardPanel*>(QStringLiteral("kbPanel"));
        ASSERT_NE(panel, nullptr);
        ASSERT_TRUE(panel->isVisible());
    }
    void tap(const QString& key) {
        QPushButton* button = keyOf(panel, key);
        ASSERT_NE(button, nullptr) << key.toStdString();
        QTest::mouseClick(button, Qt::LeftButton);
    }
    QString countText() const {
        return panel->findChild<QLabel*>(QStringLiteral("kbSuggestionsCount"))->text();
    }

    KeyboardPanel* panel = nullptr;
};

TEST_F(PosKeyboardTest, OThenOApostropheThenBackspaceLeavesO) {
    show();
    openKeyboard();
    tap(QStringLiteral("o"));
    // The oʻ key types two characters, so the field now holds three.
    tap(QStringLiteral("o\u02BB"));
    EXPECT_EQ(field()->text(), QStringLiteral("oo\u02BB"));
    EXPECT_EQ(field()->text().size(), 3);
    // Backspace right after oʻ removes both of its characters, leaving "o".
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("kbBackspace")), Qt::LeftButton);
    EXPECT_EQ(field()->text(), QStringLiteral("o"));
    EXPECT_TRUE(field()->hasFocus());  // no key takes the focus from the field

    // A long press on backspace clears the text.
    QPushButton* backspace = panel->findChild<QPushButton*>(QStringLiteral("kbBackspace"));
    QTest::mousePress(backspace, Qt::LeftButton);
    // Held 80 ms past the long-press threshold, so the timer fires before the release.
    QTest::qWait(VirtualKeyboard::longPressMs + 80);
    QTest::mouseRelease(backspace, Qt::LeftButton);
    EXPECT_EQ(field()->text(), QString());
}

TEST_F(PosKeyboardTest, SuggestionsCountWhatWasFoundAndAPickRingsItUp) {
    show();
    openKeyboard();
    auto* suggestions = panel->findChild<KbSuggestions*>();
    EXPECT_FALSE(suggestions->isVisible());  // nothing typed yet

    for (const QString& key : {QStringLiteral("s"), QStringLiteral("u"), QStringLiteral("t")}) {
        tap(key);
    }
    // "sut" matches two products, milk ("Sut 1 l") and "Sutli shokolad", with milk first.
    ASSERT_TRUE(waitUntil([&] { return countText() == QStringLiteral("2 ta topildi"); }));
    EXPECT_TRUE(suggestions->isVisible());
    EXPECT_EQ(suggestions->productAt(0).id, QStringLiteral("milk"));

    tap(QStringLiteral("q"));
    // "sutq" matches nothing, so the count shows the not-found text and the empty label appears.
    ASSERT_TRUE(waitUntil([&] { return countText() == QStringLiteral("Topilmadi"); }));
    EXPECT_TRUE(panel->findChild<QLabel*>(QStringLiteral("kbSuggestionsEmpty"))->isVisible());

    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("kbBackspace")), Qt::LeftButton);
    // Backspace drops the q, and the two matches return.
    ASSERT_TRUE(waitUntil([&] { return countText() == QStringLiteral("2 ta topildi"); }));
    auto* list = panel->findChild<QListView*>(QStringLiteral("kbSuggestionsList"));
    const QRect first = list->visualRect(list->model()->index(0, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, first.center());
    // Picking adds one milk, clears the field and closes the panel.
    EXPECT_DOUBLE_EQ(quantityOf("milk"), 1);
    EXPECT_EQ(field()->text(), QString());
    EXPECT_FALSE(screen->keyboardOpen());
    EXPECT_FALSE(panel->isVisible());
}

TEST_F(PosKeyboardTest, APickBeyondTheStockKeepsThePanelAndItsText) {
    show();
    // Yoghurt has a stock of 2, so the whole stock is already in the cart.
    cart()->addProduct(testkit::smallShop()[3], 2);  // both yoghurts are in the cart
    openKeyboard();
    for (const QString& key : {QStringLiteral("q"), QStringLiteral("a"), QStringLiteral("t")}) {
        tap(key);
    }
    ASSERT_TRUE(waitUntil([&] { return countText() == QStringLiteral("1 ta topildi"); }));
    auto* list = panel->findChild<QListView*>(QStringLiteral("kbSuggestionsList"));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier,
                      list->visualRect(list->model()->index(0, 0)).center());
    // The pick fails: the quantity stays 2, the text "qat" and the panel remain, and the snack
    // names the product with the stock left.
    EXPECT_DOUBLE_EQ(quantityOf("yoghurt"), 2);
    EXPECT_EQ(field()->text(), QStringLiteral("qat"));
    EXPECT_TRUE(screen->keyboardOpen());
    EXPECT_EQ(snackText(), QStringLiteral("Qoldiq yetarli emas \u2014 Qatiq (mavjud: 2 dona)"));
}

TEST_F(PosKeyboardTest, KeySizesFollowThePanelWidthAndTheLayout) {
    struct Case {
        const char* name;
        int innerWidth;
        const char* layout;
        double keyWidth;
        double keyHeight;
    };
    // Expected key size for each inner width and layout. At 800 px, ru keys come out smaller than
    // uz keys.
    const Case cases[] = {
        {"800 uz", 800, "uz", 75.5, 62},
        {"800 ru", 800, "ru", 62.0833, 53.3917},
        {"300 uz", 300, "uz", 34, 40},
    };
    const auto layouts = container->read(kbLayoutProvider);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layout is chosen before the keyboard is built, since each case builds a new
        // keyboard.
        testkit::await(layouts->select(kbLayoutById(QString::fromLatin1(c.layout))));
        VirtualKeyboard keyboard(*container);
        // The side margins are added so the inner width is exactly the case's width.
        keyboard.resize(c.innerWidth + 2 * VirtualKeyboard::marginSide, 400);
        keyboard.show();
        QApplication::processEvents();
        EXPECT_NEAR(keyboard.keySize().width, c.keyWidth, 0.001);
        EXPECT_NEAR(keyboard.keySize().height, c.keyHeight, 0.001);
        QPushButton* digit = keyOf(&keyboard, QStringLiteral("1"));
        ASSERT_NE(digit, nullptr);
        // The button's whole-pixel width may differ from the fractional key width, so 1 px is
        // allowed. Its height is the rounded key height, for example 53.3917 → 53.
        EXPECT_LE(std::abs(digit->width() - c.keyWidth), 1.0);
        EXPECT_EQ(digit->height(), static_cast<int>(std::round(c.keyHeight)));
        // The space key has the same height as the digit keys.
        EXPECT_EQ(keyboard.findChild<QPushButton*>(QStringLiteral("kbSpace"))->height(), digit->height());
    }
}

TEST_F(PosKeyboardTest, AChipChoosesTheLayoutAndRemembersIt) {
    show();
    openKeyboard();
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("kbChip_ru")), Qt::LeftButton);
    // The choice is saved under "kb_layout" in the environment's store.
    ASSERT_TRUE(waitUntil([&] { return env.store->values().value(QStringLiteral("kb_layout")) == QStringLiteral("ru"); }));
    // The ru layout shows щ and no Latin q.
    EXPECT_NE(keyOf(panel, QStringLiteral("щ")), nullptr);
    EXPECT_EQ(keyOf(panel, QStringLiteral("q")), nullptr);
    tap(QStringLiteral("щ"));
    EXPECT_EQ(field()->text(), QStringLiteral("щ"));
    QTest::mouseClick(panel->findChild<QPushButton*>(QStringLiteral("kbClose")), Qt::LeftButton);
    EXPECT_FALSE(screen->keyboardOpen());
}

}  // namespace
}  // namespace savdix
