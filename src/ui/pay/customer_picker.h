#pragma once

#include "core/models/customer.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace savdix {

class ProviderContainer;

// The customer picker: a sheet named "customerPicker", 75 % of the window high, that searches the
// signed-in branch's customers on every change of its field and offers "Yangi" to create one.
// Completes with the customer tapped (or the one just created), or nothing when dismissed.
QCoro::Task<std::optional<Customer>> pickCustomer(QWidget* host, ProviderContainer& container);

}  // namespace savdix
