#include "ui/kit/painted_icons.h"

#include <QPainter>
#include <QPainterPath>

namespace savdix {

QPixmap paintGlyph(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio) {
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    pixmap.fill(Qt::transparent);

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const qreal s = size;
    const qreal inset = s * 0.083;  // the circle of a 24 grid icon has radius 10
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(inset, inset, s - 2 * inset, s - 2 * inset));

    // The mark is cut out of the circle, so it shows whatever lies beneath.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    const qreal stroke = s * 0.1;
    switch (glyph) {
        case Glyph::checkCircle: {
            QPainterPath tick;
            tick.moveTo(s * 0.29, s * 0.52);
            tick.lineTo(s * 0.44, s * 0.66);
            tick.lineTo(s * 0.72, s * 0.37);
            p.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.setBrush(Qt::NoBrush);
            p.drawPath(tick);
            break;
        }
        case Glyph::info:
        case Glyph::error: {
            const bool info = glyph == Glyph::info;
            const qreal x = s / 2 - stroke / 2;
            const QRectF bar(x, info ? s * 0.45 : s * 0.27, stroke, s * 0.29);
            const QRectF dot(x, info ? s * 0.27 : s * 0.64, stroke, stroke);
            p.setBrush(Qt::black);
            p.drawRoundedRect(bar, stroke / 2, stroke / 2);
            p.drawEllipse(dot);
            break;
        }
    }
    return pixmap;
}

}  // namespace savdix
