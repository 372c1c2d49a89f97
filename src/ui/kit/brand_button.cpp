/*
 * Paints the large primary action button and keeps its state consistent. setAction and setLoading
 * both go through refresh(), which keeps the enabled flag, the shadow and the spinner timer in
 * line with isActive(). A click runs the action only while the button is active. paintEvent draws
 * the gradient face, the hover and press tint and the focus ring. It then draws either the
 * spinning arc or the centred icon and the label, which is elided when it does not fit.
 * changeEvent re-tints the shadow when the palette changes.
 */
#include "ui/kit/brand_button.h"

#include "core/theme/app_colors.h"
#include "ui/kit/qt_colors.h"

#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>

namespace savdix {

namespace {
constexpr int radius = 16;
constexpr int glyphSize = 22;
constexpr int gap = 10;
constexpr int spinnerSize = 22;
constexpr qreal spinnerStroke = 2.4;

// Both sizeHint and paintEvent measure with this font, so the requested width matches the drawn
// text.
QFont labelFont(QFont base) {
    base.setPixelSize(17);
    base.setBold(true);
    return base;
}

// The icon in white whatever colours it was drawn with.
QPixmap whiteIcon(const QIcon& icon, qreal dpr) {
    QPixmap pixmap = icon.pixmap(QSize(glyphSize, glyphSize), dpr);
    QPainter p(&pixmap);
    // SourceIn keeps the icon's alpha and replaces every colour with white.
    p.setCompositionMode(QPainter::CompositionMode_SourceIn);
    p.fillRect(pixmap.rect(), Qt::white);
    return pixmap;
}
}  // namespace

BrandButton::BrandButton(const QString& label, QWidget* parent) : QAbstractButton(parent) {
    setText(label);
    setFixedHeight(buttonHeight);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    spinner_ = new QTimer(this);
    // 6 degrees every 16 ms turns the arc once in 60 ticks, about a second.
    spinner_->setInterval(16);
    connect(spinner_, &QTimer::timeout, this, [this] {
        spinnerAngle_ = (spinnerAngle_ + 6) % 360;
        update();
    });

    // The shadow is drawn outside the button, into whatever lies around it.
    shadow_ = new QGraphicsDropShadowEffect(this);
    shadow_->setBlurRadius(16);
    shadow_->setOffset(0, 6);
    setGraphicsEffect(shadow_);

    connect(this, &QAbstractButton::clicked, this, [this] {
        // Calling an empty std::function throws std::bad_function_call; isActive also checks that
        // action_ is set.
        if (isActive()) {
            action_();
        }
    });
    refresh();
}

void BrandButton::setAction(std::function<void()> action) {
    action_ = std::move(action);
    refresh();
}

void BrandButton::setLoading(bool loading) {
    loading_ = loading;
    refresh();
}

void BrandButton::refresh() {
    // A disabled widget gets no clicks and no key presses from Qt at all.
    setEnabled(isActive());
    QColor shadow = qColor(AppColors::current().brand);
    shadow.setAlphaF(0.3f);
    shadow_->setColor(shadow);
    shadow_->setEnabled(isActive());
    // Starting a running QTimer restarts it, so repeated setLoading(true) leaves the timer running
    // as it is.
    if (loading_ && !spinner_->isActive()) {
        spinner_->start();
    } else if (!loading_) {
        spinner_->stop();
    }
    update();
}

void BrandButton::changeEvent(QEvent* event) {
    // A theme change replaces the application palette: pick up the new shadow colour.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        // This repeats the shadow colour set in refresh(), but not the enabled state.
        QColor shadow = qColor(AppColors::current().brand);
        shadow.setAlphaF(0.3f);
        shadow_->setColor(shadow);
    }
    QAbstractButton::changeEvent(event);
}

QSize BrandButton::sizeHint() const {
    const QFontMetrics metrics(labelFont(font()));
    const int iconPart = icon().isNull() ? 0 : glyphSize + gap;
    // A label 100 wide with an icon asks for 100 + 32 + 48 = 180.
    return {metrics.horizontalAdvance(text()) + iconPart + 48, buttonHeight};
}

QSize BrandButton::minimumSizeHint() const { return {spinnerSize + 32, buttonHeight}; }

void BrandButton::paintEvent(QPaintEvent*) {
    const AppColors& colors = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    if (!isActive()) {
        // The opacity applies to everything painted after it, including the label and the spinner.
        p.setOpacity(0.5);
    }

    const QRectF area = QRectF(rect());
    QPainterPath shape;
    shape.addRoundedRect(area, radius, radius);
    QLinearGradient gradient(area.topLeft(), area.bottomRight());
    gradient.setColorAt(0, qColor(colors.brand));
    gradient.setColorAt(1, qColor(colors.brandDark));
    p.fillPath(shape, gradient);

    // Pressed and hovered states lighten the face inside the rounded shape.
    if (isActive() && (isDown() || underMouse())) {
        // The white overlay has alpha 40 while pressed and 18 while hovered.
        p.fillPath(shape, QColor(255, 255, 255, isDown() ? 40 : 18));
    }
    if (hasFocus() && isActive()) {
        p.setPen(QPen(QColor(255, 255, 255, 150), 2));
        // The ring is inset by 3 and its radius shrinks by 3, so it follows the outer corners.
        p.drawRoundedRect(area.adjusted(3, 3, -3, -3), radius - 3, radius - 3);
    }

    if (loading_) {
        const QRectF ring(area.center().x() - spinnerSize / 2.0, area.center().y() - spinnerSize / 2.0,
                          spinnerSize, spinnerSize);
        p.setPen(QPen(Qt::white, spinnerStroke, Qt::SolidLine, Qt::RoundCap));
        const qreal inset = spinnerStroke / 2;
        // Qt arc angles are in sixteenths of a degree. A negative start angle that grows turns the
        // 270° arc clockwise. The half-stroke inset keeps the pen inside the 22-pixel square.
        p.drawArc(ring.adjusted(inset, inset, -inset, -inset), -spinnerAngle_ * 16, 270 * 16);
        return;
    }

    const QFont font = labelFont(this->font());
    const QFontMetrics metrics(font);
    const bool hasIcon = !icon().isNull();
    // Elided only when it does not fit: eliding at exactly its own width would cut a label
    // that fits by a rounding of the metrics.
    const int available = width() - 32 - (hasIcon ? glyphSize + gap : 0);
    const int advance = metrics.horizontalAdvance(text());
    const QString shown = advance <= available ? text() : metrics.elidedText(text(), Qt::ElideRight, available);
    const int textWidth = std::min(advance, available);
    const int contentWidth = textWidth + (hasIcon ? glyphSize + gap : 0);
    // Text 100 wide plus the icon gives contentWidth 132, so x = (200 − 132) / 2 = 34 for the icon
    // and 66 for the text.
    int x = (width() - contentWidth) / 2;
    if (hasIcon) {
        p.drawPixmap(QPoint(x, (buttonHeight - glyphSize) / 2), whiteIcon(icon(), devicePixelRatioF()));
        x += glyphSize + gap;
    }
    p.setFont(font);
    p.setPen(Qt::white);
    // TextDontClip stops rounding from clipping the last glyph of a label that just fits
    // textWidth.
    p.drawText(QRect(x, 0, textWidth, buttonHeight), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextDontClip, shown);
}

}  // namespace savdix
