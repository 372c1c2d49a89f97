#pragma once

#include <QtGlobal>

namespace savdix {

// A colour as one 0xAARRGGBB integer: core keeps colours without QtGui, and the widgets turn
// them into QColor (QColor::fromRgba takes exactly this form).
using Argb = quint32;

constexpr int alphaOf(Argb c) { return static_cast<int>((c >> 24) & 0xFFu); }
constexpr int redOf(Argb c) { return static_cast<int>((c >> 16) & 0xFFu); }
constexpr int greenOf(Argb c) { return static_cast<int>((c >> 8) & 0xFFu); }
constexpr int blueOf(Argb c) { return static_cast<int>(c & 0xFFu); }

constexpr Argb argbOf(int a, int r, int g, int b) {
    return (static_cast<Argb>(a & 0xFF) << 24) | (static_cast<Argb>(r & 0xFF) << 16) |
           (static_cast<Argb>(g & 0xFF) << 8) | static_cast<Argb>(b & 0xFF);
}

constexpr Argb withAlpha(Argb c, int alpha) { return (c & 0x00FFFFFFu) | (static_cast<Argb>(alpha & 0xFF) << 24); }

}  // namespace savdix
