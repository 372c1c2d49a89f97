#pragma once

#include <optional>
#include <string>
#include <vector>

namespace savdix::crash {

// What the writer acknowledged: one line per call of a repository that returned, printed
// (and flushed) only after it returned. Whatever is acknowledged must be in the file after any
// crash; what was cut short may or may not be, but never in part.
struct Ack {
    enum class Kind { catalog, sale, refund, customer, repayment };

    Kind kind = Kind::sale;
    std::string id;         // sale, refund or customer id; the customer of a repayment
    std::string refundOf;   // refunds only
    int lines = 0;          // sales and refunds; products of the catalog
    int payments = 0;       // sales and refunds
    double amount = 0;      // repayments

    bool operator==(const Ack&) const = default;
};

// One line of text, without its line break.
std::string formatAck(const Ack& ack);
// Nothing for a line that is not an acknowledgement (a line cut short by the kill, say).
std::optional<Ack> parseAck(const std::string& line);

// The catalog the writer seeds into a new file, in one transaction. Amounts are whole so'm and
// quantities binary fractions, so the sums of the checks are exact.
struct CatalogProduct {
    std::string id;
    std::string name;
    double price = 0;
    double startStock = 0;
    bool weighted = false;
};
const std::vector<CatalogProduct>& crashCatalog();

}  // namespace savdix::crash
