/*
 * Renders widgets to PNG files for people to inspect, in a chosen theme and language. A look is
 * applied to the whole application, then saveScreenshot picks a folder named after the look and
 * hands off to saveScreenshotIn. That function shows the window if it is hidden, flushes pending
 * events and fast-forwards running animations, creates the folder and grabs the target. The look
 * and size lists are function-local statics, built on the first call and then shared.
 */
#include "testkit/ui/screenshot.h"

#include "core/i18n/current_language.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme_def.h"
#include "ui/kit/app_theme.h"
#include "ui/kit/retranslatable.h"

#include <QAbstractAnimation>
#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QWidget>

namespace savdix::testkit {

const std::vector<Look>& standardLooks() {
    // Built on the first call and returned by reference. Order is theme first: each theme appears
    // in both languages before the next theme.
    static const std::vector<Look> looks{
        {QStringLiteral("emerald"), QStringLiteral("uz")},
        {QStringLiteral("emerald"), QStringLiteral("ru")},
        {QStringLiteral("dark_blue"), QStringLiteral("uz")},
        {QStringLiteral("dark_blue"), QStringLiteral("ru")},
    };
    return looks;
}

const std::vector<QSize>& standardSizes() {
    static const std::vector<QSize> sizes{{1024, 768}, {1920, 1080}};
    return sizes;
}

QString sizeName(const QSize& size) {
    return QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
}

void resizeForShot(QWidget* window, const QSize& size) {
    window->resize(size);
    // Handling one round of events can post more, such as layouts after the resize, so posting and
    // processing run a fixed three times.
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// SAVDIX_SCREENS_DIR is a build-time macro turned into the string literal.
QString screenshotRoot() { return QStringLiteral(SAVDIX_SCREENS_DIR); }

void applyLook(const Look& look) {
    AppColors::apply(themeById(look.theme));
    // The cast is null under a core-only application; then only the colours and the language
    // change.
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        AppTheme::apply(*app);
    }
    setCurrentLanguage(look.language);
    for (QWidget* window : QApplication::topLevelWidgets()) {
        retranslateTree(window);
    }
}

void resetLook() { applyLook({QStringLiteral("emerald"), QStringLiteral("uz")}); }

namespace {
void settle(QWidget* window) {
    for (int round = 0; round < 3; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
        // Sheets slide in and snacks fade: take every running animation to its end.
        for (QAbstractAnimation* animation : window->findChildren<QAbstractAnimation*>()) {
            // Only single-pass animations with a length are jumped to their end. A looping or
            // zero-length animation is left as it is.
            if (animation->state() == QAbstractAnimation::Running && animation->duration() > 0 &&
                animation->loopCount() == 1) {
                animation->setCurrentTime(animation->duration());
            }
        }
    }
}
}  // namespace

QString saveScreenshot(QWidget* widget, const Look& look, const QString& name, Shot shot) {
    applyLook(look);
    const QString folder = QDir(screenshotRoot()).filePath(look.theme + QLatin1Char('-') + look.language);
    return saveScreenshotIn(folder, widget, name, shot);
}

QString saveScreenshotIn(const QString& folder, QWidget* widget, const QString& name, Shot shot) {
    QWidget* target = shot == Shot::window ? widget->window() : widget;
    if (!target->window()->isVisible()) {
        target->window()->show();
    }
    settle(target->window());
    // mkpath also succeeds when the folder already exists. An empty result means nothing was
    // written.
    if (!QDir().mkpath(folder)) {
        return {};
    }
    const QString path = QDir(folder).filePath(name + QStringLiteral(".png"));
    return target->grab().save(path, "PNG") ? path : QString();
}

}  // namespace savdix::testkit
