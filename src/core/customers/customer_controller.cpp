/*
 * Use cases that read their collaborators from the container at call time. Each takes the
 * session's branch, calls the customer repository and, only on success, asks the sync engine to
 * push without waiting. A repayment also bumps the dirty counter and invalidates the with-debt
 * provider, so lists read again. Repository exceptions become error failures, and input with
 * nothing to do becomes an ignored failure.
 */
#include "core/customers/customer_controller.h"

#include "core/auth/auth_providers.h"
#include "core/customers/customer_providers.h"
#include "core/providers/app_providers.h"
#include "core/sync/sync_providers.h"

#include <algorithm>
#include <cmath>

namespace savdix {

CustomerController::CustomerController(ProviderContainer& container) : container_(container) {}

// Without a session the repository receives no branch.
std::optional<QString> CustomerController::branchId() const {
    const std::optional<PosSession>& session = container_.read(authProvider)->state().session;
    if (!session) {
        return std::nullopt;
    }
    return session->branchId;
}

double CustomerController::repayAmount(double typed, double debt) {
    // NaN or infinite input gives 0, which `repay` treats as nothing to pay. Typed 150 on a debt
    // of 100 gives 100; typed -5 gives 0.
    if (!std::isfinite(typed) || !std::isfinite(debt)) {
        return 0;
    }
    return std::max(0.0, std::min(typed, debt));
}

QCoro::Task<Outcome<Customer>> CustomerController::add(QString name, QString phone) {
    const QString trimmedName = name.trimmed();
    if (trimmedName.isEmpty()) {
        co_return Outcome<Customer>::failed(Failure::ignored());
    }
    const std::optional<QString> branch = branchId();
    // The phone is always passed as present, even when trimming leaves it empty.
    const std::optional<QString> trimmedPhone(phone.trimmed());
    const auto repository = container_.read(customerRepoProvider);
    std::optional<Customer> added;
    std::optional<Failure> failure;
    try {
        added = co_await repository->add(branch, trimmedName, trimmedPhone);
    } catch (...) {
        // Any exception, not only DbError, becomes an error carrying its message.
        failure = Failure::of(std::current_exception());
    }
    if (failure) {
        co_return Outcome<Customer>::failed(*failure);
    }
    // Started only after the write succeeded and not awaited, so a slow or failing push does not
    // change the outcome.
    container_.read(syncEngineProvider)->flushInBackground();
    co_return Outcome<Customer>::success(*added);
}

QCoro::Task<Outcome<Customer>> CustomerController::repay(Customer customer, QString method,
                                                         double amount) {
    // An amount of 150 on a debt of 100 pays 100, while a debt of 0 gives 0 and the call is
    // ignored.
    const double paid = repayAmount(amount, customer.debtBalance);
    if (paid <= 0) {
        co_return Outcome<Customer>::failed(Failure::ignored());
    }
    const std::optional<QString> branch = branchId();
    const auto repository = container_.read(customerRepoProvider);
    std::optional<Customer> stored;
    std::optional<Failure> failure;
    try {
        stored = co_await repository->repay(branch, customer.id, method, paid);
    } catch (...) {
        failure = Failure::of(std::current_exception());
    }
    if (failure) {
        co_return Outcome<Customer>::failed(*failure);
    }
    container_.read(syncEngineProvider)->flushInBackground();
    const auto dirty = container_.read(customersDirtyProvider);
    // Bumping the counter tells whoever watches it that customer rows changed.
    dirty->set(dirty->state() + 1);
    container_.invalidate(customersWithDebtProvider);
    co_return Outcome<Customer>::success(*stored);
}

// The provider builds one controller bound to the container it is read from.
const ValueProvider<CustomerController> customerControllerProvider{
    "customerControllerProvider",
    [](Ref& ref) { return std::make_shared<CustomerController>(ref.container()); }};

}  // namespace savdix
