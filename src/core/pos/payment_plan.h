#pragma once

#include "core/models/payment_entry.h"

#include <QString>

#include <optional>
#include <vector>

namespace savdix {

// The rules of the payment sheet as plain functions: the sheet gathers input and draws what
// these return. Amounts are so'm as the sheet's money fields read them (0 for an empty field).

// One row of a mixed payment. The last row is the remainder row: its amount is never typed,
// it takes what the other rows leave.
struct MixedRow {
    QString method;  // "cash", "card", "mobile" or "credit"
    double amount = 0;

    bool operator==(const MixedRow&) const = default;
};

// The two rows a mixed payment starts with: cash, then card.
std::vector<MixedRow> initialMixedRows();

// Everything the cashier has chosen on the sheet.
struct PaymentChoice {
    QString method = QStringLiteral("cash");  // "cash", "card", "mobile", "credit" or "mixed"
    QString provider = QStringLiteral("click");  // mobile: "click", "uzum", "payme", "other"
    std::optional<QString> customerId;           // the customer chosen on the tile
    double tendered = 0;                         // cash handed over; 0 for an empty field
    std::vector<MixedRow> rows = initialMixedRows();
};

// Over the total when the typed rows exceed the amount by more than this (weighed goods make
// amounts with fractions that no one can type).
constexpr double overTotalTolerance = 0.5;

// Cash: max(0, tendered - amount to pay).
double changeDue(double amountToPay, double tendered);
// Up to four amounts to offer as tendered cash: the amount itself and the amount rounded up
// to 1 000, 5 000, 10 000, 50 000 and 100 000, without duplicates, ascending.
std::vector<double> quickAmounts(double amountToPay);

// The remainder row's amount: max(0, amount to pay - the typed rows).
double mixedRemainder(double amountToPay, const std::vector<MixedRow>& rows);
// A row's amount: typed, or the remainder for the last row.
double mixedRowAmount(double amountToPay, const std::vector<MixedRow>& rows, std::size_t index);
// The typed rows exceed the amount to pay by more than the tolerance.
bool mixedOverTotal(double amountToPay, const std::vector<MixedRow>& rows);

bool canAddMixedRow(const std::vector<MixedRow>& rows);
bool canRemoveMixedRow(const std::vector<MixedRow>& rows, std::size_t index);
// Inserts a row before the remainder row with the first of cash, card, mobile no row uses;
// unchanged when three rows are there already.
std::vector<MixedRow> addMixedRow(std::vector<MixedRow> rows);
// Unchanged unless removing is allowed for that row.
std::vector<MixedRow> removeMixedRow(std::vector<MixedRow> rows, std::size_t index);
// Gives the row its method and moves any other row that used it to a free one, so no two
// rows share a method.
std::vector<MixedRow> setMixedRowMethod(std::vector<MixedRow> rows, std::size_t index,
                                        const QString& method);

// What goes on the customer's credit: all of it for "credit", the credit rows for "mixed",
// nothing otherwise.
double creditAmountOf(const PaymentChoice& choice, double amountToPay);
// The customer tile shows and the confirm button reads `sell_on_credit`.
bool offersCredit(const PaymentChoice& choice);
// The provider chips show.
bool offersProviders(const PaymentChoice& choice);
// The entries that checkout records, in order.
std::vector<PaymentEntry> buildPaymentEntries(const PaymentChoice& choice, double amountToPay);

// What confirming the sheet leads to.
struct PaymentDecision {
    enum class Kind {
        nothing,   // nobody is signed in
        refused,   // `refusal` is the text key the sheet shows; nothing is recorded
        accepted,  // record the sale with these payments
    };

    Kind kind = Kind::nothing;
    QString refusal;
    std::vector<PaymentEntry> payments;
    std::optional<QString> customerId;  // only when something goes on credit
    double creditAmount = 0;
};

PaymentDecision decidePayment(const PaymentChoice& choice, double amountToPay, bool signedIn);

}  // namespace savdix
