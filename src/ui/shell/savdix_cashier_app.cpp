#include "ui/shell/savdix_cashier_app.h"

#include "core/auth/auth_providers.h"
#include "core/i18n/i18n_providers.h"
#include "core/theme/theme_providers.h"
#include "core/providers/app_providers.h"
#include "savdix/build_config.h"
#include "ui/auth/login_screen.h"
#include "ui/auth/pin_lock_screen.h"
#include "ui/kit/app_theme.h"
#include "ui/kit/brand_images.h"
#include "ui/kit/retranslatable.h"
#include "ui/shell/home_scaffold.h"

#include <QApplication>

namespace savdix {

SavdixCashierApp::SavdixCashierApp(ProviderContainer& container, QWidget* parent)
    : QMainWindow(parent), container_(container) {
    setObjectName(QStringLiteral("SavdixCashierApp"));
    setWindowTitle(QString::fromUtf8(build::vendorSite) + QStringLiteral(" Cashier"));
    setWindowIcon(brandWindowIcon());
    resize(1280, 800);
    container_.listen(authProvider, this, [this] { rebuild(); });
    container_.listen(lockProvider, this, [this] { rebuild(); });
    // The palette is already that of the starting theme; the controllers are built by the
    // first screen that asks for them, so nothing touches the store here.
    container_.listen(themeProvider, this, [] { applyTheme(); });
    container_.listen(localeProvider, this, [this] { retranslate(); });
    applyTheme();
    rebuild();
}

void SavdixCashierApp::applyTheme() {
    if (auto* app = qobject_cast<QApplication*>(QCoreApplication::instance())) {
        AppTheme::apply(*app);
    }
}

void SavdixCashierApp::retranslate() {
    // The screens stay, with whatever they hold; each fetches its texts again. Sheets and
    // dialogs are windows of their own.
    for (QWidget* window : QApplication::topLevelWidgets()) {
        retranslateTree(window);
    }
}

void SavdixCashierApp::rebuild() {
    const AuthStatus status = container_.read(authProvider)->state().status;
    const bool locked = container_.read(lockProvider)->state();
    const ScreenKind wanted = screenFor(status, locked);
    if (screen_ && wanted == kind_) {
        return;
    }
    kind_ = wanted;
    QWidget* next = createScreen(wanted);
    // takeCentralWidget hands the old screen back to us; it goes once the new one is shown.
    // Until then it stays a hidden child of the window, so that it never becomes a window of
    // its own and goes with this one at the latest.
    QWidget* previous = centralWidget() ? takeCentralWidget() : nullptr;
    setCentralWidget(next);
    screen_ = next;
    if (previous) {
        previous->setParent(this);
        previous->hide();
        previous->deleteLater();
    }
    Q_EMIT screenChanged(wanted);
}

QWidget* SavdixCashierApp::createScreen(ScreenKind kind) {
    switch (kind) {
        case ScreenKind::home:
            return new HomeScaffold(container_);
        case ScreenKind::pinLock:
            return new PinLockScreen(container_);
        case ScreenKind::login:
            break;
    }
    return new LoginScreen(container_);
}

}  // namespace savdix
