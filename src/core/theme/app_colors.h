#pragma once

#include "core/theme/app_theme_def.h"
#include "core/theme/argb.h"

namespace savdix {

// The palette every screen element draws with. One process-wide instance, replaced as a whole
// by apply(); widgets read current() while they paint, on the UI thread.
struct AppColors {
    Argb brand = 0;
    Argb brandDark = 0;
    Argb brandSoft = 0;
    Argb accent = 0;
    Argb danger = 0;
    Argb success = 0;
    Argb bg = 0;
    Argb surface = 0;
    Argb ink = 0;
    Argb muted = 0;
    Argb line = 0;
    bool dark = false;

    bool operator==(const AppColors&) const = default;

    // The palette that a theme gives, without touching the process-wide one.
    static AppColors forTheme(const AppThemeDef& theme);
    // Replaces the process-wide palette with the theme's, in one step.
    static void apply(const AppThemeDef& theme);
    static const AppColors& current();

private:
    static Argb darken(Argb color);
};

}  // namespace savdix
