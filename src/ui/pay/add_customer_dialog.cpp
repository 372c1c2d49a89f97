/*
 * Provides the new-customer dialog. askNewCustomer asks the DialogService for a dialog whose
 * content is an AddCustomerForm, and awaits the Customer the form passes to its ModalResult.
 * Saving reads the session's branch and the customer repository from the provider container and
 * awaits the add. On success it asks the sync engine to flush and completes the result. On failure
 * it shows a snack and leaves the form usable.
 */
#include "ui/pay/add_customer_dialog.h"

#include "core/auth/auth_providers.h"
#include "core/customers/customer_providers.h"
#include "core/i18n/app_strings.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/retranslatable.h"
#include "ui/kit/style_roles.h"
#include "ui/pay/failure_snack.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace savdix {

namespace {

class AddCustomerForm final : public QWidget, public Retranslatable {
public:
    AddCustomerForm(ProviderContainer& container, ModalResult<Customer> result)
        : container_(container), result_(std::move(result)) {
        setObjectName(QStringLiteral("addCustomerContent"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        name_ = new QLineEdit(this);
        name_->setObjectName(QStringLiteral("newCustomerName"));
        name_->setMinimumHeight(46);
        phone_ = new QLineEdit(this);
        phone_->setObjectName(QStringLiteral("newCustomerPhone"));
        phone_->setMinimumHeight(46);
        phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        column->addWidget(name_);
        column->addWidget(phone_);

        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        auto* cancel = new QPushButton(QStringLiteral("Bekor"), this);
        cancel->setObjectName(QStringLiteral("newCustomerCancel"));
        setRole(cancel, role::outlined);
        save_ = new QPushButton(this);
        save_->setObjectName(QStringLiteral("newCustomerSave"));
        setRole(save_, role::filled);
        for (QPushButton* button : {cancel, save_}) {
            button->setCursor(Qt::PointingHandCursor);
            button->setMinimumWidth(110);
            button->setFixedHeight(48);
            buttons->addWidget(button);
        }
        // The spinner takes the place of "Saqlash" while saving.
        auto* inside = new QHBoxLayout(save_);
        inside->setContentsMargins(0, 0, 0, 0);
        spinner_ = new ProgressSpinner(18, 2, save_);
        spinner_->setObjectName(QStringLiteral("newCustomerSaving"));
        inside->addWidget(spinner_, 0, Qt::AlignCenter);
        spinner_->hide();
        column->addSpacing(4);
        column->addLayout(buttons);

        connect(cancel, &QPushButton::clicked, this, [this] { result_.dismiss(); });
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
        result_.setDefaultButton(save_);
        // These run last so that every widget they touch already exists.
        retranslate();
        followSaving();
    }

    void retranslate() override {
        name_->setPlaceholderText(L::t(QStringLiteral("full_name")));
        phone_->setPlaceholderText(L::t(QStringLiteral("phone_optional")));
    }

private:
    void followSaving() {
        // While saving, the label is cleared and the button disabled, so a second click cannot
        // start another save.
        save_->setText(saving_ ? QString() : QStringLiteral("Saqlash"));
        save_->setEnabled(!saving_);
        spinner_->setVisible(saving_);
    }

    QCoro::Task<void> save() {
        const QString name = name_->text().trimmed();
        // A blank or all-space name does nothing, and so does a call while a save is already
        // running.
        if (name.isEmpty() || saving_) {
            co_return;
        }
        saving_ = true;
        // Dismissing stays off until the add finishes; it is turned back on in both outcomes
        // below.
        result_.setDismissible(false);
        followSaving();
        // The form may be deleted while the add is awaited; the guarded pointer tells whether it
        // still exists after resuming.
        QPointer<AddCustomerForm> self(this);
        const std::optional<PosSession> session = container_.read(authProvider)->state().session;
        const std::optional<QString> branch = session ? std::optional<QString>(session->branchId) : std::nullopt;
        const std::shared_ptr<CustomerRepository> customers = container_.read(customerRepoProvider);
        std::optional<Customer> added;
        QString failure;
        // Any std::exception from the add becomes the failure text, and added then stays empty.
        try {
            added = co_await customers->add(branch, name, phone_->text().trimmed());
        } catch (const std::exception& e) {
            failure = QString::fromUtf8(e.what());
        }
        if (added) {
            // The server hears of the new customer at once when it can be reached.
            container_.read(syncEngineProvider)->flushInBackground();
        }
        if (!self) {
            co_return;
        }
        // The form returns to its idle state before it completes or reports, so it is usable again
        // after a failure.
        saving_ = false;
        result_.setDismissible(true);
        followSaving();
        if (added) {
            result_.done(*added);
            co_return;
        }
        // Reached when no customer came back: failure holds the exception's text, or stays empty
        // if the add gave nothing without throwing.
        showFailureSnack(this, failure);
    }

    ProviderContainer& container_;
    ModalResult<Customer> result_;
    QLineEdit* name_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QPushButton* save_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    bool saving_ = false;
};

}  // namespace

QCoro::Task<std::optional<Customer>> askNewCustomer(QWidget* host, ProviderContainer& container) {
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    const ModalOptions options =
        ModalOptions::named(QStringLiteral("addCustomerDialog")).withTitle(QStringLiteral("Yangi mijoz"));
    // The builder captures the container by reference, so the container must outlive the form.
    auto build = [&container](ModalResult<Customer> result) -> QWidget* {
        return new AddCustomerForm(container, std::move(result));
    };
    std::optional<Customer> added = co_await dialogs->dialog<Customer>(host, options, build);
    co_return added;
}

}  // namespace savdix
