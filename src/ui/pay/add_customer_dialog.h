#pragma once

#include "core/models/customer.h"

#include <QCoroTask>

#include <optional>

class QWidget;

namespace savdix {

class ProviderContainer;

// "Yangi mijoz": a dialog named "addCustomerDialog" with the name and the phone. "Saqlash"
// stores the customer for the signed-in branch (nothing for a blank name), starts a push of the
// outbox and completes with the new customer; "Bekor" or Escape give nothing. A failed save is
// shown in red and the dialog stays open for another try.
QCoro::Task<std::optional<Customer>> askNewCustomer(QWidget* host, ProviderContainer& container);

}  // namespace savdix
