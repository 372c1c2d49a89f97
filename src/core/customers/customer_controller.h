#pragma once

#include "core/common/outcome.h"
#include "core/models/customer.h"
#include "core/providers/provider_container.h"

#include <QCoroTask>
#include <QString>

namespace savdix {

// What the customers screen, its repayment sheet and the new-customer dialogs do, as use cases
// on the signed-in branch (every branch without a session). Screens gather the input and show
// the outcome.
class CustomerController {
public:
    explicit CustomerController(ProviderContainer& container);

    // Creates a customer with the trimmed name and phone and starts a push without waiting.
    // Ignored (nothing written) for a blank name; an error when it could not be stored.
    QCoro::Task<Outcome<Customer>> add(QString name, QString phone);

    // Takes a repayment of `amount`, never more than the customer's debt, by "cash", "card" or
    // "mobile": lowers the debt and records the event, starts a push without waiting, and has
    // the customer lists read again. Ignored when nothing is to be paid (an amount or debt of
    // 0); an error when it could not be stored. Returns the customer as stored afterwards.
    QCoro::Task<Outcome<Customer>> repay(Customer customer, QString method, double amount);

    // What a repayment takes of `typed`: at most the debt, never below 0.
    static double repayAmount(double typed, double debt);

private:
    std::optional<QString> branchId() const;

    ProviderContainer& container_;
};

extern const ValueProvider<CustomerController> customerControllerProvider;

}  // namespace savdix
