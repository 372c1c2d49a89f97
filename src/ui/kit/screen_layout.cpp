/*
 * Builds the common screen frame and defers a screen's opening work. addCentredColumn stacks a
 * margin-free layout, a frameless transparent scroll area and a resizable page that centres a
 * fixed-width column inside 24 px margins. afterFirstFrame creates a FirstFrame, owned by the
 * screen, that waits for the screen's first Show event, then queues the step on the event loop and
 * deletes itself.
 */
#include "ui/kit/screen_layout.h"

#include <QEvent>
#include <QFrame>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

namespace savdix {

QWidget* addCentredColumn(QWidget* screen, int width) {
    auto* outer = new QVBoxLayout(screen);
    outer->setContentsMargins(0, 0, 0, 0);
    auto* scroll = new QScrollArea(screen);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setFocusPolicy(Qt::NoFocus);
    scroll->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    outer->addWidget(scroll);
    auto* page = new QWidget(scroll);
    scroll->setWidget(page);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(24, 24, 24, 24);
    auto* column = new QWidget(page);
    column->setFixedWidth(width);
    column->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Maximum);
    pageLayout->addWidget(column, 0, Qt::AlignCenter);
    return column;
}

namespace {
class FirstFrame : public QObject {
public:
    FirstFrame(QWidget* screen, std::function<void()> step) : QObject(screen), step_(std::move(step)) {
        screen->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show) {
            watched->removeEventFilter(this);
            auto* screen = static_cast<QWidget*>(watched);
            // A zero-delay timer with the screen as context: the step is moved out so the filter
            // can be deleted at once, and the call is dropped if the screen is destroyed first.
            QTimer::singleShot(0, screen, [screen, step = std::move(step_)] {
                if (screen->isVisible()) {
                    step();
                }
            });
            deleteLater();
        }
        return false;
    }

private:
    std::function<void()> step_;
};
}  // namespace

void afterFirstFrame(QWidget* screen, std::function<void()> step) { new FirstFrame(screen, std::move(step)); }

}  // namespace savdix
