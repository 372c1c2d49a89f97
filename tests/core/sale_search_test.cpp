/*
 * Checks saleMatches, which decides whether a stored sale shows for a type filter ("all", "sale"
 * or "refund") and a search text. It reads the sale's date and time in the time zone it is given.
 * Each case builds a bare record and compares the answer with the expected one.
 */
#include "core/sales/sale_search.h"

#include <gtest/gtest.h>

namespace savdix {
namespace {

// Sets only the fields the search reads: id, type, total, soldAt and, when given, a receipt
// number.
StoredSale record(const char* type, double total, const char* soldAt, const char* receipt = nullptr) {
    StoredSale stored;
    stored.sale.id = QStringLiteral("s");
    stored.sale.type = QString::fromLatin1(type);
    stored.sale.total = total;
    stored.sale.soldAt = QString::fromLatin1(soldAt);
    if (receipt) {
        stored.sale.receiptNumber = QString::fromLatin1(receipt);
    }
    return stored;
}

TEST(SaleSearch, FindsByTypeWholeTotalDateAndReceiptNumber) {
    const QTimeZone tashkent("Asia/Tashkent");  // UTC+5: 09:30Z is 14:30 there
    const StoredSale sale = record("sale", 12345.6, "2026-03-05T09:30:00.000Z");
    const StoredSale refund = record("refund", 115000, "2026-03-14T09:30:00.000Z", "R-77");
    struct Case {
        const char* name;
        const StoredSale& stored;
        const char* type;
        const char* search;
        bool shown;
    };
    // The 12345.6 total is matched by its rounded value 12346, not by its digits with the point
    // removed. 15000 matches inside 115000, and search text is trimmed and compared without regard
    // to case.
    const Case cases[] = {
        {"all, no search", sale, "all", "", true},
        {"refund filter hides a sale", sale, "refund", "", false},
        {"refund filter shows a refund", refund, "refund", "", true},
        {"sale filter hides a refund", refund, "sale", "", false},
        {"blanks only search everything of the type", sale, "sale", "   ", true},
        {"a total is found by its nearest whole number", sale, "all", "12346", true},
        {"not by its digits with the fraction", sale, "all", "123456", false},
        {"digits inside the total", refund, "all", "15000", true},
        {"digits of the local date", sale, "all", "05.03", true},
        {"the local time, not UTC", sale, "all", "14:30", true},
        {"UTC time is not the shown time", sale, "all", "09:30", false},
        {"letters look at dates and receipt numbers only", sale, "all", "abc", false},
        {"a receipt number in any case", refund, "all", " r-77 ", true},
        {"the type still applies to a match", refund, "sale", "r-77", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(saleMatches(c.stored, QString::fromLatin1(c.type), QString::fromLatin1(c.search), tashkent), c.shown)
            << c.name;
    }
}

// "not" appears in the stored soldAt text yet matches nothing, so an unparseable date offers no
// text to search.
TEST(SaleSearch, AnUnreadableDateIsFoundByNothingButItsTotal) {
    const StoredSale stored = record("sale", 5000, "not a date");
    EXPECT_TRUE(saleMatches(stored, QStringLiteral("all"), QStringLiteral("5000")));
    EXPECT_FALSE(saleMatches(stored, QStringLiteral("all"), QStringLiteral("not")));
}

}  // namespace
}  // namespace savdix
