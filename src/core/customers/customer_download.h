#pragma once

#include "core/models/customer.h"

#include <QCoroTask>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace savdix {

class AppDatabase;
class Clock;
class HttpClient;

// The server's customer list as read from a "/customers" answer. One set of rules for every
// download: an entry without an id is skipped and counted; any other member of the wrong type
// refuses the whole list with FormatError, so nothing is written from an answer we misread.
struct CustomerList {
    std::vector<Customer> customers;
    int skipped = 0;
};

// What a download did: rows written, entries skipped for want of an id.
struct CustomerDownload {
    int stored = 0;
    int skipped = 0;
};

// "data" of the answer (absent or null is an empty list). Throws FormatError as above.
CustomerList readCustomerList(const nlohmann::ordered_json& answer);

// Writes the downloaded customers in one transaction: each row replaced whole; customers the
// server did not list stay as they are. The debt written is the server's figure plus the
// effect of the customer's events the server has not acknowledged yet (credit parts of sales
// add, repayments subtract and never take it below 0, in outbox order), so a debt on screen
// never loses a sale that is still on its way. The local figure already holds those effects;
// only the server's figure is taken from the download, so nothing counts twice. The queue is
// read inside the same transaction: an acknowledgement cannot fall between the two.
int storeDownloadedCustomers(SQLite::Database& db, const std::vector<Customer>& customers,
                             const std::string& updatedAt);

// GET "/customers", then the above on the database worker (reading included). Throws what the
// request, the reading or the writing threw; on any failure nothing is written.
QCoro::Task<CustomerDownload> downloadCustomers(HttpClient& http, AppDatabase& db, Clock& clock);

}  // namespace savdix
