#include "ui/shell/home_scaffold.h"

namespace savdix {

HomeScaffold::HomeScaffold(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("HomeScaffold"));
}

}  // namespace savdix
