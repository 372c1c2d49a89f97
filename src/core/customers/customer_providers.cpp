/*
 * Defines the two customer providers. One builds a repository from the API client, the shared
 * database and the environment's clock. The other lists debtors by asking that repository, using
 * the branch of the watched sign-in state.
 */
#include "core/customers/customer_providers.h"

#include "core/auth/auth_providers.h"
#include "core/net/net_providers.h"
#include "core/providers/app_providers.h"

namespace savdix {

const ValueProvider<CustomerRepository> customerRepoProvider{
    "customerRepoProvider", [](Ref& ref) {
        return std::make_shared<CustomerRepository>(ref.read(apiProvider), ref.read(dbProvider),
                                                    ref.env().clock);
    }};

const FutureProvider<std::vector<Customer>> customersWithDebtProvider{
    "customersWithDebtProvider", [](Ref ref) -> QCoro::Task<std::vector<Customer>> {
        // The sign-in state is watched, unlike the repository, which is only read, so a sign-in
        // change rebuilds this list.
        const auto auth = ref.watch(authProvider);
        const auto& session = auth->state().session;
        // Without a session no branch is passed, and withDebt then lists debtors of every branch.
        const std::optional<QString> branch =
            session ? std::optional<QString>(session->branchId) : std::nullopt;
        const auto repository = ref.read(customerRepoProvider);
        co_return co_await repository->withDebt(branch);
    }};

}  // namespace savdix
