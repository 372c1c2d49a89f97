/*
 * Draws a 270 degree arc in a fixed-size square and ignores the mouse, so clicks reach whatever
 * lies beneath it. Each 16 ms tick turns the arc 6 degrees, about one turn per 960 ms. The timer
 * runs only between show and hide events.
 */
#include "ui/kit/progress_spinner.h"

#include <QPainter>
#include <QTimer>

namespace savdix {

ProgressSpinner::ProgressSpinner(int size, qreal stroke, QWidget* parent)
    : QWidget(parent), stroke_(stroke) {
    setFixedSize(size, size);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    timer_ = new QTimer(this);
    timer_->setInterval(16);
    connect(timer_, &QTimer::timeout, this, [this] {
        angle_ = (angle_ + 6) % 360;
        update();
    });
}

void ProgressSpinner::setColor(const QColor& color) {
    color_ = color;
    update();
}

void ProgressSpinner::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(color_, stroke_, Qt::SolidLine, Qt::RoundCap));
    const qreal inset = stroke_ / 2;
    // Qt measures arc angles in sixteenths of a degree, counter-clockwise, so negating the angle
    // turns the arc clockwise. The half-stroke inset keeps the pen inside the widget.
    p.drawArc(QRectF(rect()).adjusted(inset, inset, -inset, -inset), -angle_ * 16, 270 * 16);
}

void ProgressSpinner::showEvent(QShowEvent* event) {
    timer_->start();
    QWidget::showEvent(event);
}

void ProgressSpinner::hideEvent(QHideEvent* event) {
    timer_->stop();
    QWidget::hideEvent(event);
}

}  // namespace savdix
