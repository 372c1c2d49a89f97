#pragma once

#include <QColor>
#include <QPixmap>

namespace savdix {

// The few glyphs the kit needs, painted rather than shipped as files.
enum class Glyph {
    checkCircle,  // a filled circle with a check cut out
    info,         // a filled circle with an "i" cut out
    error,        // a filled circle with a "!" cut out
};

// A square pixmap of `size` logical pixels at the given device pixel ratio.
QPixmap paintGlyph(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio = 1.0);

}  // namespace savdix
