#pragma once

#include <QWidget>

namespace savdix {

class ProviderContainer;

// The screen that signs a cashier in: company, login code and password, terminal.
class LoginScreen : public QWidget {
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);

private:
    ProviderContainer& container_;
};

}  // namespace savdix
