#include "ui/kit/first_paint.h"

#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <cstdio>

namespace savdix {

namespace {

// Watches every paint event of the application until one counts. A frame is painted inside one
// update request; a zero timer started during it fires once that request (and the flush of the
// frame to the window system) is over.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(std::function<bool(QWidget*)> counts, std::function<void()> done)
        : QObject(QCoreApplication::instance()), counts_(std::move(counts)), done_(std::move(done)) {
        QCoreApplication::instance()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Paint && !seen_ && watched->isWidgetType() &&
            counts_(static_cast<QWidget*>(watched))) {
            seen_ = true;
            QCoreApplication::instance()->removeEventFilter(this);
            QTimer::singleShot(0, this, [this] {
                done_();
                deleteLater();
            });
        }
        return false;
    }

private:
    std::function<bool(QWidget*)> counts_;
    std::function<void()> done_;
    bool seen_ = false;
};

}  // namespace

void afterFirstPaint(std::function<bool(QWidget*)> counts, std::function<void()> done) {
    new FirstPaintWatch(std::move(counts), std::move(done));
}

void reportFirstFrameIfAsked(QWidget* window, QElapsedTimer since) {
    if (!qEnvironmentVariableIsSet("SAVDIX_REPORT_FIRST_FRAME")) {
        return;
    }
    QPointer<QWidget> watched(window);
    afterFirstPaint([watched](QWidget* painted) { return watched && painted->window() == watched; },
                    [since] {
                        const double ms = static_cast<double>(since.nsecsElapsed()) / 1e6;
                        std::fprintf(stderr, "savdix-first-frame %.1f\n", ms);
                        std::fflush(stderr);
                    });
}

}  // namespace savdix
