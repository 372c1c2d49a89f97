#include "ui/auth/pin_lock_screen.h"

namespace savdix {

PinLockScreen::PinLockScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("PinLockScreen"));
}

}  // namespace savdix
