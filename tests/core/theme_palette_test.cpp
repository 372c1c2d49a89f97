/*
 * Checks how themes are looked up and turned into colours. themeById falls back to emerald, and
 * the eight themes come in a fixed order. Each palette comes from the theme's seed: dark themes
 * get fixed dark surfaces and a translucent brandSoft, and brandDark lowers the HSL lightness by
 * 0.16. ThemeController tests cover the process-wide AppColors palette, the per-user "theme_"
 * entries in the secure store, and what happens when store reads or writes fail.
 */
#include "core/theme/app_colors.h"
#include "core/theme/app_theme_def.h"
#include "core/theme/color_math.h"
#include "core/theme/theme_controller.h"
#include "core/theme/theme_providers.h"
#include "platform/store/memory_secure_store.h"
#include "testkit/await.h"
#include "testkit/outcome_checks.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <optional>

namespace savdix {
namespace {

using testkit::await;

// Uppercase hex without leading zeros, so 0x00123456 prints "123456". Comparing these strings
// gives readable failure messages.
std::string hex(Argb c) { return QString::number(c, 16).toUpper().toStdString(); }

TEST(ThemeById, FindsTheThemeOrGivesEmerald) {
    struct Case {
        std::optional<QString> id;
        const char* expected;
    };
    // Matching is exact and case-sensitive: "Blue" and the unknown "purple" fall back to emerald,
    // as do the empty string and an absent id.
    const Case cases[] = {
        {QStringLiteral("dark_blue"), "dark_blue"}, {QStringLiteral("rose"), "rose"},
        {QStringLiteral("purple"), "emerald"},      {QString(), "emerald"},
        {std::nullopt, "emerald"},                  {QStringLiteral("Blue"), "emerald"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(themeById(c.id).id, QString::fromUtf8(c.expected));
    }
}

TEST(ThemeById, OffersTheEightThemesInOrder) {
    const std::vector<AppThemeDef> expected = {
        {"emerald", "Yashil", 0xFF0E7A57, false},
        {"blue", QString::fromUtf8("Koʻk"), 0xFF2563EB, false},
        {"indigo", "Binafsha", 0xFF7C3AED, false},
        {"orange", "Apelsin", 0xFFEA580C, false},
        {"teal", "Marjon", 0xFF0D9488, false},
        {"rose", "Pushti", 0xFFE11D48, false},
        {"dark_emerald", QString::fromUtf8("Tungi · yashil"), 0xFF10B981, true},
        {"dark_blue", QString::fromUtf8("Tungi · koʻk"), 0xFF3B82F6, true},
    };
    EXPECT_EQ(appThemes(), expected);
    // In "Tungi · koʻk" index 6 is the separator, which must be the middle dot U+00B7.
    EXPECT_EQ(appThemes()[7].name.at(6), QChar(0x00B7));
}

TEST(Palette, ThemesGiveTheirColours) {
    struct Case {
        const char* theme;
        AppColors expected;
    };
    // brand, brandDark, brandSoft, accent, danger, success, bg, surface, ink, muted, line, dark
    const Case cases[] = {
        {"emerald", {0xFF0E7A57, 0xFF063123, 0xFFDDECE7, 0xFF0E7A57, 0xFFDC2626, 0xFF15803D,
                     0xFFEFF3F1, 0xFFFFFFFF, 0xFF0F1F1A, 0xFF6B7B74, 0xFFE2E8E4, false}},
        {"blue", {0xFF2563EB, 0xFF1042AE, 0xFFE0E9FC, 0xFF2563EB, 0xFFDC2626, 0xFF15803D,
                  0xFFEFF3F1, 0xFFFFFFFF, 0xFF0F1F1A, 0xFF6B7B74, 0xFFE2E8E4, false}},
    };
    for (const Case& c : cases) {
        const AppColors got = AppColors::forTheme(themeById(QString::fromUtf8(c.theme)));
        // Comparing the two derived colours as hex first gives a readable message before the
        // whole-struct comparison.
        EXPECT_EQ(hex(got.brandDark), hex(c.expected.brandDark)) << c.theme;
        EXPECT_EQ(hex(got.brandSoft), hex(c.expected.brandSoft)) << c.theme;
        EXPECT_EQ(got, c.expected) << c.theme;
    }
}

// Dark themes swap in fixed bg, surface, ink, muted and line colours. brandSoft here is the seed's
// RGB with alpha 0x33 rather than an opaque tint.
TEST(Palette, DarkThemeUsesTheDarkSurfacesAndATranslucentTint) {
    const AppColors c = AppColors::forTheme(themeById(QStringLiteral("dark_blue")));
    EXPECT_EQ(hex(c.bg), "FF10151B");
    EXPECT_EQ(hex(c.surface), "FF1A222B");
    EXPECT_EQ(hex(c.ink), "FFE7EDF2");
    EXPECT_EQ(hex(c.muted), "FF93A1AC");
    EXPECT_EQ(hex(c.line), "FF2A333D");
    EXPECT_EQ(hex(c.brandSoft), "333B82F6");
    EXPECT_EQ(hex(c.brand), "FF3B82F6");
    // Darkening keeps hue and saturation and takes 0.16 off the lightness.
    const Hsl seed = toHsl(c.brand);
    const Hsl darker = toHsl(c.brandDark);
    // The tolerances absorb rounding to 8-bit channels.
    EXPECT_NEAR(darker.lightness, seed.lightness - 0.16, 0.004);
    EXPECT_NEAR(darker.hue, seed.hue, 1.0);
    EXPECT_NEAR(darker.saturation, seed.saturation, 0.01);
}

TEST(Palette, AccentFollowsTheBrandInEveryTheme) {
    for (const AppThemeDef& theme : appThemes()) {
        const AppColors c = AppColors::forTheme(theme);
        EXPECT_EQ(c.accent, c.brand) << theme.id.toStdString();
        EXPECT_EQ(c.brand, theme.seed) << theme.id.toStdString();
    }
}

TEST(ColorMath, HslRoundTripKeepsEveryColour) {
    // Includes greys, where hue carries no information, plus half and zero alpha, so the round
    // trip must pass alpha through.
    const Argb colours[] = {0xFF000000, 0xFFFFFFFF, 0xFF808080, 0xFFFF0000, 0xFF00FF00,
                            0xFF0000FF, 0xFFFFFF00, 0xFF00FFFF, 0xFFFF00FF, 0xFFE11D48,
                            0xFF7C3AED, 0x800E7A57, 0x00123456, 0xFFEA580C};
    for (const Argb c : colours) {
        EXPECT_EQ(hex(fromHsl(toHsl(c))), hex(c));
    }
}

TEST(ColorMath, DarkeningStopsAtBlackAndKeepsAlpha) {
    struct Case {
        Argb in;
        Argb out;
    };
    // White has lightness 1.0. After darkening it is 0.84, and 0.84 × 255 ≈ 214, which is D6 per
    // channel. 0x20 is about 0.125, below 0.16, so it clamps to black. Alpha 0x80 is kept.
    const Case cases[] = {
        {0xFF0E7A57, 0xFF063123}, {0xFF2563EB, 0xFF1042AE}, {0xFF000000, 0xFF000000},
        {0xFFFFFFFF, 0xFFD6D6D6}, {0xFF202020, 0xFF000000}, {0x800E7A57, 0x80063123},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(hex(darkenLightness(c.in, 0.16)), hex(c.out)) << hex(c.in);
    }
}

class ThemeControllerTest : public ::testing::Test {
protected:
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
};

TEST_F(ThemeControllerTest, ConstructionAppliesEmerald) {
    // The palette is process-wide, so rose is applied first to show that construction overwrites
    // it.
    AppColors::apply(themeById(QStringLiteral("rose")));
    ThemeController controller(store);
    EXPECT_EQ(controller.state().id, QStringLiteral("emerald"));
    EXPECT_EQ(AppColors::current(), AppColors::forTheme(themeById(QStringLiteral("emerald"))));
}

TEST_F(ThemeControllerTest, SwitchingDarkAndBackRestoresTheLightPalette) {
    ThemeController controller(store);
    // With an empty user id, select changes the look but stores nothing, as the empty store
    // confirms.
    await(controller.select(themeById(QStringLiteral("dark_blue")), QString()));
    EXPECT_EQ(hex(AppColors::current().surface), "FF1A222B");
    EXPECT_EQ(hex(AppColors::current().brandSoft), "333B82F6");
    await(controller.select(themeById(QStringLiteral("blue")), QString()));
    EXPECT_EQ(hex(AppColors::current().surface), "FFFFFFFF");
    EXPECT_EQ(hex(AppColors::current().brandSoft), "FFE0E9FC");
    EXPECT_EQ(hex(AppColors::current().bg), "FFEFF3F1");
    EXPECT_TRUE(store->values().isEmpty());
}

TEST_F(ThemeControllerTest, ThePaletteIsReplacedBeforeListenersHear) {
    ThemeController controller(store);
    std::vector<Argb> seen;
    // The listener reads the global palette while changed is emitted, so seeing orange's seed
    // proves the palette was replaced first.
    QObject::connect(&controller, &Notifier::changed, [&] { seen.push_back(AppColors::current().brand); });
    await(controller.select(themeById(QStringLiteral("orange")), QString()));
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(hex(seen[0]), "FFEA580C");
}

TEST_F(ThemeControllerTest, TwoUsersKeepSeparateChoices) {
    testkit::TestEnvironment env;
    auto container = env.makeContainer();
    // The provider's controller writes to env.store, under keys of the form theme_ plus the user
    // id.
    auto controller = container->read(themeProvider);
    await(controller->select(themeById(QStringLiteral("rose")), QStringLiteral("u1")));
    await(controller->select(themeById(QStringLiteral("dark_emerald")), QStringLiteral("u2")));
    EXPECT_EQ(env.store->values().value(QStringLiteral("theme_u1")), QStringLiteral("rose"));
    EXPECT_EQ(env.store->values().value(QStringLiteral("theme_u2")), QStringLiteral("dark_emerald"));

    await(controller->loadFor(QStringLiteral("u1")));
    EXPECT_EQ(controller->state().id, QStringLiteral("rose"));
    EXPECT_EQ(hex(AppColors::current().brand), "FFE11D48");

    await(controller->loadFor(QStringLiteral("u2")));
    EXPECT_TRUE(AppColors::current().dark);

    // A user with no stored entry gets emerald and the light background.
    await(controller->loadFor(QStringLiteral("nobody")));
    EXPECT_EQ(controller->state().id, QStringLiteral("emerald"));
    EXPECT_EQ(hex(AppColors::current().bg), "FFEFF3F1");
}

TEST_F(ThemeControllerTest, UnknownStoredIdGivesEmerald) {
    ThemeController controller(store);
    await(controller.select(themeById(QStringLiteral("teal")), QString()));
    // "neon" is no theme id, so loadFor falls back to emerald rather than keeping teal.
    store->put(QStringLiteral("theme_u1"), QStringLiteral("neon"));
    await(controller.loadFor(QStringLiteral("u1")));
    EXPECT_EQ(controller.state().id, QStringLiteral("emerald"));
    EXPECT_EQ(hex(AppColors::current().brand), "FF0E7A57");
}

TEST_F(ThemeControllerTest, FailingReadLeavesThemeAndPalette) {
    ThemeController controller(store);
    await(controller.select(themeById(QStringLiteral("indigo")), QString()));
    store->put(QStringLiteral("theme_u1"), QStringLiteral("rose"));
    // A failed read completes without throwing and keeps indigo, ignoring the stored rose.
    store->setFailReads(true);
    EXPECT_NO_THROW(await(controller.loadFor(QStringLiteral("u1"))));
    EXPECT_EQ(controller.state().id, QStringLiteral("indigo"));
    EXPECT_EQ(hex(AppColors::current().brand), "FF7C3AED");
}

TEST_F(ThemeControllerTest, FailingWriteIsReportedAfterTheLookChanged) {
    ThemeController controller(store);
    // A failed write is returned as a SecureStoreError outcome, but the theme and palette have
    // already switched to rose.
    store->setFailWrites(true);
    EXPECT_TRUE(testkit::failedWith<SecureStoreError>(
        await(controller.select(themeById(QStringLiteral("rose")), QStringLiteral("u1")))));
    EXPECT_EQ(controller.state().id, QStringLiteral("rose"));
    EXPECT_EQ(hex(AppColors::current().brand), "FFE11D48");
}

}  // namespace
}  // namespace savdix
