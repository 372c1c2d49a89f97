#pragma once

#include "ui/kit/modal_result.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QLineEdit;
class QPushButton;

namespace savdix {

class AuthController;
class ProgressSpinner;

// The company tax number asked once per till: digits only, 9 or 14 of them, confirmed by the
// server. Ends with the company's name; it has no way out but a confirmed number.
class InnPrompt : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* dialogName = "innPrompt";

    InnPrompt(std::shared_ptr<AuthController> auth, ModalResult<QString> result,
              QWidget* parent = nullptr);

private:
    void confirm();
    QCoro::Task<void> check(QString digits);
    void setChecking(bool checking);
    void setError(const QString& text);

    std::shared_ptr<AuthController> auth_;
    ModalResult<QString> result_;
    QLineEdit* field_ = nullptr;
    QLabel* error_ = nullptr;
    QPushButton* confirm_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    bool checking_ = false;
};

}  // namespace savdix
