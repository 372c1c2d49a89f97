/*
 * Checks the look and the root wiring of the UI kit. A parameterised test applies each named
 * theme, renders a sample built from kit widgets and compares chosen pixels and the application
 * palette with the theme's colours, saving each picture as a PNG. A second fixture builds the
 * whole cashier app and checks that choosing a theme restyles the application, and that choosing a
 * language retranslates widgets in place without replacing the screen. The TearDown methods put
 * back the default theme, the style sheet and the language, since both test kinds change
 * application-wide state.
 */
#include "core/i18n/app_strings.h"
#include "core/i18n/current_language.h"
#include "core/i18n/i18n_providers.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_providers.h"
#include "testkit/await.h"
#include "testkit/test_environment.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/app_theme.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/retranslatable.h"
#include "ui/kit/style_roles.h"
#include "ui/kit/thousands_separator_input_formatter.h"
#include "ui/shell/savdix_cashier_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

namespace savdix {
namespace {

using testkit::await;

// A sample of the kit as screens use it: a card with a title, a money field, segmented
// buttons, a filled button and BrandButtons in their three looks.
std::unique_ptr<QWidget> buildSample() {
    auto window = std::make_unique<QWidget>();
    window->setObjectName(QStringLiteral("sample"));
    // Without WA_StyledBackground a plain QWidget does not paint a style-sheet background, and the
    // background pixel check depends on it.
    window->setAttribute(Qt::WA_StyledBackground);
    window->setAutoFillBackground(true);
    window->resize(560, 560);
    auto* outer = new QVBoxLayout(window.get());
    // The 24-pixel margin leaves a band of bare window that the pixel at (8, 8) falls in.
    outer->setContentsMargins(24, 24, 24, 24);

    auto* card = new QFrame(window.get());
    card->setObjectName(QStringLiteral("card"));
    setRole(card, role::card);
    auto* inner = new QVBoxLayout(card);
    inner->setContentsMargins(20, 20, 20, 20);
    inner->setSpacing(12);
    auto* title = new QLabel(L::t(QStringLiteral("payment")), card);
    title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
    inner->addWidget(title);
    auto* hint = new QLabel(L::t(QStringLiteral("given_amount")), card);
    setRole(hint, role::muted);
    inner->addWidget(hint);
    auto* field = new QLineEdit(card);
    field->setObjectName(QStringLiteral("amount"));
    ThousandsSeparatorInputFormatter::attach(field);
    // The text is inserted through the attached formatter, so the picture shows the grouped form.
    field->insert(QStringLiteral("125000"));
    inner->addWidget(field);
    auto* segments = new QHBoxLayout();
    for (const char* key : {"pay_cash", "pay_card", "pay_mobile"}) {
        auto* segment = new QPushButton(L::t(QString::fromLatin1(key)), card);
        setRole(segment, role::segment);
        segment->setCheckable(true);
        // Only the cash segment is checked, so both the checked and the unchecked segment looks
        // appear.
        segment->setChecked(QLatin1String(key) == QLatin1String("pay_cash"));
        segments->addWidget(segment);
    }
    inner->addLayout(segments);
    auto* filled = new QPushButton(L::t(QStringLiteral("confirm")), card);
    setRole(filled, role::filled);
    inner->addWidget(filled);
    outer->addWidget(card);

    auto* active = new BrandButton(L::t(QStringLiteral("checkout")), window.get());
    active->setObjectName(QStringLiteral("active"));
    // The named button has an action and no loading flag; its pixels are the ones checked against
    // the brand colour.
    active->setAction([] {});
    outer->addWidget(active);
    auto* row = new QHBoxLayout();
    row->setSpacing(16);
    auto* loading = new BrandButton(L::t(QStringLiteral("checkout")), window.get());
    loading->setAction([] {});
    // Of the three BrandButtons, one has an action, one is loading, and one has no action, which
    // covers all three looks.
    loading->setLoading(true);
    row->addWidget(loading);
    auto* inactive = new BrandButton(L::t(QStringLiteral("checkout")), window.get());
    row->addWidget(inactive);
    outer->addLayout(row);
    outer->addStretch();
    return window;
}

QString screensFolder() {
    // The test program runs from <build>/tests; the pictures go to <build>/screens.
    QDir dir(QCoreApplication::applicationDirPath());
    // cdUp goes from the tests folder to its parent; mkpath also succeeds when the folder already
    // exists.
    dir.cdUp();
    dir.mkpath(QStringLiteral("screens"));
    return dir.filePath(QStringLiteral("screens"));
}

class ThemeLookTest : public ::testing::TestWithParam<const char*> {
protected:
    void TearDown() override {
        // Each parameter applies its own theme, so the default is restored for whatever runs next.
        AppColors::apply(themeById(QStringLiteral("emerald")));
        qApp->setStyleSheet(QString());
    }
};

TEST_P(ThemeLookTest, KitIsDrawnFromThePalette) {
    const AppThemeDef& theme = themeById(QString::fromLatin1(GetParam()));
    AppColors::apply(theme);
    AppTheme::apply(*qApp);
    const AppColors& colors = AppColors::current();

    auto window = buildSample();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    showAppSnack(window.get(), L::t(QStringLiteral("settings_saved")));
    // Events are processed once so the snack is laid out and painted before the window is grabbed.
    QApplication::processEvents();

    const QImage image = window->grab().toImage();
    ASSERT_FALSE(image.isNull());
    const auto* card = window->findChild<QFrame*>(QStringLiteral("card"));
    const auto* active = window->findChild<BrandButton*>(QStringLiteral("active"));
    // Screen background, card surface, and the brand at the start of the button's gradient.
    EXPECT_EQ(image.pixelColor(8, 8).rgb(), qColor(colors.bg).rgb());
    // The card's top centre, 8 pixels down, is inside its 20-pixel padding and above the title, so
    // the pixel there shows the card surface.
    EXPECT_EQ(image.pixelColor(card->geometry().center().x(), card->y() + 8).rgb(),
              qColor(colors.surface).rgb());
    // The pixel 12 in and 10 down is near the start of the gradient. Only red and blue are
    // compared, each within 20, because the gradient moves away from the brand colour across the
    // button.
    const QColor start = image.pixelColor(active->x() + 12, active->y() + 10);
    EXPECT_LT(std::abs(start.red() - qColor(colors.brand).red()), 20);
    EXPECT_LT(std::abs(start.blue() - qColor(colors.brand).blue()), 20);
    EXPECT_EQ(QApplication::palette().color(QPalette::Base).rgb(), qColor(colors.surface).rgb());

    const QString path =
        QDir(screensFolder()).filePath(QStringLiteral("kit_%1.png").arg(theme.id));
    EXPECT_TRUE(image.save(path));
}

INSTANTIATE_TEST_SUITE_P(Themes, ThemeLookTest, ::testing::Values("emerald", "dark_blue"));

// A screen that shows one translated text.
class TitleLabel : public QLabel, public Retranslatable {
public:
    // The constructor translates once, so calls is 1 before any language change.
    TitleLabel() { retranslate(); }
    void retranslate() override {
        setText(L::t(QStringLiteral("cart")));
        ++calls;
    }
    int calls = 0;
};

class RootWiringTest : public ::testing::Test {
protected:
    void TearDown() override {
        AppColors::apply(themeById(QStringLiteral("emerald")));
        qApp->setStyleSheet(QString());
        // The language test switches to "ru", so the default language is restored here.
        setCurrentLanguage(QStringLiteral("uz"));
    }
    testkit::TestEnvironment env;
    std::unique_ptr<ProviderContainer> container = env.makeContainer();
};

TEST_F(RootWiringTest, ThemeChangeRestylesTheWholeApplication) {
    SavdixCashierApp app(*container);
    app.show();
    // The value is the palette's window colour before any theme is selected.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgb(), QColor(0xFFEFF3F1).rgb());

    await(container->read(themeProvider)->select(themeById(QStringLiteral("dark_blue")), QString()));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window).rgb(), QColor(0xFF10151B).rgb());
    // Selecting a theme both regenerates the application style sheet with the new colours and
    // replaces the palette. The next line checks that the app's own widget palette follows.
    EXPECT_TRUE(qApp->styleSheet().contains(cssColor(0xFF1A222B)));
    EXPECT_EQ(app.palette().color(QPalette::Base).rgb(), QColor(0xFF1A222B).rgb());
}

TEST_F(RootWiringTest, LanguageChangeKeepsTheScreenAndRetranslatesIt) {
    SavdixCashierApp app(*container);
    app.show();
    QWidget* screen = app.screen();
    ASSERT_NE(screen, nullptr);
    auto* title = new TitleLabel();
    title->setParent(screen);
    EXPECT_EQ(title->text(), QStringLiteral("Savat"));

    await(container->read(localeProvider)->select(langByCode(QStringLiteral("ru")), QString()));
    // The same screen pointer shows the language change did not rebuild the screen.
    EXPECT_EQ(app.screen(), screen);
    EXPECT_EQ(title->text(), QString::fromUtf8("Корзина"));
    // One call comes from the constructor and one from the language change, so the change
    // retranslates each widget once.
    EXPECT_EQ(title->calls, 2);
}

}  // namespace
}  // namespace savdix
