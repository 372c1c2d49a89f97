#pragma once

#include "ui/shell/screen_kind.h"

#include <QMainWindow>
#include <QPointer>

namespace savdix {

class ProviderContainer;

// The application root: one window whose content is the login screen, the home frame or the
// PIN lock, chosen from the sign-in status and the lock flag. A change that keeps the same kind
// of screen keeps the screen itself, with whatever it holds.
class SavdixCashierApp : public QMainWindow {
    Q_OBJECT
public:
    explicit SavdixCashierApp(ProviderContainer& container, QWidget* parent = nullptr);

    ScreenKind screenKind() const { return kind_; }
    QWidget* screen() const { return screen_; }

Q_SIGNALS:
    void screenChanged(savdix::ScreenKind kind);

private:
    void rebuild();
    // Theme: the whole application takes the new palette at once.
    static void applyTheme();
    // Language: every open widget that shows translated texts fetches them again.
    static void retranslate();
    QWidget* createScreen(ScreenKind kind);

    ProviderContainer& container_;
    ScreenKind kind_ = ScreenKind::login;
    QPointer<QWidget> screen_;
};

}  // namespace savdix
