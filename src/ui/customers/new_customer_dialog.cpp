/*
 * askNewCustomer opens one form in one of two looks chosen by NewCustomerPlace. The customers page
 * uses translated texts and few size overrides; the customer picker uses fixed texts, set sizes
 * and the translated error word before failure reasons. Look bundles names, texts and sizes, and
 * Words resolves each text. NewCustomerForm builds its fields and buttons from the Look and runs
 * the save. The form keeps a reference to its Look, which lives in a function-local static.
 */
#include "ui/customers/new_customer_dialog.h"

#include "core/customers/customer_controller.h"
#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/retranslatable.h"
#include "ui/kit/style_roles.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace savdix {

namespace {

// A text of the dialog: a key of the translation table, or words that stay as they are.
struct Words {
    const char* key = nullptr;
    const char* fixed = nullptr;

    // A key wins over fixed words and is looked up on every call, so retranslate picks up a new
    // language; fixed words stay as written.
    QString text() const { return key ? L::t(QString::fromLatin1(key)) : QString::fromUtf8(fixed); }
};

// What tells the two places apart; sizes of 0 leave the style's own.
struct Look {
    // modalName names the dialog, contentName the form widget inside it.
    const char* modalName;
    const char* contentName;
    Words title;
    Words cancel;
    Words save;
    int fieldHeight;
    int cancelWidth;
    int saveWidth;
    int buttonHeight;
    int buttonSpacing;  // -1: the layout's own
    int spaceAboveButtons;
    bool failureSaysError;  // "Xato: " before the reason
};

const Look& lookOf(NewCustomerPlace place) {
    // Customers page: translated title, cancel and save texts. Only the save width (120) and
    // button spacing (10) are set, and there is no error prefix.
    static const Look customersPage{"newCustomerDialog", "newCustomerContent", {"new_customer"}, {"cancel_short"},
                                    {"save"}, 0, 0, 120, 0, 10, 0, false};
    // Picker: fixed texts, 46 px fields, 110 px buttons 48 px high, the layout's own spacing, 4 px
    // above the buttons, and the error prefix.
    static const Look customerPicker{"addCustomerDialog", "addCustomerContent", {nullptr, "Yangi mijoz"},
                                     {nullptr, "Bekor"}, {nullptr, "Saqlash"}, 46, 110, 110, 48, -1, 4, true};
    // Any place other than customersPage gets the picker look.
    return place == NewCustomerPlace::customersPage ? customersPage : customerPicker;
}

class NewCustomerForm final : public QWidget, public Retranslatable {
public:
    NewCustomerForm(ProviderContainer& container, const Look& look, ModalResult<Customer> result)
        : container_(container), look_(look), result_(std::move(result)) {
        setObjectName(QString::fromLatin1(look_.contentName));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        name_ = new QLineEdit(this);
        name_->setObjectName(QStringLiteral("newCustomerName"));
        phone_ = new QLineEdit(this);
        phone_->setObjectName(QStringLiteral("newCustomerPhone"));
        phone_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
        for (QLineEdit* field : {name_, phone_}) {
            // A field gets a minimum height only when the look sets one; 0 keeps the style's.
            if (look_.fieldHeight > 0) {
                field->setMinimumHeight(look_.fieldHeight);
            }
            column->addWidget(field);
        }

        auto* buttons = new QHBoxLayout();
        if (look_.buttonSpacing >= 0) {
            buttons->setSpacing(look_.buttonSpacing);
        }
        buttons->addStretch(1);
        cancel_ = new QPushButton(this);
        cancel_->setObjectName(QStringLiteral("newCustomerCancel"));
        setRole(cancel_, role::outlined);
        save_ = new QPushButton(this);
        save_->setObjectName(QStringLiteral("newCustomerSave"));
        setRole(save_, role::filled);
        // Both buttons follow the same size rules. The picker gives each 110 px; the page leaves
        // cancel at the style's width and gives save 120.
        for (auto [button, width] : {std::pair{cancel_, look_.cancelWidth}, std::pair{save_, look_.saveWidth}}) {
            button->setCursor(Qt::PointingHandCursor);
            if (width > 0) {
                button->setMinimumWidth(width);
            }
            if (look_.buttonHeight > 0) {
                button->setFixedHeight(look_.buttonHeight);
            }
            buttons->addWidget(button);
        }
        // The spinner takes the place of the save text while saving.
        auto* inside = new QHBoxLayout(save_);
        inside->setContentsMargins(0, 0, 0, 0);
        spinner_ = new ProgressSpinner(18, 2, save_);
        spinner_->setObjectName(QStringLiteral("newCustomerSaving"));
        spinner_->setColor(Qt::white);
        inside->addWidget(spinner_, 0, Qt::AlignCenter);
        spinner_->hide();
        if (look_.spaceAboveButtons > 0) {
            column->addSpacing(look_.spaceAboveButtons);
        }
        column->addLayout(buttons);

        connect(cancel_, &QPushButton::clicked, this, [this] { result_.dismiss(); });
        connect(save_, &QPushButton::clicked, this, [this] { save(); });
        result_.setDefaultButton(save_);
        // This first call sets every text, which the code above left empty.
        retranslate();
        // The name takes the keys as soon as the dialog is up.
        QTimer::singleShot(0, name_, [field = QPointer<QLineEdit>(name_)] {
            if (field) {
                field->setFocus(Qt::OtherFocusReason);
            }
        });
    }

    void retranslate() override {
        name_->setPlaceholderText(L::t(QStringLiteral("full_name")));
        phone_->setPlaceholderText(L::t(QStringLiteral("phone_optional")));
        cancel_->setText(look_.cancel.text());
        // Goes through followSaving, so a language change during a save does not put the save text
        // back over the spinner.
        followSaving();
    }

private:
    void followSaving() {
        save_->setText(saving_ ? QString() : look_.save.text());
        save_->setEnabled(!saving_);
        spinner_->setVisible(saving_);
    }

    void setSaving(bool saving) {
        saving_ = saving;
        // Dismissal is blocked while saving, so the outcome still has an open dialog to finish.
        result_.setDismissible(!saving);
        followSaving();
    }

    QCoro::Task<void> save() {
        // Repeat presses while saving and a blank or space-only name do nothing; the name is sent
        // untrimmed.
        if (saving_ || name_->text().trimmed().isEmpty()) {
            co_return;
        }
        setSaving(true);
        QPointer<NewCustomerForm> self(this);
        const auto customers = container_.read(customerControllerProvider);
        const Outcome<Customer> added = co_await customers->add(name_->text(), phone_->text());
        // If the form is gone or the dialog closed during the await, the outcome is dropped.
        if (!self || !result_.isOpen()) {
            co_return;
        }
        // Saving ends before either branch, so the dialog is dismissible again whether it finishes
        // or stays open.
        setSaving(false);
        if (added) {
            result_.done(added.value());
            co_return;
        }
        if (added.failure().isError()) {
            const QString why = added.failure().text;
            // With the prefix the snack reads the translated error word, ": ", then the reason.
            showAppSnack(this, look_.failureSaysError ? L::t(QStringLiteral("error")) + QStringLiteral(": ") + why : why,
                         AppColors::current().danger, Glyph::error);
        }
    }

    ProviderContainer& container_;
    const Look& look_;
    ModalResult<Customer> result_;
    QLineEdit* name_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QPushButton* cancel_ = nullptr;
    QPushButton* save_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    bool saving_ = false;
};

}  // namespace

QCoro::Task<std::optional<Customer>> askNewCustomer(QWidget* host, ProviderContainer& container,
                                                    NewCustomerPlace place) {
    const Look& look = lookOf(place);
    ModalOptions options = ModalOptions::named(QString::fromLatin1(look.modalName));
    // A title key goes through withTitleKey; fixed words are passed as text.
    options = look.title.key ? options.withTitleKey(QString::fromLatin1(look.title.key))
                             : options.withTitle(look.title.text());
    // look refers to a static from lookOf, so the reference stays valid whenever build runs.
    auto build = [&container, &look](ModalResult<Customer> result) -> QWidget* {
        return new NewCustomerForm(container, look, std::move(result));
    };
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    co_return co_await dialogs->dialog<Customer>(host, options, build);
}

}  // namespace savdix
