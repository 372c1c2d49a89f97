#pragma once

#include "user_record.h"

#include <SQLiteCpp/Database.h>
#include <nlohmann/json.hpp>

#include <stdexcept>
#include <string>

namespace savdix::backoffice {

// An event the server will not take, with the reason sent back to the till.
class EventRejected : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Carries one pushed event into the server's records: a "sale" (a sale or a refund, with its
// lines and payments, moving stock and credit debt), a "customer" or a "customer_payment".
// Runs inside the caller's transaction; throws EventRejected and leaves the rollback to it.
class EventApplier {
public:
    EventApplier(SQLite::Database& db, const UserRecord& user, std::string now);

    void apply(const std::string& entityType, const nlohmann::json& payload);

private:
    void applySale(const nlohmann::json& payload);
    void applyCustomer(const nlohmann::json& payload);
    void applyCustomerPayment(const nlohmann::json& payload);
    void checkRefundQuantities(const std::string& refundOf, const nlohmann::json& items);
    // The customer an event moves the debt of; recorded without a name when its own event has
    // not arrived yet. Rejects an id of another company.
    void requireCustomer(const std::string& id);

    SQLite::Database& db_;
    const UserRecord& user_;
    std::string now_;
};

}  // namespace savdix::backoffice
