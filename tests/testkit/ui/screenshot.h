#pragma once
// Pictures of screens for people to look at: renders a widget, or the whole window it is in,
// to build/screens/<theme>-<lang>/<name>.png in the theme and language asked for.
//
//   for (const testkit::Look& look : testkit::standardLooks()) {
//       testkit::applyLook(look);           // palette, style sheet, language, texts again
//       root.resize(1024, 768);
//       testkit::saveScreenshot(&root, look, "login-1024x768");
//   }
//
// Sheets and dialogs open in their window, so a picture of the window shows them too; running
// animations are taken to their end first.

#include <QSize>
#include <QString>

#include <vector>

class QWidget;

namespace savdix::testkit {

struct Look {
    QString theme;     // an AppThemeDef id: "emerald", "dark_blue"...
    QString language;  // a LangDef code: "uz", "ru"...
};

// Light and dark, Uzbek Latin and Russian: the looks every screen is judged in.
const std::vector<Look>& standardLooks();
// The till screens a screen must fit: 1024×768 and 1920×1080.
const std::vector<QSize>& standardSizes();
// "1024x768"
QString sizeName(const QSize& size);
// Resizes the window and lets its layouts follow.
void resizeForShot(QWidget* window, const QSize& size);

// Puts the theme's palette and style sheet on the whole application, makes the language
// current and has every open window fetch its texts again.
void applyLook(const Look& look);
// Back to "emerald" and "uz", the look a test starts in.
void resetLook();

// Runs `shoot(look, sizeName)` in every standard look at every standard size, with `window`
// resized to each size first.
template <typename Shoot>
void inEveryLook(QWidget* window, Shoot shoot);

enum class Shot { widget, window };

// Applies the look, lets pending layouts and animations finish, renders and writes the PNG.
// Returns the file's path (empty when it could not be written).
QString saveScreenshot(QWidget* widget, const Look& look, const QString& name,
                       Shot shot = Shot::widget);

// The same in the look that is current, to `<folder>/<name>.png`.
QString saveScreenshotIn(const QString& folder, QWidget* widget, const QString& name,
                         Shot shot = Shot::widget);

// The folder the pictures go to: <build>/screens.
QString screenshotRoot();

template <typename Shoot>
void inEveryLook(QWidget* window, Shoot shoot) {
    for (const Look& look : standardLooks()) {
        applyLook(look);
        for (const QSize& size : standardSizes()) {
            resizeForShot(window, size);
            shoot(look, sizeName(size));
        }
    }
}

}  // namespace savdix::testkit
