/*
 * Tests SettingsScreen as it appears before anyone signs in. SetUp applies the emerald theme and
 * points the stored API address at a ScriptedServer. It builds a container and shows the screen
 * alone, then waits until the address field shows the stored URL, so stored values have loaded
 * before a test types. TearDown deletes the screen and restores language, theme and stylesheet,
 * all of which are global. Tests reach widgets by object name through child() and click(), and
 * read feedback through the snack currently shown on the screen.
 */
#include "core/i18n/current_language.h"
#include "core/i18n/i18n_providers.h"
#include "core/net/api_client.h"
#include "core/receipt/receipt_providers.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme_def.h"
#include "core/theme/theme_providers.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"
#include "testkit/ui/snacks.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/app_theme.h"
#include "ui/settings/settings_screen.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

namespace savdix {
namespace {

using testkit::ScriptedReply;
using testkit::ScriptedServer;
using testkit::waitUntil;
using json = nlohmann::ordered_json;

using testkit::shownSnack;

// The settings page as the login screen opens it: nobody is signed in.
class SettingsScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        AppColors::apply(themeById(QStringLiteral("emerald")));
        AppTheme::apply(*qApp);
        env.store->put(QString::fromLatin1(ApiClient::baseUrlKey), server.url("/api/v1"));
        container = env.makeContainer();
        screen = new SettingsScreen(*container);
        screen->resize(1024, 768);
        screen->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(screen));
        // The field is filled after loading, so typing before this would be overwritten.
        ASSERT_TRUE(waitUntil([&] { return child<QLineEdit>("apiUrlField")->text() == server.url("/api/v1"); }));
    }
    void TearDown() override {
        delete screen;
        setCurrentLanguage(QStringLiteral("uz"));
        AppColors::apply(themeById(QStringLiteral("emerald")));
        qApp->setStyleSheet(QString());
    }

    template <typename W>
    W* child(const char* name) const {
        // A missing widget is reported with its name, but null is still returned, and the caller
        // will crash on it.
        W* found = screen->findChild<W*>(QString::fromLatin1(name));
        EXPECT_NE(found, nullptr) << name;
        return found;
    }
    void click(const char* name) { QTest::mouseClick(child<QAbstractButton>(name), Qt::LeftButton); }

    ScriptedServer server;
    testkit::TestEnvironment env;
    std::unique_ptr<ProviderContainer> container;
    SettingsScreen* screen = nullptr;
};

TEST_F(SettingsScreenTest, WithoutASessionThemeAndLanguageChangeTheLookButNothingIsStored) {
    click("themeSwatch_dark_blue");
    EXPECT_EQ(container->read(themeProvider)->state().id, QStringLiteral("dark_blue"));
    EXPECT_EQ(AppColors::current(), AppColors::forTheme(themeById(QStringLiteral("dark_blue"))));

    click("language_ru");
    ASSERT_TRUE(waitUntil([] { return currentLanguageCode() == QStringLiteral("ru"); }));
    // The screen's own texts follow at once (the root asks every screen when the state changes).
    screen->retranslate();
    EXPECT_EQ(child<QLabel>("themeHeading")->text(), QString::fromUtf8("Тема (цвет)"));
    QApplication::processEvents();

    // Neither theme nor language is stored while no one is signed in.
    for (const QString& key : env.store->values().keys()) {
        EXPECT_FALSE(key.startsWith(QStringLiteral("theme_"))) << key.toStdString();
        EXPECT_FALSE(key.startsWith(QStringLiteral("lang_"))) << key.toStdString();
    }
    EXPECT_TRUE(server.requests("GET", "/api/v1/products").empty())
        << "no catalog download without a till to download for";
}

TEST_F(SettingsScreenTest, TheInnIsCheckedOnlyWhenItHasNineOrFourteenDigits) {
    server.on("POST", "/api/v1/auth/check-inn",
              ScriptedReply::json({{"found", true}, {"company", "Baraka Savdo"}, {"inn", "123456789"}}));
    struct Case {
        const char* typed;
        const char* sent;  // nullptr: refused without a request
    };
    const Case cases[] = {
        {"1234567890", nullptr},
        {"12345678", nullptr},
        {"123 456-789", "123456789"},
        {"1234-5678-9012-34", "12345678901234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        // Each case counts only its own requests.
        server.clearRequests();
        auto* inn = child<QLineEdit>("innField");
        inn->setText(QString::fromLatin1(c.typed));
        // Deletes the previous case's snack so the checks below cannot read a stale one.
        delete shownSnack(screen);
        click("checkInnButton");
        if (!c.sent) {
            ASSERT_NE(shownSnack(screen), nullptr);
            EXPECT_EQ(shownSnack(screen)->message(), QStringLiteral("STIR 9 yoki 14 raqamli boʻlishi kerak"));
            // Lets any queued request start before asserting that none was sent.
            QApplication::processEvents();
            EXPECT_TRUE(server.requests().empty());
            continue;
        }
        ASSERT_TRUE(waitUntil([&] {
            AppSnack* snack = shownSnack(screen);
            return snack && snack->message().startsWith(QStringLiteral("Saqlandi"));
        }));
        const auto requests = server.requests("POST", "/api/v1/auth/check-inn");
        ASSERT_EQ(requests.size(), 1u);
        EXPECT_EQ(requests[0].json()["inn"], c.sent);
        EXPECT_EQ(child<QLabel>("companyName")->text(), QStringLiteral("Kompaniya: Baraka Savdo"));
        EXPECT_EQ(shownSnack(screen)->message(), QStringLiteral("Saqlandi — kompaniya: Baraka Savdo"));
    }
}

TEST_F(SettingsScreenTest, AnUnknownInnIsReportedAndTheFieldKeepsIt) {
    server.on("POST", "/api/v1/auth/check-inn", ScriptedReply::json({{"found", false}}));
    child<QLineEdit>("innField")->setText(QStringLiteral("987654321"));
    click("checkInnButton");
    ASSERT_TRUE(waitUntil([&] {
        AppSnack* snack = shownSnack(screen);
        return snack && snack->message() == QStringLiteral("Bunday STIR bilan kompaniya topilmadi");
    }));
    EXPECT_EQ(child<QLineEdit>("innField")->text(), QStringLiteral("987654321"));
    EXPECT_FALSE(child<QLabel>("companyName")->isVisible());
}

TEST_F(SettingsScreenTest, SavingAnEmptyAddressBringsTheDefaultBackAndClosesThePage) {
    QSignalSpy finished(screen, &SettingsScreen::finished);
    // Whitespace only counts as empty: the stored address is removed rather than saved, and the
    // page emits finished.
    child<QLineEdit>("apiUrlField")->setText(QStringLiteral("   "));
    click("saveServerButton");
    ASSERT_TRUE(waitUntil([&] { return finished.count() == 1; }));
    EXPECT_FALSE(env.store->values().contains(QString::fromLatin1(ApiClient::baseUrlKey)));
    EXPECT_EQ(shownSnack(screen)->message(), QStringLiteral("Sozlamalar saqlandi"));
}

TEST_F(SettingsScreenTest, PaperChipsSetTheWidthAtOnceAndTheChosenOneStaysChosen) {
    ASSERT_TRUE(waitUntil([&] { return container->read(printerProvider)->isLoaded(); }));
    auto* chip58 = child<QAbstractButton>("paper58");
    auto* chip80 = child<QAbstractButton>("paper80");
    // 80 is the chip checked by default once the printer state has loaded.
    EXPECT_TRUE(chip80->isChecked());
    click("paper58");
    // The provider state changes synchronously on the click, while the stored printer_width is
    // written later, hence the wait below.
    EXPECT_EQ(container->read(printerProvider)->state().paperWidth, 58);
    EXPECT_TRUE(chip58->isChecked());
    EXPECT_FALSE(chip80->isChecked());
    ASSERT_TRUE(waitUntil([&] { return env.store->values().value(QStringLiteral("printer_width")) == QStringLiteral("58"); }));
    // Clicking the chosen chip again keeps it checked and the width at 58.
    click("paper58");
    EXPECT_TRUE(chip58->isChecked()) << "the current chip sets the same width again";
    EXPECT_EQ(container->read(printerProvider)->state().paperWidth, 58);
}

TEST_F(SettingsScreenTest, TheUpdateButtonSaysWhenTheNewestVersionIsInstalled) {
    // The installed version here equals the one the server reports, so the check ends in the
    // up-to-date message.
    EXPECT_EQ(child<QLabel>("versionLine")->text(), QStringLiteral("Savdix Kassa v1.2.0"));
    server.on("GET", "/api/v1/app/version",
              ScriptedReply::json({{"version", "1.2.0"}, {"url", "http://127.0.0.1:9/s.exe"}}));
    click("checkUpdateButton");
    ASSERT_TRUE(waitUntil([&] {
        AppSnack* snack = shownSnack(screen);
        return snack && snack->message() == QStringLiteral("Eng soʻnggi versiya oʻrnatilgan (v1.2.0)");
    }));
}

}  // namespace
}  // namespace savdix
