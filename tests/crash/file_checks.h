#pragma once

#include "crash/crash_records.h"

#include <QString>

#include <string>
#include <vector>

namespace SQLite {
class Database;
}

namespace savdix::crash {

// Everything a crash must leave true of the till's file, as one violation per text (none when
// all holds):
// - SQLite's integrity and foreign-key checks pass;
// - the catalog is there whole or not at all, and whole once acknowledged;
// - every acknowledged sale, refund and customer is there, a sale or refund with as many lines
//   and payments as it was acknowledged with, and every acknowledged repayment has its event;
// - every sale or refund has exactly one outbox event, and its lines and payments are exactly
//   those of the event's payload (nothing of a sale is ever written apart);
// - every event has its row: the sale, the new customer, the repaid customer;
// - no sequence number is used twice, numbers rise in the order the events were committed,
//   and the stored counter is never below a number in use (it would hand it out again);
// - each product's stock is its start minus what the stored sales sold plus what the stored
//   refunds returned;
// - each customer's debt is what the stored events make of 0, in commit order: a credit sale
//   adds its "credit" payments, a repayment subtracts its amount but never below 0, refunds
//   leave it.
std::vector<std::string> checkRecords(SQLite::Database& db, const std::vector<Ack>& acks);

// Opens the file the way the till does (AppDatabase: recovery of the log, schema created or
// upgraded when needed) and checks it. Needs a running Qt application object.
std::vector<std::string> checkFile(const QString& path, const std::vector<Ack>& acks);

}  // namespace savdix::crash
