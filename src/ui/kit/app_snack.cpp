/*
 * Shows a short coloured message centred over the bottom of a window. showAppSnack picks the
 * window, deletes every snack that is already a direct child of it, and constructs the new one.
 * The constructor builds a centred icon-and-text row, adds a drop shadow, watches the window so
 * that place() runs again on each resize, and plans its own erasure and deletion after lifetimeMs.
 * eraseFromWindow has to run before a snack goes away, because its shadow reaches past its own
 * geometry.
 */
#include "ui/kit/app_snack.h"

#include "core/theme/app_colors.h"
#include "ui/kit/qt_colors.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>

namespace savdix {

namespace {
constexpr int bottomMargin = 16;
constexpr int radius = 14;
constexpr int shadowBlur = 18;
constexpr int shadowOffsetY = 4;
}  // namespace

// A 400-wide window gives 368; windows narrower than 32 give a negative width, which place()
// clamps to 0.
int AppSnack::widthFor(int windowWidth) { return windowWidth >= 520 ? 460 : windowWidth - 32; }

AppSnack::AppSnack(QWidget* window, const QString& message, Argb color, Glyph icon)
    : QFrame(window), color_(color) {
    setObjectName(QStringLiteral("appSnack"));
    // Clicks go through the message to the widgets under it.
    setAttribute(Qt::WA_TransparentForMouseEvents);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 14, 16, 14);
    layout->setSpacing(10);
    // The stretches here and after the text centre the icon and label inside the frame.
    layout->addStretch();
    auto* iconLabel = new QLabel(this);
    iconLabel->setObjectName(QStringLiteral("appSnackIcon"));
    iconLabel->setPixmap(paintGlyph(icon, Qt::white, 20, devicePixelRatioF()));
    iconLabel->setFixedSize(20, 20);
    layout->addWidget(iconLabel, 0, Qt::AlignVCenter);
    text_ = new QLabel(message, this);
    text_->setObjectName(QStringLiteral("appSnackText"));
    text_->setWordWrap(true);
    text_->setAlignment(Qt::AlignCenter);
    text_->setStyleSheet(QStringLiteral("color: white; font-size: 14px; font-weight: 600; background: transparent;"));
    layout->addWidget(text_);
    layout->addStretch();

    // Elevation 6: a soft shadow below the message.
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(shadowBlur);
    shadow->setOffset(0, shadowOffsetY);
    shadow->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(shadow);

    window->installEventFilter(this);
    place();
    show();
    raise();
    // With this as the context object, the callback is dropped if the snack is deleted first, as
    // showAppSnack does.
    QTimer::singleShot(lifetimeMs, this, [this] {
        eraseFromWindow();
        deleteLater();
    });
}

void AppSnack::eraseFromWindow() {
    // The shadow lies outside the frame; hiding repaints only the frame's own rectangle, and
    // on a real screen the shadow's rim would stay behind over whatever lies below.
    const int reach = shadowBlur + shadowOffsetY;
    if (QWidget* window = parentWidget()) {
        // reach is 18 + 4 = 22, so the repaint covers 22 pixels beyond each edge.
        window->update(geometry().marginsAdded(QMargins(reach, reach, reach, reach)));
    }
    hide();
}

QString AppSnack::message() const { return text_->text(); }

void AppSnack::place() {
    const QWidget* window = parentWidget();
    const int width = std::max(0, widthFor(window->width()));
    setFixedWidth(width);
    // The wrapped label makes the height depend on the width, so the height is asked for at the
    // fixed width.
    const int height = layout()->hasHeightForWidth() ? layout()->totalHeightForWidth(width)
                                                      : sizeHint().height();
    setFixedHeight(height);
    // A window 800 by 600 gives width 460, x = 170, y = 600 − height − 16.
    move((window->width() - width) / 2, window->height() - height - bottomMargin);
}

bool AppSnack::eventFilter(QObject* watched, QEvent* event) {
    if (watched == parentWidget() && event->type() == QEvent::Resize) {
        place();
    }
    // The event is passed on, not consumed, so the window still handles its own resize.
    return QFrame::eventFilter(watched, event);
}

void AppSnack::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(qColor(color_));
    p.drawRoundedRect(rect(), radius, radius);
}

AppSnack* showAppSnack(QWidget* context, const QString& message, std::optional<Argb> color,
                       Glyph icon) {
    // A null context falls back to the active window.
    QWidget* window = context ? context->window() : QApplication::activeWindow();
    if (!window) {
        return nullptr;
    }
    // One message at a time: the one shown goes at once, without waiting for its timer.
    const auto shown = window->findChildren<AppSnack*>(QString(), Qt::FindDirectChildrenOnly);
    for (AppSnack* old : shown) {
        old->eraseFromWindow();
        // The old snack is deleted at once, not later, so it is gone before the new one is placed.
        delete old;
    }
    // Without a colour, the theme's success colour is used.
    return new AppSnack(window, message, color.value_or(AppColors::current().success), icon);
}

}  // namespace savdix
