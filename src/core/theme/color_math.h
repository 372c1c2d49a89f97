#pragma once

#include "core/theme/argb.h"

namespace savdix {

// Hue in degrees [0, 360), saturation, lightness and alpha in [0, 1].
struct Hsl {
    double hue = 0;
    double saturation = 0;
    double lightness = 0;
    double alpha = 1;
};

Hsl toHsl(Argb color);
Argb fromHsl(const Hsl& hsl);

// The same hue, saturation and alpha with the lightness lowered by `amount` (kept in 0..1).
Argb darkenLightness(Argb color, double amount);

// Each colour channel moved the fraction `t` of the way towards white; the result is opaque.
Argb mixTowardsWhite(Argb color, double t);

}  // namespace savdix
