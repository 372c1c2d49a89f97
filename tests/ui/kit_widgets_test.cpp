/*
 * Tests for the shared kit widgets: snack placement, replacement and lifetime; BrandButton
 * activity and look; and the thousands-separator formatter on a QLineEdit. KitTest applies the
 * emerald colours and the app stylesheet before each test and undoes both afterwards. window()
 * gives every test a shown, exposed top-level, so sizes and pixel grabs are real. MoneyFieldTest
 * adds a focused line edit with the formatter attached.
 */
#include "core/theme/app_colors.h"
#include "core/theme/app_theme_def.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/app_theme.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/kit/thousands_separator_input_formatter.h"
#include "testkit/await.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace savdix {
namespace {

// Expected texts use '_' for the group separator; nb turns each one into U+00A0, the no-break
// space the formatter inserts, so "1_234" becomes "1", U+00A0, "234".
QString nb(const char* text) { return QString::fromUtf8(text).replace(QLatin1Char('_'), QChar(0x00A0)); }

class KitTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppColors::apply(themeById(QStringLiteral("emerald")));
        AppTheme::apply(*qApp);
    }
    void TearDown() override {
        AppColors::apply(themeById(QStringLiteral("emerald")));
        qApp->setStyleSheet(QString());
    }

    // Waiting for exposure matters because snack geometry and grab() depend on a mapped window; a
    // failed wait is reported but the widget is still returned.
    std::unique_ptr<QWidget> window(int width, int height = 400) {
        auto w = std::make_unique<QWidget>();
        w->resize(width, height);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w.get()));
        return w;
    }
};

TEST_F(KitTest, SnackWidthFollowsTheWindow) {
    struct Case {
        int windowWidth;
        int snackWidth;
    };
    // Below 520 the snack is the window width minus 32; from 520 up it stays at 460. For a
    // 500-wide window it is 468 wide at x = (500 - 468) / 2 = 16.
    const Case cases[] = {{500, 468}, {519, 487}, {520, 460}, {1280, 460}, {360, 328}};
    for (const Case& c : cases) {
        auto w = window(c.windowWidth);
        AppSnack* snack = showAppSnack(w.get(), QStringLiteral("Saved"));
        ASSERT_NE(snack, nullptr);
        EXPECT_EQ(snack->width(), c.snackWidth) << c.windowWidth;
        // Centred, floating above the bottom edge.
        EXPECT_EQ(snack->x(), (c.windowWidth - c.snackWidth) / 2) << c.windowWidth;
        EXPECT_LT(snack->geometry().bottom(), w->height());
        EXPECT_TRUE(snack->isVisible());
    }
}

TEST_F(KitTest, SnackFollowsAResizedWindow) {
    auto w = window(1000);
    AppSnack* snack = showAppSnack(w.get(), QStringLiteral("Saved"));
    w->resize(500, 300);
    QApplication::processEvents();
    // After shrinking from 1000 to 500, the width follows the same rule as the table above: 500 -
    // 32 = 468.
    EXPECT_EQ(snack->width(), 468);
    EXPECT_LT(snack->geometry().bottom(), 300);
}

TEST_F(KitTest, ASecondSnackReplacesTheFirstAtOnce) {
    auto w = window(800);
    QPointer<AppSnack> first = showAppSnack(w.get(), QStringLiteral("first"));
    QPointer<AppSnack> second = showAppSnack(w.get(), QStringLiteral("second"), 0xFFDC2626, Glyph::error);
    // The first snack is gone at once, with no event processing in between, so at most one snack
    // sits in a window.
    EXPECT_TRUE(first.isNull());
    ASSERT_FALSE(second.isNull());
    const auto shown = w->findChildren<AppSnack*>();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown.front()->message(), QStringLiteral("second"));
    EXPECT_EQ(shown.front()->color(), 0xFFDC2626u);
}

TEST_F(KitTest, SnackDefaultsToSuccessAndGoesAfterTwoSeconds) {
    auto w = window(800);
    QPointer<AppSnack> snack = showAppSnack(w.get(), QStringLiteral("ok"));
    ASSERT_FALSE(snack.isNull());
    EXPECT_EQ(snack->color(), 0xFF15803Du);
    // Halfway through its lifetime the snack still exists; the wait after that allows up to five
    // seconds for it to delete itself.
    QTest::qWait(AppSnack::lifetimeMs / 2);
    EXPECT_FALSE(snack.isNull());
    EXPECT_TRUE(testkit::waitUntil([&] { return snack.isNull(); }, std::chrono::seconds(5)));
}

TEST_F(KitTest, SnackWithoutAnyWindowShowsNothing) {
    // With no window to attach to, nothing is created and the caller gets null.
    EXPECT_EQ(showAppSnack(nullptr, QStringLiteral("nobody sees this")), nullptr);
}

TEST_F(KitTest, BrandButtonRunsItsActionOnlyWhenActive) {
    struct Case {
        const char* name;
        bool withAction;
        bool loading;
        int expectedRuns;
    };
    // Each case clicks once and presses Space once, so an active button runs twice. Without an
    // action or while loading, it never runs, and isActive is expected to match.
    const Case cases[] = {
        {"active", true, false, 2},
        {"no action", false, false, 0},
        {"loading", true, true, 0},
    };
    for (const Case& c : cases) {
        auto w = window(400, 200);
        auto* button = new BrandButton(QStringLiteral("Pay"), w.get());
        button->setGeometry(20, 20, 300, BrandButton::buttonHeight);
        button->show();
        int runs = 0;
        if (c.withAction) {
            button->setAction([&runs] { ++runs; });
        }
        button->setLoading(c.loading);
        QTest::mouseClick(button, Qt::LeftButton);
        button->setFocus();
        QTest::keyClick(button, Qt::Key_Space);
        EXPECT_EQ(runs, c.expectedRuns) << c.name;
        EXPECT_EQ(button->isActive(), c.expectedRuns > 0) << c.name;
        EXPECT_EQ(button->height(), 56) << c.name;
    }
}

TEST_F(KitTest, BrandButtonIsHalfOpaqueWhileInactive) {
    auto w = window(400, 120);
    w->setAutoFillBackground(true);
    auto* button = new BrandButton(QString(), w.get());
    button->setGeometry(20, 20, 300, BrandButton::buttonHeight);
    button->show();
    // The probe point, 40 across and 28 down, lies inside the 300 by 56 button, away from its
    // edges.
    const QPoint probe = button->geometry().topLeft() + QPoint(40, 28);
    button->setAction([] {});
    const QColor active = w->grab().toImage().pixelColor(probe);
    // Passing an empty action makes the button inactive without removing it, so both grabs sample
    // the same pixel.
    button->setAction({});
    const QColor inactive = w->grab().toImage().pixelColor(probe);
    // Active: close to the brand. Inactive: half of it over the light background.
    EXPECT_LT(std::abs(active.green() - qColor(AppColors::current().brand).green()), 24);
    EXPECT_GT(inactive.green(), active.green() + 40);
}

class MoneyFieldTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        host = window(400, 120);
        field = new QLineEdit(host.get());
        ThousandsSeparatorInputFormatter::attach(field);
        field->show();
        // Focus is needed so the key clicks below reach the field.
        field->setFocus();
    }
    std::unique_ptr<QWidget> host;
    QLineEdit* field = nullptr;
};

TEST_F(MoneyFieldTest, TypingGroupsAsYouGo) {
    // Every keystroke regroups the whole number and leaves the caret at the end.
    const char* shown[] = {"1", "12", "123", "1_234", "12_345", "123_456", "1_234_567"};
    const QString digits = QStringLiteral("1234567");
    for (int i = 0; i < digits.size(); ++i) {
        QTest::keyClick(field, digits.at(i).toLatin1());
        EXPECT_EQ(field->text(), nb(shown[i]));
        EXPECT_EQ(field->cursorPosition(), field->text().size());
    }
}

TEST_F(MoneyFieldTest, EditsAnywhereEndWithTheCaretAtTheEnd) {
    struct Case {
        const char* name;
        const char* start;
        int caret;  // where the cashier puts the caret before the key
        Qt::Key key;
        const char* shown;
    };
    // Example: "1234567" shows as "1_234_567"; caret 5 sits after the 4, Backspace drops it, and
    // 123567 regroups to "123_567". Deleting a separator keeps all digits, a letter is ignored,
    // and a leading zero is dropped.
    const Case cases[] = {
        {"backspace the 4", "1234567", 5, Qt::Key_Backspace, "123_567"},
        {"backspace the last digit", "1", 1, Qt::Key_Backspace, ""},
        {"delete before a separator", "1234", 1, Qt::Key_Delete, "1_234"},
        {"type at the start", "1234567", 0, Qt::Key_9, "91_234_567"},
        {"type a letter", "1234", 5, Qt::Key_A, "1_234"},
        {"type a zero in front", "5", 0, Qt::Key_0, "5"},
    };
    for (const Case& c : cases) {
        field->setText(QString::fromUtf8(c.start));
        field->setCursorPosition(c.caret);
        QTest::keyClick(field, c.key);
        EXPECT_EQ(field->text(), nb(c.shown)) << c.name;
        EXPECT_EQ(field->cursorPosition(), field->text().size()) << c.name;
    }
}

TEST_F(MoneyFieldTest, PastingKeepsOnlyTheDigits) {
    // The space and comma are dropped, and the digits 1250075 regroup to "1_250_075".
    field->insert(QStringLiteral("12 500,75"));
    EXPECT_EQ(field->text(), nb("1_250_075"));
    EXPECT_EQ(field->cursorPosition(), field->text().size());
}

TEST_F(MoneyFieldTest, DigitsBeyondSixtyFourBitsAreRefused) {
    // 9223372036854775807 is the largest signed 64-bit value; typing or pasting more digits must
    // leave the text unchanged.
    field->setText(QStringLiteral("9223372036854775807"));
    const QString before = field->text();
    EXPECT_EQ(before, nb("9_223_372_036_854_775_807"));
    field->end(false);
    QTest::keyClick(field, Qt::Key_1);
    EXPECT_EQ(field->text(), before);
    field->insert(QStringLiteral("99999999999999999999"));
    EXPECT_EQ(field->text(), before);
}

TEST_F(MoneyFieldTest, EnterStillWorksOnAnEmptyField) {
    int entered = 0;
    // returnPressed must fire even when the field is empty, so Enter works whether or not an
    // amount was typed.
    QObject::connect(field, &QLineEdit::returnPressed, [&] { ++entered; });
    QTest::keyClick(field, Qt::Key_Return);
    QTest::keyClicks(field, QStringLiteral("50"));
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(entered, 2);
}

}  // namespace
}  // namespace savdix
