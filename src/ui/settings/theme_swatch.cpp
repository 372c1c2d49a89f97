/*
 * Paints one theme as a fixed-size clickable button that the settings page lays out in a grid. The
 * constructor fixes the size from sizeHint(), so the swatch never stretches. setCurrent() only
 * stores the flag and asks for a repaint. paintEvent() reads the current AppColors on every paint,
 * so the ring, focus outline and name follow whichever theme is active at that moment.
 */
#include "ui/settings/theme_swatch.h"

#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"

#include <QPainter>
#include <QRadialGradient>

namespace savdix {

namespace {
// Margin above the circle that leaves room for the glow, whose radius reaches shadowRoom beyond
// the circle's edge.
constexpr int shadowRoom = 8;
// The name starts 8 px below the circle: 8 + 54 + 8 = 70 px from the top.
constexpr int nameTop = shadowRoom + ThemeSwatch::circle + 8;
constexpr int nameHeight = 34;  // two lines of 12 px text
}  // namespace

ThemeSwatch::ThemeSwatch(AppThemeDef theme, QWidget* parent)
    : QAbstractButton(parent), theme_(std::move(theme)) {
    setObjectName(QStringLiteral("themeSwatch_") + theme_.id);
    setText(theme_.name);
    setToolTip(theme_.name);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // That is 82 × 104 px (70 + 34), whatever the theme's name is.
    setFixedSize(sizeHint());
}

void ThemeSwatch::setCurrent(bool current) {
    current_ = current;
    // The description lets accessibility tools tell the current swatch apart without seeing the
    // ring.
    setAccessibleDescription(current ? QStringLiteral("current") : QString());
    update();
}

QSize ThemeSwatch::sizeHint() const { return {cellWidth, nameTop + nameHeight}; }

void ThemeSwatch::paintEvent(QPaintEvent*) {
    const AppColors& colors = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    const QColor seed = qColor(theme_.seed);
    const QPointF centre(width() / 2.0, shadowRoom + circle / 2.0);
    // A soft shadow of the seed colour, a little below the circle.
    QRadialGradient glow(centre + QPointF(0, 4), circle / 2.0 + shadowRoom);
    QColor glowInner = seed;
    glowInner.setAlphaF(0.35f);
    QColor glowOuter = seed;
    glowOuter.setAlphaF(0.0f);
    // Below the 0.7 stop the gradient keeps the first colour, so the glow is a 35% seed disc
    // fading to clear at its rim.
    glow.setColorAt(0.7, glowInner);
    glow.setColorAt(1.0, glowOuter);
    p.setPen(Qt::NoPen);
    p.setBrush(glow);
    p.drawEllipse(centre + QPointF(0, 4), circle / 2.0 + shadowRoom, circle / 2.0 + shadowRoom);

    p.setBrush(seed);
    // Each ring is drawn inside the circle by half its pen width: a 3 px pen at radius 25.5 covers
    // 24 to 27, so it never grows past the 27 px edge.
    if (current_) {
        p.setPen(QPen(qColor(colors.ink), 3));
        p.drawEllipse(centre, circle / 2.0 - 1.5, circle / 2.0 - 1.5);
    } else {
        QColor faint = qColor(colors.line);
        p.setPen(QPen(faint, 1));
        p.drawEllipse(centre, circle / 2.0 - 0.5, circle / 2.0 - 0.5);
    }
    // The dotted focus ring sits 4 px outside the circle, radius 31, with no fill so the seed
    // colour shows through.
    if (hasFocus()) {
        p.setPen(QPen(qColor(colors.brand), 2, Qt::DotLine));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(centre, circle / 2.0 + 4, circle / 2.0 + 4);
    }

    const int glyph = 24;
    const QPointF glyphAt = centre - QPointF(glyph / 2.0, glyph / 2.0);
    // A dark theme shows the moon even when it is current, so only light themes get the check.
    if (theme_.dark) {
        p.drawPixmap(glyphAt, paintGlyph(Glyph::moon, Qt::white, glyph, devicePixelRatioF()));
    } else if (current_) {
        p.drawPixmap(glyphAt, paintGlyph(Glyph::check, Qt::white, glyph, devicePixelRatioF()));
    }

    QFont nameFont = font();
    nameFont.setPixelSize(12);
    nameFont.setBold(current_);
    p.setFont(nameFont);
    p.setPen(qColor(colors.ink));
    p.drawText(QRect(0, nameTop, width(), nameHeight), Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap,
               theme_.name);
}

}  // namespace savdix
