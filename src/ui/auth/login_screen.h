#pragma once

#include "core/auth/auth_state.h"
#include "ui/kit/retranslatable.h"

#include <QCoroTask>
#include <QWidget>

#include <nlohmann/json.hpp>

#include <vector>

#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QAction;

namespace savdix {

class BrandButton;
class ProviderContainer;

// The screen that signs a cashier in: the company's tax number once per till, then login code
// and password, then the terminal when the branch has several. Every step is AuthController's;
// this screen starts them and shows the state they leave.
class LoginScreen : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    explicit LoginScreen(ProviderContainer& container, QWidget* parent = nullptr);

    void retranslate() override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void buildForm();
    void render();
    void onAuthChanged();
    void submit();
    QCoro::Task<void> openingSteps();
    QCoro::Task<void> askForInn();
    QCoro::Task<void> chooseTerminal(std::vector<nlohmann::ordered_json> terminals);

    ProviderContainer& container_;
    std::optional<AuthStatus> lastStatus_;

    QLabel* product_ = nullptr;
    QLabel* title_ = nullptr;
    QLabel* subtitle_ = nullptr;
    QFrame* errorBox_ = nullptr;
    QLabel* errorText_ = nullptr;
    QLabel* codeLabel_ = nullptr;
    QLineEdit* code_ = nullptr;
    QLabel* passwordLabel_ = nullptr;
    QLineEdit* password_ = nullptr;
    QAction* eye_ = nullptr;
    QAction* codeIcon_ = nullptr;
    QAction* lockIcon_ = nullptr;
    BrandButton* button_ = nullptr;
    QPushButton* settings_ = nullptr;
};

}  // namespace savdix
