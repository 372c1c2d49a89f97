#include "ui/auth/login_screen.h"

namespace savdix {

LoginScreen::LoginScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("LoginScreen"));
}

}  // namespace savdix
