/*
 * Paints each Glyph into a transparent square pixmap with antialiasing on. paintGlyph sends the
 * four filled circle glyphs to paintCircleGlyph, which draws in logical pixels as fractions of the
 * size. It sends every other glyph to paintOutline, which draws on a 24 unit grid after the
 * painter has been scaled to the requested size, using a 2 unit pen with round caps and joins. The
 * helpers cloud, polyline and arrowArc build shapes in those grid units. glyphIcon renders a glyph
 * at ratios 1 and 2 and puts both pixmaps into one QIcon.
 */
#include "ui/kit/painted_icons.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace savdix {

namespace {

// Works in the pixmap's logical pixels rather than on the 24 grid, so every length is a fraction
// of s. The Clear mode below depends on the transparent pixmap that paintGlyph provides, so that
// the erased mark becomes a see-through hole.
void paintCircleGlyph(QPainter& p, Glyph glyph, const QColor& color, qreal s) {
    // At s = 48 the inset is about 3.98, which gives a circle about 40 pixels wide, twice the 24
    // grid's radius of 10.
    const qreal inset = s * 0.083;  // the circle of a 24 grid icon has radius 10
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawEllipse(QRectF(inset, inset, s - 2 * inset, s - 2 * inset));

    // The mark is cut out of the circle, so it shows whatever lies beneath.
    p.setCompositionMode(QPainter::CompositionMode_Clear);
    // This gives 2.4 at s = 24, a little heavier than the 2 unit outline pen. Under Clear mode the
    // pen colour does not matter, only the pixels it covers.
    const qreal stroke = s * 0.1;
    // The brush is switched off before drawing the tick path. Otherwise the triangle enclosed by
    // the tick would be filled and erased along with the stroke.
    if (glyph == Glyph::checkCircle) {
        QPainterPath tick;
        tick.moveTo(s * 0.29, s * 0.52);
        tick.lineTo(s * 0.44, s * 0.66);
        tick.lineTo(s * 0.72, s * 0.37);
        p.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(Qt::NoBrush);
        p.drawPath(tick);
        return;
    }
    // The plus is two lines spanning from 0.3 to 0.7 of s and crossing at the centre. drawLine
    // ignores the brush that is still set.
    if (glyph == Glyph::addCircle) {
        p.setPen(QPen(Qt::black, stroke, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.5, s * 0.7));
        p.drawLine(QPointF(s * 0.3, s * 0.5), QPointF(s * 0.7, s * 0.5));
        return;
    }
    // Only info and error reach this point. They share one bar and one dot and swap their places.
    // For info the dot sits at 0.27 with the bar below it from 0.45 to 0.74, like an "i". For
    // error the bar runs from 0.27 to 0.56 with the dot at 0.64, like a "!". At s = 24, x is 10.8,
    // which centres the 2.4 wide bar.
    const bool info = glyph == Glyph::info;
    const qreal x = s / 2 - stroke / 2;
    const QRectF bar(x, info ? s * 0.45 : s * 0.27, stroke, s * 0.29);
    const QRectF dot(x, info ? s * 0.27 : s * 0.64, stroke, stroke);
    // The pen is still NoPen from the circle, so the bar and the dot are only filled.
    p.setBrush(Qt::black);
    // A corner radius of half the width rounds both ends of the bar fully.
    p.drawRoundedRect(bar, stroke / 2, stroke / 2);
    p.drawEllipse(dot);
}

// Builds a closed cloud outline on the 24 grid with a flat base at y 19 from x 7 to 17 and lobes
// reaching up to y 5. cloudDone and cloudUpload both stroke it and draw their mark inside.
QPainterPath cloud() {
    QPainterPath path;
    path.moveTo(7, 19);
    path.lineTo(17, 19);
    path.cubicTo(20, 19, 22, 17, 22, 14.5);
    path.cubicTo(22, 12, 20, 10, 17.5, 10);
    path.cubicTo(16.5, 6.5, 13.8, 5, 11, 5);
    path.cubicTo(7.8, 5, 5.6, 7.4, 5.2, 10.2);
    path.cubicTo(3.2, 10.8, 2, 12.6, 2, 14.5);
    path.cubicTo(2, 17, 4.3, 19, 7, 19);
    path.closeSubpath();
    return path;
}

// Joins the points in order with straight lines and leaves the path open. A closed shape repeats
// its first point at the end, as label and backspace do. An empty list gives an empty path, which
// draws nothing.
QPainterPath polyline(std::initializer_list<QPointF> points) {
    QPainterPath path;
    bool first = true;
    for (const QPointF& point : points) {
        if (first) {
            path.moveTo(point);
            first = false;
        } else {
            path.lineTo(point);
        }
    }
    return path;
}

// An arc of the circle around (12, 12) with an arrow head at its end.
void arrowArc(QPainter& p, qreal startDeg, qreal spanDeg) {
    // This is a circle of radius 7 around (12, 12). The tip calculation below uses the same 7.
    const QRectF circle(5, 5, 14, 14);
    QPainterPath arc;
    // arcMoveTo places the start on the circle without drawing a line from the path's origin.
    // Angles follow Qt's convention: degrees counter-clockwise from three o'clock, so a negative
    // span runs clockwise.
    arc.arcMoveTo(circle, startDeg);
    arc.arcTo(circle, startDeg, spanDeg);
    p.drawPath(arc);
    const qreal end = (startDeg + spanDeg) * M_PI / 180.0;
    // The sine is subtracted because screen y grows downward while the angles turn
    // counter-clockwise. For example, sync's first arc starts at 200 with a span of -150, so it
    // ends at 50 degrees and its tip lies near (16.5, 6.6).
    const QPointF tip(12 + 7 * std::cos(end), 12 - 7 * std::sin(end));
    // The head points along the arc's direction at its end.
    const qreal sign = spanDeg > 0 ? 1 : -1;
    // along is the unit tangent in the direction of travel at the end of the arc, and across is
    // the outward radius. Each arm of the head steps back 3 units along the arc and 3 units
    // across, giving a right-angled head with arms about 4.2 units long.
    const QPointF along(-std::sin(end) * sign, -std::cos(end) * sign);
    const QPointF across(std::cos(end), -std::sin(end));
    p.drawPath(polyline({tip - along * 3 + across * 3, tip, tip - along * 3 - across * 3}));
}

// Every coordinate here is in 24 grid units. With no brush set, shapes come out as outlines. The
// few filled glyphs (star, moon, apps, pause) set their own brush or turn the pen off.
void paintOutline(QPainter& p, Glyph glyph, const QColor& color) {
    p.setPen(QPen(color, 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // save and restore keep the filled dot from leaving the pen off and the brush on for the
    // strokes that follow it in the same glyph.
    const auto dot = [&p, &color](qreal x, qreal y, qreal r) {
        p.save();
        p.setPen(Qt::NoPen);
        p.setBrush(color);
        p.drawEllipse(QPointF(x, y), r, r);
        p.restore();
    };
    switch (glyph) {
        case Glyph::badge:
            p.drawRoundedRect(QRectF(3, 5, 18, 14), 2, 2);
            p.drawEllipse(QPointF(9, 10.5), 2, 2);
            p.drawLine(QPointF(6.5, 15.5), QPointF(11.5, 15.5));
            p.drawLine(QPointF(14, 10), QPointF(18, 10));
            p.drawLine(QPointF(14, 14), QPointF(18, 14));
            break;
        case Glyph::lock:
            p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
            p.drawPath(polyline({{8, 11}, {8, 8}}));
            // drawArc takes sixteenths of a degree, so 0 to 180*16 is the top half of a circle of
            // radius 4 centred at (12, 8). This joins the shackle's legs at x 8 and x 16.
            p.drawArc(QRectF(8, 4, 8, 8), 0, 180 * 16);
            p.drawLine(QPointF(16, 8), QPointF(16, 11));
            dot(12, 16, 1.3);
            break;
        case Glyph::eye:
        case Glyph::eyeOff: {
            QPainterPath eye;
            eye.moveTo(2, 12);
            // The quadratic control points at y 2.5 and 21.5 put the curves' peaks halfway towards
            // them, at y 7.25 and 16.75. This gives an almond shape 9.5 units tall.
            eye.quadTo(12, 2.5, 22, 12);
            eye.quadTo(12, 21.5, 2, 12);
            p.drawPath(eye);
            p.drawEllipse(QPointF(12, 12), 3, 3);
            if (glyph == Glyph::eyeOff) {
                // The diagonal slash is the only thing that sets eyeOff apart from eye.
                p.drawLine(QPointF(4, 4), QPointF(20, 20));
            }
            break;
        }
        case Glyph::login:
            // login draws the door bracket open to the left on the right side, with the arrow
            // pointing into it. logout mirrors the bracket to the left side and sends the arrow
            // out to the right.
            p.drawPath(polyline({{13, 4}, {19, 4}, {19, 20}, {13, 20}}));
            p.drawLine(QPointF(3, 12), QPointF(14, 12));
            p.drawPath(polyline({{10, 8}, {14, 12}, {10, 16}}));
            break;
        case Glyph::logout:
            p.drawPath(polyline({{11, 4}, {5, 4}, {5, 20}, {11, 20}}));
            p.drawLine(QPointF(9, 12), QPointF(21, 12));
            p.drawPath(polyline({{17, 8}, {21, 12}, {17, 16}}));
            break;
        case Glyph::server:
            p.drawRoundedRect(QRectF(3, 4, 18, 6), 1.5, 1.5);
            p.drawRoundedRect(QRectF(3, 14, 18, 6), 1.5, 1.5);
            dot(7, 7, 1.2);
            dot(7, 17, 1.2);
            break;
        case Glyph::terminal:
            p.drawRoundedRect(QRectF(5, 2, 14, 20), 2.5, 2.5);
            p.drawRect(QRectF(8, 5, 8, 5));
            // The keypad is a 3 by 3 grid of dots in columns at x 8.5, 12 and 15.5 and rows at y
            // 13.5, 16.3 and 19.1, below the screen rectangle.
            for (int row = 0; row < 3; ++row) {
                for (int col = 0; col < 3; ++col) {
                    dot(8.5 + col * 3.5, 13.5 + row * 2.8, 1);
                }
            }
            break;
        case Glyph::cloudDone:
            p.drawPath(cloud());
            p.drawPath(polyline({{8.5, 13.5}, {11, 16}, {15.5, 11.5}}));
            break;
        case Glyph::cloudUpload:
            p.drawPath(cloud());
            p.drawLine(QPointF(12, 16.5), QPointF(12, 10.5));
            p.drawPath(polyline({{9.5, 13}, {12, 10.5}, {14.5, 13}}));
            break;
        case Glyph::menu:
            for (const qreal y : {6.0, 12.0, 18.0}) {
                p.drawLine(QPointF(3, y), QPointF(21, y));
            }
            break;
        case Glyph::menuOpen:
            p.drawLine(QPointF(3, 6), QPointF(16, 6));
            p.drawLine(QPointF(3, 12), QPointF(13, 12));
            p.drawLine(QPointF(3, 18), QPointF(16, 18));
            // The right edge is kept free for this left-pointing chevron, so the three lines above
            // are shorter than in menu.
            p.drawPath(polyline({{21, 9}, {18, 12}, {21, 15}}));
            break;
        case Glyph::moreVert:
            dot(12, 5, 2);
            dot(12, 12, 2);
            dot(12, 19, 2);
            break;
        case Glyph::hourglass:
            p.drawLine(QPointF(5, 2.5), QPointF(19, 2.5));
            p.drawLine(QPointF(5, 21.5), QPointF(19, 21.5));
            // Two mirrored polylines form the hourglass, pinching together at (12, 12) between the
            // top and bottom bars.
            p.drawPath(polyline({{7, 2.5}, {7, 6.5}, {12, 12}, {7, 17.5}, {7, 21.5}}));
            p.drawPath(polyline({{17, 2.5}, {17, 6.5}, {12, 12}, {17, 17.5}, {17, 21.5}}));
            break;
        case Glyph::sync:
            // These are two clockwise 150 degree arcs, one covering 50 to 200 degrees and the
            // other 230 to 380. They leave gaps of 30 degrees where the arrow heads chase each
            // other round.
            arrowArc(p, 200, -150);
            arrowArc(p, 20, -150);
            break;
        case Glyph::settings: {
            p.drawEllipse(QPointF(12, 12), 3, 3);
            p.drawEllipse(QPointF(12, 12), 7, 7);
            // Draws eight spokes, one every 45 degrees, from the outer ring at radius 7 out to
            // 9.5. With the pen's half width the spoke ends stay within 22.5 of the grid.
            for (int i = 0; i < 8; ++i) {
                const qreal a = i * M_PI / 4;
                p.drawLine(QPointF(12 + 7 * std::cos(a), 12 + 7 * std::sin(a)),
                           QPointF(12 + 9.5 * std::cos(a), 12 + 9.5 * std::sin(a)));
            }
            break;
        }
        case Glyph::receipt:
            // Below y 19.5 the path zigzags between 19.5 and 21 to form the torn edge of the
            // receipt, then ends back at the starting corner.
            p.drawPath(polyline({{5, 21}, {5, 3}, {19, 3}, {19, 21}, {16.7, 19.5}, {14.3, 21},
                                 {12, 19.5}, {9.7, 21}, {7.3, 19.5}, {5, 21}}));
            p.drawLine(QPointF(8.5, 8), QPointF(15.5, 8));
            p.drawLine(QPointF(8.5, 12), QPointF(15.5, 12));
            p.drawLine(QPointF(8.5, 16), QPointF(12.5, 16));
            break;
        case Glyph::people:
            p.drawEllipse(QPointF(9, 8), 3.2, 3.2);
            // Each body is the top half of a circle whose upper edge meets the head. The second,
            // smaller person stands to the right and a little lower.
            p.drawArc(QRectF(3, 14, 12, 12), 0, 180 * 16);
            p.drawEllipse(QPointF(16.5, 9), 2.5, 2.5);
            p.drawArc(QRectF(14, 15, 8, 8), 0, 180 * 16);
            break;
        case Glyph::backspace:
            p.drawPath(polyline({{8, 5}, {21, 5}, {21, 19}, {8, 19}, {2, 12}, {8, 5}}));
            p.drawLine(QPointF(12, 9.5), QPointF(17, 14.5));
            p.drawLine(QPointF(17, 9.5), QPointF(12, 14.5));
            break;
        case Glyph::check:
            p.drawPath(polyline({{5, 12.5}, {10, 17.5}, {19.5, 7}}));
            break;
        case Glyph::keyboard:
        case Glyph::keyboardHide: {
            // The hiding keyboard sits higher, to leave room for its arrow.
            const qreal top = glyph == Glyph::keyboard ? 6 : 3;
            p.drawRoundedRect(QRectF(2.5, top, 19, 12), 2, 2);
            // Draws four columns of keys in two rows, with a space bar line below them. Every y is
            // measured from top, so both keyboard glyphs share this code.
            for (const qreal x : {6.5, 10.0, 13.5, 17.5}) {
                dot(x, top + 3.5, 0.9);
                dot(x, top + 6.5, 0.9);
            }
            p.drawLine(QPointF(8.5, top + 9.5), QPointF(15.5, top + 9.5));
            if (glyph == Glyph::keyboardHide) {
                p.drawPath(polyline({{9, 18.5}, {12, 21}, {15, 18.5}}));
            }
            break;
        }
        case Glyph::viewList:
            for (const qreal y : {6.0, 12.0, 18.0}) {
                dot(4.5, y, 1.4);
                p.drawLine(QPointF(9, y), QPointF(20.5, y));
            }
            break;
        case Glyph::viewGrid:
            for (const qreal y : {4.0, 13.0}) {
                for (const qreal x : {4.0, 13.0}) {
                    p.drawRoundedRect(QRectF(x, y, 7, 7), 1.2, 1.2);
                }
            }
            break;
        case Glyph::star: {
            QPainterPath star;
            // Builds ten vertices, 36 degrees apart starting straight up, that alternate between
            // an outer radius of 9.5 and an inner radius of 4. With the centre at y 12.8, the
            // points reach from y 3.3 down to about 20.5, which centres the star's height on the
            // grid.
            for (int i = 0; i < 10; ++i) {
                const qreal radius = i % 2 == 0 ? 9.5 : 4;
                const qreal angle = -M_PI / 2 + i * M_PI / 5;
                const QPointF point(12 + radius * std::cos(angle), 12.8 + radius * std::sin(angle));
                if (i == 0) {
                    star.moveTo(point);
                } else {
                    star.lineTo(point);
                }
            }
            star.closeSubpath();
            // The star is filled and also stroked with the 2 unit pen, whose round joins soften
            // its points.
            p.setBrush(color);
            p.drawPath(star);
            break;
        }
        case Glyph::cartAdd:
            // Unlike cart, the basket's top edge stops at x 14. This leaves room for the plus at
            // the upper left.
            p.drawPath(polyline({{2, 4}, {5, 4}, {7.5, 15}, {18.5, 15}, {20.5, 8}, {14, 8}}));
            dot(9, 19.5, 1.6);
            dot(17, 19.5, 1.6);
            p.drawLine(QPointF(10.5, 5.5), QPointF(10.5, 11.5));
            p.drawLine(QPointF(7.5, 8.5), QPointF(13.5, 8.5));
            break;
        case Glyph::report:
            p.drawRoundedRect(QRectF(4, 3, 16, 18), 2, 2);
            p.drawLine(QPointF(8.5, 17), QPointF(8.5, 13));
            p.drawLine(QPointF(12, 17), QPointF(12, 8));
            p.drawLine(QPointF(15.5, 17), QPointF(15.5, 11));
            break;
        case Glyph::stopCircle:
            p.drawEllipse(QPointF(12, 12), 9, 9);
            p.drawRoundedRect(QRectF(8.5, 8.5, 7, 7), 1, 1);
            break;
        case Glyph::printer:
            p.drawPath(polyline({{7, 9}, {7, 3}, {17, 3}, {17, 9}}));
            p.drawRoundedRect(QRectF(3, 9, 18, 8), 2, 2);
            p.drawRect(QRectF(7, 14, 10, 7));
            break;
        case Glyph::arrowBack:
            p.drawLine(QPointF(4, 12), QPointF(20, 12));
            p.drawPath(polyline({{10, 6}, {4, 12}, {10, 18}}));
            break;
        case Glyph::banknotes:
            p.drawRoundedRect(QRectF(2.5, 6.5, 19, 11), 2, 2);
            p.drawEllipse(QPointF(12, 12), 2.6, 2.6);
            dot(6, 9.5, 1);
            dot(18, 14.5, 1);
            break;
        case Glyph::lockOpen:
            p.drawRoundedRect(QRectF(5, 11, 14, 10), 2, 2);
            p.drawPath(polyline({{8, 11}, {8, 8}}));
            p.drawArc(QRectF(8, 4, 8, 8), 0, 180 * 16);
            // This is the only difference from lock. The right leg stops at y 8.5 and leaves a gap
            // above the body, which begins at y 11.
            p.drawLine(QPointF(16, 8), QPointF(16, 8.5));
            dot(12, 16, 1.3);
            break;
        case Glyph::calculator:
            p.drawRoundedRect(QRectF(5, 2.5, 14, 19), 2, 2);
            p.drawRoundedRect(QRectF(8, 5.5, 8, 3.5), 0.8, 0.8);
            for (const qreal y : {12.5, 15.5, 18.5}) {
                for (const qreal x : {8.5, 12.0, 15.5}) {
                    dot(x, y, 1.1);
                }
            }
            break;
        case Glyph::download:
            p.drawLine(QPointF(12, 3), QPointF(12, 15));
            p.drawPath(polyline({{7, 10}, {12, 15}, {17, 10}}));
            p.drawPath(polyline({{4, 16}, {4, 20}, {20, 20}, {20, 16}}));
            break;
        case Glyph::moon: {
            QPainterPath disc;
            disc.addEllipse(QPointF(12, 12), 8.5, 8.5);
            QPainterPath bite;
            bite.addEllipse(QPointF(16.5, 8.5), 7, 7);
            // The crescent is the disc minus an offset circle. It is drawn filled with the pen
            // off, so no stroke widens its thin horns.
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawPath(disc.subtracted(bite));
            break;
        }
        case Glyph::apps:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            for (const qreal y : {4.0, 10.5, 17.0}) {
                for (const qreal x : {4.0, 10.5, 17.0}) {
                    p.drawRoundedRect(QRectF(x, y, 3.5, 3.5), 0.8, 0.8);
                }
            }
            break;
        case Glyph::label:
            p.drawPath(polyline({{3, 5}, {15, 5}, {21, 12}, {15, 19}, {3, 19}, {3, 5}}));
            dot(14.5, 12, 1.4);
            break;
        case Glyph::box:
            // Draws the carton's hexagonal outline, the two top edges meeting at its centre, the
            // front vertical edge, and a tape line across the top face.
            p.drawPath(polyline({{4, 8}, {12, 4}, {20, 8}, {20, 17}, {12, 21}, {4, 17}, {4, 8}}));
            p.drawPath(polyline({{4, 8}, {12, 12}, {20, 8}}));
            p.drawLine(QPointF(12, 12), QPointF(12, 21));
            p.drawLine(QPointF(8, 6), QPointF(16, 10));
            break;
        case Glyph::search:
            p.drawEllipse(QPointF(10.5, 10.5), 6, 6);
            p.drawLine(QPointF(15, 15), QPointF(20, 20));
            break;
        case Glyph::creditCard:
            p.drawRoundedRect(QRectF(2.5, 5.5, 19, 13), 2, 2);
            p.drawLine(QPointF(2.5, 9.5), QPointF(21.5, 9.5));
            p.drawLine(QPointF(6, 14.5), QPointF(10, 14.5));
            break;
        case Glyph::smartphone:
            p.drawRoundedRect(QRectF(6.5, 2.5, 11, 19), 2.2, 2.2);
            p.drawLine(QPointF(10.5, 18.5), QPointF(13.5, 18.5));
            break;
        case Glyph::wallet:
            p.drawPath(polyline({{18, 7}, {18, 4.5}, {5, 4.5}}));
            p.drawRoundedRect(QRectF(3, 7, 18, 13), 2, 2);
            p.drawPath(polyline({{21, 11}, {16, 11}, {16, 16}, {21, 16}}));
            dot(17.8, 13.5, 0.9);
            break;
        case Glyph::split: {
            p.drawLine(QPointF(12, 21), QPointF(12, 13));
            // Each branch starts with its own moveTo at (12, 13), so the two curves fork from the
            // stem without being joined to each other.
            QPainterPath fork;
            fork.moveTo(12, 13);
            fork.quadTo(12, 9, 6, 5);
            fork.moveTo(12, 13);
            fork.quadTo(12, 9, 18, 5);
            p.drawPath(fork);
            p.drawPath(polyline({{5.5, 9}, {6, 5}, {10, 4.5}}));
            p.drawPath(polyline({{14, 4.5}, {18, 5}, {18.5, 9}}));
            break;
        }
        case Glyph::person:
            p.drawEllipse(QPointF(12, 8), 3.8, 3.8);
            // The arc's box is 15 wide and 14 tall, so the shoulders are slightly elliptical. Only
            // the upper half is drawn, reaching up to y 14.
            p.drawArc(QRectF(4.5, 14, 15, 14), 0, 180 * 16);
            break;
        case Glyph::personAdd:
            p.drawEllipse(QPointF(10, 8), 3.6, 3.6);
            p.drawArc(QRectF(3, 14, 14, 14), 0, 180 * 16);
            p.drawLine(QPointF(19, 7), QPointF(19, 13));
            p.drawLine(QPointF(16, 10), QPointF(22, 10));
            break;
        case Glyph::chevronRight:
            p.drawPath(polyline({{9.5, 6}, {15.5, 12}, {9.5, 18}}));
            break;
        case Glyph::pause:
            p.setPen(Qt::NoPen);
            p.setBrush(color);
            p.drawRoundedRect(QRectF(6.5, 5, 4, 14), 1, 1);
            p.drawRoundedRect(QRectF(13.5, 5, 4, 14), 1, 1);
            break;
        case Glyph::trash:
            p.drawLine(QPointF(4, 6.5), QPointF(20, 6.5));
            p.drawPath(polyline({{9, 6.5}, {9, 3.5}, {15, 3.5}, {15, 6.5}}));
            p.drawPath(polyline({{6, 6.5}, {7, 20.5}, {17, 20.5}, {18, 6.5}}));
            p.drawLine(QPointF(10, 10.5), QPointF(10, 16.5));
            p.drawLine(QPointF(14, 10.5), QPointF(14, 16.5));
            break;
        case Glyph::minus:
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
            break;
        case Glyph::plus:
            p.drawLine(QPointF(5, 12), QPointF(19, 12));
            p.drawLine(QPointF(12, 5), QPointF(12, 19));
            break;
        case Glyph::cart:
            p.drawPath(polyline({{2, 4}, {5, 4}, {7.5, 15}, {18.5, 15}, {20.5, 7}, {6, 7}}));
            dot(9, 19.5, 1.6);
            dot(17, 19.5, 1.6);
            break;
        case Glyph::keyReturn:
            p.drawPath(polyline({{19, 5}, {19, 14}, {5, 14}}));
            p.drawPath(polyline({{9, 10}, {5, 14}, {9, 18}}));
            break;
        case Glyph::close:
            p.drawLine(QPointF(6, 6), QPointF(18, 18));
            p.drawLine(QPointF(18, 6), QPointF(6, 18));
            break;
        // paintGlyph sends these four glyphs to paintCircleGlyph and never here. They are listed
        // so that the switch names every enumerator and draws nothing for them.
        case Glyph::checkCircle:
        case Glyph::info:
        case Glyph::error:
        case Glyph::addCircle:
            break;
    }
}

}  // namespace

QPixmap paintGlyph(Glyph glyph, const QColor& color, int size, qreal devicePixelRatio) {
    // The pixmap holds size times the ratio in physical pixels. Because its device pixel ratio is
    // set, painting still uses logical units: size 24 at 2.0 gives 48 by 48 pixels drawn with
    // coordinates up to 24.
    QPixmap pixmap(QSize(size, size) * devicePixelRatio);
    pixmap.setDevicePixelRatio(devicePixelRatio);
    // Filling with transparent is what lets the Clear cutouts and the space around each glyph show
    // what lies beneath.
    pixmap.fill(Qt::transparent);

    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    // These four glyphs skip the grid scaling because paintCircleGlyph measures everything from
    // size itself.
    if (glyph == Glyph::checkCircle || glyph == Glyph::info || glyph == Glyph::error ||
        glyph == Glyph::addCircle) {
        paintCircleGlyph(p, glyph, color, size);
        return pixmap;
    }
    // Maps the 24 grid onto the requested size. At size 16 the factor is about 0.67, so the 2 unit
    // pen becomes about 1.33 logical pixels wide.
    p.scale(size / 24.0, size / 24.0);
    paintOutline(p, glyph, color);
    return pixmap;
}

QIcon glyphIcon(Glyph glyph, const QColor& color, int size) {
    QIcon icon;
    // Both pixmaps have the same logical size; the second has twice the physical pixels for high
    // density screens.
    icon.addPixmap(paintGlyph(glyph, color, size, 1.0));
    icon.addPixmap(paintGlyph(glyph, color, size, 2.0));
    return icon;
}

}  // namespace savdix
