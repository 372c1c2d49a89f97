#include "core/net/direct_connections.h"
#include "core/providers/provider_container.h"
#include "platform/default_environment.h"
#include "ui/shell/savdix_cashier_app.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Savdix"));
    QApplication::setApplicationName(QStringLiteral("SavdixKassa"));

    savdix::installDirectConnections();

    savdix::ProviderContainer container(savdix::defaultEnvironment());
    savdix::SavdixCashierApp root(container);
    root.show();
    return QApplication::exec();
}
