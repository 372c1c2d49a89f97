#pragma once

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

}  // namespace savdix
