/*
 * Builds a palette from a theme and keeps one process-wide copy in a function-local static, which
 * is created from the default theme on first use. apply() overwrites that copy and current()
 * returns a reference to it.
 */
#include "core/theme/app_colors.h"

#include "core/theme/color_math.h"

namespace savdix {

namespace {
// Starts as the default theme's palette, so nothing ever draws with an all-zero palette.
AppColors& palette() {
    static AppColors colors = AppColors::forTheme(themeById(std::nullopt));
    return colors;
}
}  // namespace

// Lowers the lightness by 0.16; forTheme uses it for brandDark.
Argb AppColors::darken(Argb color) { return darkenLightness(color, 0.16); }

AppColors AppColors::forTheme(const AppThemeDef& theme) {
    AppColors c;
    c.dark = theme.dark;
    c.brand = theme.seed;
    c.accent = theme.seed;
    c.brandDark = darken(theme.seed);
    c.danger = 0xFFDC2626;
    c.success = 0xFF15803D;
    // Dark themes soften the brand through transparency (alpha 0x33 over the seed); light themes
    // mix the seed towards white by 0.86. The neutral colours are fixed for each mode.
    if (theme.dark) {
        c.brandSoft = withAlpha(theme.seed, 0x33);
        c.bg = 0xFF10151B;
        c.surface = 0xFF1A222B;
        c.ink = 0xFFE7EDF2;
        c.muted = 0xFF93A1AC;
        c.line = 0xFF2A333D;
    } else {
        c.brandSoft = mixTowardsWhite(theme.seed, 0.86);
        c.bg = 0xFFEFF3F1;
        c.surface = 0xFFFFFFFF;
        c.ink = 0xFF0F1F1A;
        c.muted = 0xFF6B7B74;
        c.line = 0xFFE2E8E4;
    }
    return c;
}

// current() returns a reference, so anyone holding it sees the new palette after apply.
void AppColors::apply(const AppThemeDef& theme) { palette() = forTheme(theme); }

const AppColors& AppColors::current() { return palette(); }

}  // namespace savdix
