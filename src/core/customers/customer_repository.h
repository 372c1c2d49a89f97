#pragma once

#include "core/customers/customer_download.h"
#include "core/models/customer.h"

#include <QCoroTask>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

namespace savdix {

class ApiClient;
class AppDatabase;
class Clock;

// The till's customers and their debts. A new customer and a repayment are written together
// with the outbox event that tells the server, in one transaction, so the till never holds a
// change the server will not hear of.
class CustomerRepository {
public:
    static constexpr int defaultSearchLimit = 50;

    CustomerRepository(std::shared_ptr<ApiClient> api, std::shared_ptr<AppDatabase> db,
                       std::shared_ptr<Clock> clock);

    // Customers of the branch (all branches when none is given) whose name, phone or card code
    // contains the query, by name. A query of blanks matches everyone.
    QCoro::Task<std::vector<Customer>> search(QString query, std::optional<QString> branchId,
                                              int limit = defaultSearchLimit);
    QCoro::Task<Customer> add(std::optional<QString> branchId, QString name,
                              std::optional<QString> phone);
    // Replaces the local rows with the server's list (see `downloadCustomers`: a debt keeps the
    // till's events the server has not acknowledged yet). Never fails: on any failure nothing
    // is written and the result is empty; otherwise it tells how many entries had no id.
    QCoro::Task<std::optional<CustomerDownload>> pull();
    // Customers who owe something, largest debt first.
    QCoro::Task<std::vector<Customer>> withDebt(std::optional<QString> branchId);
    QCoro::Task<std::optional<Customer>> byId(QString id);
    // Lowers the debt (never below 0) and records the repayment for the server; returns the
    // customer as stored afterwards.
    QCoro::Task<Customer> repay(std::optional<QString> branchId, QString customerId,
                                QString method, double amount);
    // Raises the debt after a sale on credit; the sale's own event tells the server.
    QCoro::Task<void> bumpLocalDebt(QString customerId, double amount);

private:
    std::shared_ptr<ApiClient> api_;
    std::shared_ptr<AppDatabase> db_;
    std::shared_ptr<Clock> clock_;
};

}  // namespace savdix
