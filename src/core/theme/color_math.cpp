/*
 * Converts 0xAARRGGBB colours to and from hue, saturation and lightness with the usual HSL
 * formulas, and derives shades from them: darkenLightness goes through both conversions, while
 * mixTowardsWhite works on the channels directly.
 */
#include "core/theme/color_math.h"

#include <algorithm>
#include <cmath>

namespace savdix {

namespace {
// Clamps before scaling so values outside 0..1 cannot wrap under argbOf's masking; 0.5 gives
// lround(127.5) = 128.
int channel(double unit) { return static_cast<int>(std::lround(std::clamp(unit, 0.0, 1.0) * 255.0)); }
}  // namespace

Hsl toHsl(Argb color) {
    const double r = redOf(color) / 255.0;
    const double g = greenOf(color) / 255.0;
    const double b = blueOf(color) / 255.0;
    const double max = std::max({r, g, b});
    const double min = std::min({r, g, b});
    const double delta = max - min;

    Hsl hsl;
    hsl.alpha = alphaOf(color) / 255.0;
    hsl.lightness = (max + min) / 2.0;
    if (delta == 0.0) {
        return hsl;  // a grey: no hue, no saturation
    }
    double hue = 0;
    if (max == r) {
        // fmod keeps the sign, so a red-led colour with blue above green gives a negative value,
        // which the step below moves into 300..360 degrees.
        hue = std::fmod((g - b) / delta, 6.0);
    } else if (max == g) {
        hue = (b - r) / delta + 2.0;
    } else {
        hue = (r - g) / delta + 4.0;
    }
    hue *= 60.0;
    if (hue < 0) {
        hue += 360.0;
    }
    hsl.hue = hue;
    // Chroma divided by the largest chroma this lightness allows; pure red has delta 1 and
    // lightness 0.5, so 1 / (1 - 0) = 1.
    hsl.saturation = std::clamp(delta / (1.0 - std::abs(2.0 * hsl.lightness - 1.0)), 0.0, 1.0);
    return hsl;
}

Argb fromHsl(const Hsl& hsl) {
    const double chroma = (1.0 - std::abs(2.0 * hsl.lightness - 1.0)) * hsl.saturation;
    const double sector = hsl.hue / 60.0;
    const double second = chroma * (1.0 - std::abs(std::fmod(sector, 2.0) - 1.0));
    const double match = hsl.lightness - chroma / 2.0;

    double r = 0, g = 0, b = 0;
    // Picks the 60-degree sector the hue falls in; a hue of 360 or more lands in the last branch.
    if (sector < 1) {
        r = chroma, g = second;
    } else if (sector < 2) {
        r = second, g = chroma;
    } else if (sector < 3) {
        g = chroma, b = second;
    } else if (sector < 4) {
        g = second, b = chroma;
    } else if (sector < 5) {
        r = second, b = chroma;
    } else {
        r = chroma, b = second;
    }
    return argbOf(channel(hsl.alpha), channel(r + match), channel(g + match), channel(b + match));
}

Argb darkenLightness(Argb color, double amount) {
    Hsl hsl = toHsl(color);
    hsl.lightness = std::clamp(hsl.lightness - amount, 0.0, 1.0);
    return fromHsl(hsl);
}

Argb mixTowardsWhite(Argb color, double t) {
    // t = 0 keeps the channel and t = 1 gives 255; channel 100 with t = 0.5 becomes lround(177.5)
    // = 178.
    const auto mix = [t](int c) { return static_cast<int>(std::lround(c + (255 - c) * t)); };
    return argbOf(0xFF, mix(redOf(color)), mix(greenOf(color)), mix(blueOf(color)));
}

}  // namespace savdix
