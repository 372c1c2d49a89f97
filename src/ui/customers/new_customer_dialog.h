#pragma once

#include "core/models/customer.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace savdix {

class ProviderContainer;

// Where the new-customer dialog opens. Both places save the same way; each keeps its own words
// and sizes.
enum class NewCustomerPlace {
    // The customers page ("newCustomerDialog"): "New customer", "Cancel" and "Save" in the
    // chosen language.
    customersPage,
    // The customer picker of a checkout ("addCustomerDialog"): "Yangi mijoz", "Bekor" and
    // "Saqlash" in Uzbek, with the till's taller fields and buttons; a failure reads "Xato: ...".
    customerPicker,
};

// The new-customer dialog over the window of `host`: a name (focused first) and an optional
// phone. "Save" does nothing for a blank name; otherwise it stores the customer for the
// signed-in branch, starts a push and completes with the new customer. While saving it is
// disabled and turns a small spinner; a failure keeps the dialog open with what was typed and
// says why in red. Cancel or Escape give nothing.
QCoro::Task<std::optional<Customer>> askNewCustomer(QWidget* host, ProviderContainer& container,
                                                    NewCustomerPlace place);

}  // namespace savdix
