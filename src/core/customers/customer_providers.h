#pragma once

#include "core/customers/customer_repository.h"
#include "core/providers/provider_container.h"

#include <vector>

namespace savdix {

// The customers and their debts, on the API client and the shared database.
extern const ValueProvider<CustomerRepository> customerRepoProvider;
// The customers who owe something in the signed-in branch (every branch without a session);
// rebuilt at every sign-in change, invalidated after a credit sale or a repayment.
extern const FutureProvider<std::vector<Customer>> customersWithDebtProvider;

}  // namespace savdix
