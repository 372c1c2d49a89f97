#pragma once

#include <QWidget>

namespace savdix {

class ProviderContainer;

// The screen that covers a signed-in till until its PIN is entered.
class PinLockScreen : public QWidget {
    Q_OBJECT
public:
    explicit PinLockScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    ProviderContainer& container_;
};

}  // namespace savdix
