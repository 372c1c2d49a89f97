/*
 * Provides the payment sheet's rules as functions that keep no state: quick cash amounts, change,
 * and the rows of a mixed payment. In a mixed payment the last row is never typed; it shows
 * whatever remains of the amount to pay. The row editors keep at most three rows, at least two
 * once built, and give each row a distinct method. decidePayment checks the choice against the
 * sheet's refusal rules and, once it passes, turns it into payment entries through
 * buildPaymentEntries.
 */
#include "core/pos/payment_plan.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

namespace savdix {

namespace {

const QString cash = QStringLiteral("cash");
const QString card = QStringLiteral("card");
const QString mobile = QStringLiteral("mobile");
const QString credit = QStringLiteral("credit");
const QString mixed = QStringLiteral("mixed");

// The methods a new or displaced row may take, in order of preference.
const std::array<QString, 3> freeChoices{cash, card, mobile};

// Returns the first of cash, card, mobile not yet taken, or the fallback when all three are taken.
QString firstFree(const std::set<QString>& taken, const QString& fallback) {
    for (const auto& method : freeChoices) {
        if (!taken.count(method)) {
            return method;
        }
    }
    return fallback;
}

// Adds up every row but the last, whose amount is derived; zero or one row gives 0.
double typedSum(const std::vector<MixedRow>& rows) {
    double sum = 0;
    for (std::size_t i = 0; i + 1 < rows.size(); ++i) {
        sum += rows[i].amount;
    }
    return sum;
}

bool anyRow(const std::vector<MixedRow>& rows, const QString& method) {
    return std::any_of(rows.begin(), rows.end(),
                       [&](const MixedRow& row) { return row.method == method; });
}

}  // namespace

std::vector<MixedRow> initialMixedRows() {
    return {MixedRow{cash, 0}, MixedRow{card, 0}};
}

double changeDue(double amountToPay, double tendered) {
    return std::max(0.0, tendered - amountToPay);
}

std::vector<double> quickAmounts(double amountToPay) {
    // Example: 12300 gives 12300, 13000, 15000, 20000, 50000, 100000; after sort and dedupe the
    // first four remain. A round 10000 yields only 10000, 50000, 100000.
    std::vector<double> amounts{std::ceil(amountToPay)};
    for (const double step : {1000.0, 5000.0, 10000.0, 50000.0, 100000.0}) {
        amounts.push_back(step * std::ceil(amountToPay / step));
    }
    std::sort(amounts.begin(), amounts.end());
    amounts.erase(std::unique(amounts.begin(), amounts.end()), amounts.end());
    if (amounts.size() > 4) {
        amounts.resize(4);
    }
    return amounts;
}

double mixedRemainder(double amountToPay, const std::vector<MixedRow>& rows) {
    // Never negative: rows typed to 70000 against 50000 leave 0.
    return std::max(0.0, amountToPay - typedSum(rows));
}

double mixedRowAmount(double amountToPay, const std::vector<MixedRow>& rows, std::size_t index) {
    return index + 1 == rows.size() ? mixedRemainder(amountToPay, rows) : rows.at(index).amount;
}

bool mixedOverTotal(double amountToPay, const std::vector<MixedRow>& rows) {
    // A typed sum is refused only when it exceeds the amount by more than overTotalTolerance.
    return typedSum(rows) > amountToPay + overTotalTolerance;
}

bool canAddMixedRow(const std::vector<MixedRow>& rows) {
    return rows.size() < 3;
}

bool canRemoveMixedRow(const std::vector<MixedRow>& rows, std::size_t index) {
    // Only with three rows, and never the last, so the remainder row stays and two rows remain.
    return rows.size() == 3 && index + 1 < rows.size();
}

std::vector<MixedRow> addMixedRow(std::vector<MixedRow> rows) {
    // Inserting before end() − 1 needs at least one row, so an empty list comes back unchanged.
    if (!canAddMixedRow(rows) || rows.empty()) {
        return rows;
    }
    std::set<QString> taken;
    for (const auto& row : rows) {
        taken.insert(row.method);
    }
    // The new row goes before the last, so the last keeps taking the remainder. With cash and card
    // taken, the new row is mobile.
    rows.insert(rows.end() - 1, MixedRow{firstFree(taken, cash), 0});
    return rows;
}

std::vector<MixedRow> removeMixedRow(std::vector<MixedRow> rows, std::size_t index) {
    if (canRemoveMixedRow(rows, index)) {
        rows.erase(rows.begin() + static_cast<std::ptrdiff_t>(index));
    }
    return rows;
}

std::vector<MixedRow> setMixedRowMethod(std::vector<MixedRow> rows, std::size_t index,
                                        const QString& method) {
    if (index >= rows.size()) {
        return rows;
    }
    rows[index].method = method;
    // The chosen row keeps its method; other rows are visited in order, and one that clashes moves
    // to the first free method. Setting row 1 of [cash, card] to cash makes row 0 card.
    std::set<QString> taken{method};
    for (std::size_t i = 0; i < rows.size(); ++i) {
        if (i == index) {
            continue;
        }
        if (taken.count(rows[i].method)) {
            rows[i].method = firstFree(taken, rows[i].method);
        }
        taken.insert(rows[i].method);
    }
    return rows;
}

double creditAmountOf(const PaymentChoice& choice, double amountToPay) {
    if (choice.method == credit) {
        // A plain credit payment puts the whole amount on credit.
        return amountToPay;
    }
    if (choice.method != mixed) {
        return 0;
    }
    double sum = 0;
    for (std::size_t i = 0; i < choice.rows.size(); ++i) {
        if (choice.rows[i].method == credit) {
            // The last row's share is its remainder, not its stored amount.
            sum += mixedRowAmount(amountToPay, choice.rows, i);
        }
    }
    return sum;
}

bool offersCredit(const PaymentChoice& choice) {
    return choice.method == credit || (choice.method == mixed && anyRow(choice.rows, credit));
}

bool offersProviders(const PaymentChoice& choice) {
    return choice.method == mobile || (choice.method == mixed && anyRow(choice.rows, mobile));
}

std::vector<PaymentEntry> buildPaymentEntries(const PaymentChoice& choice, double amountToPay) {
    std::vector<PaymentEntry> entries;
    if (choice.method != mixed) {
        PaymentEntry entry{choice.method, amountToPay, std::nullopt, std::nullopt};
        if (choice.method == cash) {
            // A cash tender of 0 or less counts as exactly the amount, so changeDue gives 0. A
            // tender of 15000 on 12300 is kept as given, for a change of 2700.
            entry.tendered = choice.tendered > 0 ? choice.tendered : amountToPay;
        } else if (choice.method == mobile) {
            entry.provider = choice.provider;
        }
        entries.push_back(std::move(entry));
        return entries;
    }
    for (std::size_t i = 0; i < choice.rows.size(); ++i) {
        const double amount = mixedRowAmount(amountToPay, choice.rows, i);
        // Rows with nothing to pay make no entry, such as a last row whose remainder is 0.
        if (amount <= 0) {
            continue;
        }
        const QString& method = choice.rows[i].method;
        PaymentEntry entry{method, amount, std::nullopt, std::nullopt};
        if (method == cash) {
            entry.tendered = amount;  // no change is given within a mixed payment
        } else if (method == mobile) {
            entry.provider = choice.provider;
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}

PaymentDecision decidePayment(const PaymentChoice& choice, double amountToPay, bool signedIn) {
    PaymentDecision decision;
    if (!signedIn) {
        // Not signed in: the decision goes back as built by default, which the checkout reports as
        // ignored.
        return decision;
    }
    // Set to refused first, so every early return carries a refusal; it becomes accepted only
    // after all three checks.
    decision.kind = PaymentDecision::Kind::refused;
    if (choice.method == credit && !choice.customerId) {
        decision.refusal = QStringLiteral("select_customer_first");
        return decision;
    }
    if (choice.method == mixed && mixedOverTotal(amountToPay, choice.rows)) {
        decision.refusal = QStringLiteral("over_total");
        return decision;
    }
    const double onCredit = creditAmountOf(choice, amountToPay);
    if (choice.method == mixed && onCredit > 0 && !choice.customerId) {
        decision.refusal = QStringLiteral("credit_needs_customer");
        return decision;
    }
    decision.kind = PaymentDecision::Kind::accepted;
    decision.payments = buildPaymentEntries(choice, amountToPay);
    decision.creditAmount = onCredit;
    if (onCredit > 0) {
        // The customer travels with the sale only when part of it is on credit.
        decision.customerId = choice.customerId;
    }
    return decision;
}

}  // namespace savdix
