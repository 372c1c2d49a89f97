/*
 * showInlineAddDialog opens an InlineAddDialog through the DialogService and returns what its
 * ModalResult ends with. The dialog takes a name and an optional phone. save asks the customer
 * controller to add them and finishes the result with the new customer; cancel dismisses it. While
 * saving, the dialog cannot be dismissed and the save button shows a spinner instead of its text.
 */
#include "ui/customers/inline_add_dialog.h"

#include "core/customers/customer_controller.h"
#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/style_roles.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace savdix {

QCoro::Task<std::optional<Customer>> showInlineAddDialog(ProviderContainer& container, QWidget* host) {
    const ModalOptions options =
        ModalOptions::named(QStringLiteral("newCustomerDialog")).withTitleKey(QStringLiteral("new_customer"));
    auto build = [&container](ModalResult<Customer> result) { return new InlineAddDialog(container, result); };
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    co_return co_await dialogs->dialog<Customer>(host, options, build);
}

InlineAddDialog::InlineAddDialog(ProviderContainer& container, ModalResult<Customer> result, QWidget* parent)
    : QWidget(parent), container_(container), result_(std::move(result)) {
    setObjectName(QStringLiteral("newCustomerContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(12);
    name_ = new QLineEdit(this);
    name_->setObjectName(QStringLiteral("newCustomerName"));
    name_->setPlaceholderText(L::t(QStringLiteral("full_name")));
    column->addWidget(name_);
    phone_ = new QLineEdit(this);
    phone_->setObjectName(QStringLiteral("newCustomerPhone"));
    phone_->setPlaceholderText(L::t(QStringLiteral("phone_optional")));
    phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    column->addWidget(phone_);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(10);
    buttons->addStretch(1);
    auto* cancel = new QPushButton(L::t(QStringLiteral("cancel_short")), this);
    cancel->setObjectName(QStringLiteral("newCustomerCancel"));
    setRole(cancel, role::outlined);
    cancel->setCursor(Qt::PointingHandCursor);
    buttons->addWidget(cancel);
    save_ = new QPushButton(L::t(QStringLiteral("save")), this);
    save_->setObjectName(QStringLiteral("newCustomerSave"));
    setRole(save_, role::filled);
    save_->setCursor(Qt::PointingHandCursor);
    save_->setMinimumWidth(120);
    // A layout on the button itself keeps the spinner centred over the button.
    auto* saveLayout = new QHBoxLayout(save_);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    spinner_ = new ProgressSpinner(18, 2, save_);
    spinner_->setColor(Qt::white);
    spinner_->hide();
    saveLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    buttons->addWidget(save_);
    column->addLayout(buttons);

    connect(cancel, &QPushButton::clicked, this, [this] { result_.dismiss(); });
    connect(save_, &QPushButton::clicked, this, [this] { save(); });
    result_.setDefaultButton(save_);
    // The name takes the keys as soon as the dialog is up.
    QTimer::singleShot(0, name_, [field = QPointer<QLineEdit>(name_)] {
        if (field) {
            field->setFocus(Qt::OtherFocusReason);
        }
    });
}

void InlineAddDialog::setSaving(bool saving) {
    saving_ = saving;
    // Dismissal is blocked while saving, so the request's outcome still has an open dialog to
    // finish.
    result_.setDismissible(!saving);
    save_->setEnabled(!saving);
    // The text is blanked so that only the spinner shows.
    save_->setText(saving ? QString() : L::t(QStringLiteral("save")));
    spinner_->setVisible(saving);
}

QCoro::Task<void> InlineAddDialog::save() {
    // Repeat clicks or Enter while saving, and a blank or space-only name, do nothing; the name
    // itself is sent untrimmed.
    if (saving_ || name_->text().trimmed().isEmpty()) {
        co_return;
    }
    setSaving(true);
    QPointer<InlineAddDialog> self(this);
    const auto customers = container_.read(customerControllerProvider);
    const Outcome<Customer> added = co_await customers->add(name_->text(), phone_->text());
    // The dialog may have closed or been destroyed during the await; the outcome is then dropped.
    if (!self || !result_.isOpen()) {
        co_return;
    }
    if (added) {
        result_.done(added.value());
        co_return;
    }
    // On failure the fields keep what was typed. A snack appears only when the failure is an
    // error; other failures just re-enable save.
    setSaving(false);
    if (added.failure().isError()) {
        showAppSnack(this, added.failure().text, AppColors::current().danger, Glyph::error);
    }
}

}  // namespace savdix
