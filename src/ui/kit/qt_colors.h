#pragma once

#include "core/theme/app_colors.h"
#include "core/theme/argb.h"

#include <QColor>
#include <QString>

namespace savdix {

inline QColor qColor(Argb c) { return QColor::fromRgba(c); }

// A colour as a style sheet writes it, alpha included.
inline QString cssColor(Argb c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(redOf(c))
        .arg(greenOf(c))
        .arg(blueOf(c))
        .arg(alphaOf(c));
}

// The danger colour for text: on dark themes the red is lightened so that small error texts
// stay readable on dark surfaces.
inline QColor dangerText(const AppColors& colors) {
    QColor red = qColor(colors.danger);
    return colors.dark ? QColor::fromHslF(red.hslHueF(), red.hslSaturationF(), 0.72f) : red;
}

}  // namespace savdix
