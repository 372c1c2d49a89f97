/*
 * Turns acknowledgements into single text lines and back, and builds the fixed catalog the crash
 * writer seeds. formatAck writes "ack", the kind's word, then the fields that kind carries,
 * separated by spaces. parseAck reads the same layout and rejects a wrong leading word, an unknown
 * kind, a wrong field count or a number that does not parse to its end, so a line cut short yields
 * nothing. The catalog is built on the first call and the same vector is returned afterwards.
 */
#include "crash/crash_records.h"

#include <charconv>
#include <cstdio>
#include <sstream>

namespace savdix::crash {

namespace {

// The order must match Ack::Kind, since formatAck indexes this array by the enum's value; "repay"
// is the word for a repayment, and parseAck accepts the same words.
constexpr const char* kindNames[] = {"catalog", "sale", "refund", "customer", "repay"};

// Accepts only text that is one whole integer: from_chars must succeed and consume every
// character, so "12" gives 12 while "12x", "" or an out-of-range number fail.
bool readInt(const std::string& text, int& value) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    return error == std::errc() && end == text.data() + text.size();
}

}  // namespace

// A sale with id s-1, 3 lines and 2 payments gives "ack sale s-1 3 2". Ids must hold no
// whitespace, because parseAck splits fields on it.
std::string formatAck(const Ack& ack) {
    std::string line = std::string("ack ") + kindNames[static_cast<int>(ack.kind)];
    switch (ack.kind) {
    case Ack::Kind::catalog:
        return line + " " + std::to_string(ack.lines);
    case Ack::Kind::sale:
        return line + " " + ack.id + " " + std::to_string(ack.lines) + " " +
               std::to_string(ack.payments);
    case Ack::Kind::refund:
        return line + " " + ack.id + " " + ack.refundOf + " " + std::to_string(ack.lines);
    case Ack::Kind::customer:
        return line + " " + ack.id;
    case Ack::Kind::repayment: {
        char amount[64];
        // %.17g prints enough significant digits for strtod to read back the same double, so a
        // repayment compares equal after a round trip.
        std::snprintf(amount, sizeof amount, "%.17g", ack.amount);
        return line + " " + ack.id + " " + amount;
    }
    }
    // Reached only for a kind value outside the enum's named ones.
    return line;
}

std::optional<Ack> parseAck(const std::string& line) {
    std::istringstream in(line);
    std::string word;
    std::string kind;
    // The first two words must be "ack" and a kind; an empty line or one that stops before its
    // kind fails here.
    if (!(in >> word >> kind) || word != "ack") {
        return std::nullopt;
    }
    std::vector<std::string> fields;
    while (in >> word) {
        fields.push_back(word);
    }
    Ack ack;
    // Each kind demands an exact field count, so a line missing its last field, or carrying an
    // extra one, is rejected rather than read short.
    const auto want = [&fields](std::size_t count) { return fields.size() == count; };
    if (kind == "catalog" && want(1)) {
        ack.kind = Ack::Kind::catalog;
        return readInt(fields[0], ack.lines) ? std::optional(ack) : std::nullopt;
    }
    if (kind == "sale" && want(3)) {
        ack.kind = Ack::Kind::sale;
        ack.id = fields[0];
        return readInt(fields[1], ack.lines) && readInt(fields[2], ack.payments)
                   ? std::optional(ack)
                   : std::nullopt;
    }
    if (kind == "refund" && want(3)) {
        ack.kind = Ack::Kind::refund;
        ack.id = fields[0];
        ack.refundOf = fields[1];
        // The refund line carries no payment field, so the count is set here rather than read.
        ack.payments = 1;  // every refund is paid out in one cash payment
        return readInt(fields[2], ack.lines) ? std::optional(ack) : std::nullopt;
    }
    if (kind == "customer" && want(1)) {
        ack.kind = Ack::Kind::customer;
        ack.id = fields[0];
        return ack;
    }
    if (kind == "repay" && want(2)) {
        ack.kind = Ack::Kind::repayment;
        ack.id = fields[0];
        char* end = nullptr;
        ack.amount = std::strtod(fields[1].c_str(), &end);
        // strtod leaves end at the terminator only when it consumed the whole field, so "12.5x" is
        // rejected.
        return end && *end == '\0' ? std::optional(ack) : std::nullopt;
    }
    return std::nullopt;
}

const std::vector<CatalogProduct>& crashCatalog() {
    static const std::vector<CatalogProduct> catalog = [] {
        std::vector<CatalogProduct> products;
        for (int i = 1; i <= 60; ++i) {
            char id[16];
            // Ids run p-001 to p-060, zero-padded so their text order is their numeric order.
            std::snprintf(id, sizeof id, "p-%03d", i);
            CatalogProduct product;
            product.id = id;
            product.name = "Mahsulot " + std::to_string(i);
            // The price cycles with i % 23: i = 1 gives 1000, i = 22 gives 11500, and i = 23 wraps
            // to 500.
            product.price = 500.0 * (1 + i % 23);
            product.startStock = 10000.0 + i;
            // Every seventh product, p-007 to p-056, is weighted: 8 in all.
            product.weighted = i % 7 == 0;
            products.push_back(product);
        }
        return products;
    }();
    return catalog;
}

}  // namespace savdix::crash
