/*
 * Starts the cashier app: creates the Qt application, installs direct connections, builds the
 * provider container from the default environment, then shows the root window and runs the event
 * loop.
 */
#include "core/net/direct_connections.h"
#include "core/providers/provider_container.h"
#include "platform/default_environment.h"
#include "ui/kit/first_paint.h"
#include "ui/shell/savdix_cashier_app.h"

#include <QApplication>
#include <QElapsedTimer>

int main(int argc, char* argv[]) {
    // Started before QApplication, so the first-frame report also counts application setup.
    QElapsedTimer sinceMain;
    sinceMain.start();
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Savdix"));
    QApplication::setApplicationName(QStringLiteral("SavdixKassa"));

    savdix::installDirectConnections();

    savdix::ProviderContainer container(savdix::defaultEnvironment());
    savdix::SavdixCashierApp root(container);
    savdix::reportFirstFrameIfAsked(&root, sinceMain);
    root.show();
    return QApplication::exec();
}
