#pragma once

#include "core/models/customer.h"
#include "ui/kit/modal_result.h"

#include <QCoroTask>
#include <QWidget>

#include <optional>

class QLineEdit;
class QPushButton;

namespace savdix {

class ProgressSpinner;
class ProviderContainer;

// Opens the new-customer dialog "newCustomerDialog" over the window of `host`; completes with
// the customer created, or nothing when the cashier cancelled.
QCoro::Task<std::optional<Customer>> showInlineAddDialog(ProviderContainer& container, QWidget* host);

// The new-customer dialog: a name (focused first) and an optional phone. "Save" does nothing
// for a blank name; while saving it is disabled and turns a small spinner. A failure keeps the
// dialog open with what was typed and says why.
class InlineAddDialog : public QWidget {
    Q_OBJECT
public:
    InlineAddDialog(ProviderContainer& container, ModalResult<Customer> result, QWidget* parent = nullptr);

    bool isSaving() const { return saving_; }

private:
    QCoro::Task<void> save();
    void setSaving(bool saving);

    ProviderContainer& container_;
    ModalResult<Customer> result_;
    QLineEdit* name_ = nullptr;
    QLineEdit* phone_ = nullptr;
    QPushButton* save_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    bool saving_ = false;
};

}  // namespace savdix
