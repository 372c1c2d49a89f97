/*
 * Builds the tax-number prompt shown inside a modal, and resolves that modal with the company name
 * once the server confirms the number. Clicking the button runs confirm, which checks the length
 * locally, turns the button into a spinner and starts check without waiting on it. check asks
 * AuthController and then either finishes result_ or returns the form to editing with an error.
 * The checking_ flag and the disabled button stop a second check from starting while one is
 * pending.
 */
#include "ui/auth/inn_prompt.h"

#include "core/auth/auth_controller.h"
#include "core/auth/inn_input.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace savdix {

InnPrompt::InnPrompt(std::shared_ptr<AuthController> auth, ModalResult<QString> result, QWidget* parent)
    : QWidget(parent), auth_(std::move(auth)), result_(std::move(result)) {
    setObjectName(QStringLiteral("innPromptContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);

    // Fixed Uzbek texts: the till asks this before anybody has chosen a language.
    auto* text = new QLabel(
        QStringLiteral("Kassa qaysi kompaniyaga tegishli ekanini aniqlash uchun STIR (INN) raqamini "
                       "kiriting. Bu bir marta soʻraladi."),
        this);
    text->setWordWrap(true);
    text->setStyleSheet(QStringLiteral("font-size: 14px;"));
    layout->addWidget(text);

    auto* label = new QLabel(QStringLiteral("STIR (INN)"), this);
    setRole(label, role::muted);
    label->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
    layout->addSpacing(4);
    layout->addWidget(label);
    field_ = new QLineEdit(this);
    field_->setObjectName(QStringLiteral("innField"));
    field_->setPlaceholderText(QStringLiteral("9 yoki 14 raqam"));
    field_->setInputMethodHints(Qt::ImhDigitsOnly);
    label->setBuddy(field_);
    layout->addWidget(field_);

    error_ = new QLabel(this);
    error_->setObjectName(QStringLiteral("innError"));
    setRole(error_, role::danger);
    error_->setWordWrap(true);
    error_->hide();
    layout->addWidget(error_);

    confirm_ = new QPushButton(QStringLiteral("Tasdiqlash"), this);
    confirm_->setObjectName(QStringLiteral("innConfirm"));
    setRole(confirm_, role::filled);
    // The spinner sits in a layout on the button itself, so it appears centred where the label was
    // once setChecking empties the button text.
    auto* spinnerLayout = new QHBoxLayout(confirm_);
    spinnerLayout->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ProgressSpinner(18, 2, confirm_);
    spinnerLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    spinner_->hide();
    layout->addSpacing(6);
    layout->addWidget(confirm_);

    connect(confirm_, &QPushButton::clicked, this, &InnPrompt::confirm);
    result_.setDefaultButton(confirm_);
}

void InnPrompt::setError(const QString& text) {
    error_->setText(text);
    // An empty text hides the label, so clearing an error also frees its space in the layout.
    error_->setVisible(!text.isEmpty());
}

void InnPrompt::setChecking(bool checking) {
    checking_ = checking;
    confirm_->setEnabled(!checking);
    confirm_->setText(checking ? QString() : QStringLiteral("Tasdiqlash"));
    spinner_->setVisible(checking);
}

void InnPrompt::confirm() {
    if (checking_) {
        return;
    }
    // The typed text is reduced by innDigits before counting, and only a length that isInnLength
    // accepts goes to the server.
    const QString digits = innDigits(field_->text());
    if (!isInnLength(digits)) {
        setError(QStringLiteral("STIR 9 yoki 14 raqamli boʻlishi kerak"));
        return;
    }
    setChecking(true);
    setError(QString());
    // The task is started but not awaited: confirm returns at once, and check finishes the flow
    // when the answer arrives.
    check(digits);
}

QCoro::Task<void> InnPrompt::check(QString digits) {
    QPointer<InnPrompt> self(this);
    // Not found, no answer or a store failure: the server's own words are not shown.
    const Outcome<QString> company = co_await auth_->checkInn(digits);
    // The prompt may be closed and deleted while the request is pending; the QPointer is then null
    // and no member is touched.
    if (!self) {
        co_return;
    }
    if (company) {
        // Handing the name to result_ is the only place this prompt completes its modal.
        result_.done(company.value());
        co_return;
    }
    setChecking(false);
    setError(QStringLiteral("Bunday STIR bilan kompaniya topilmadi"));
    field_->setFocus();
}

}  // namespace savdix
