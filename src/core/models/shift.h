#pragma once

#include <QDateTime>
#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <utility>
#include <vector>

namespace savdix {

// The open cash shift as the server reports it. The till keeps no shift of its own.
struct Shift {
    QString id;
    double openingCash = 0;
    QString status = QStringLiteral("open");
    QDateTime openedAt;

    bool isOpen() const { return status == QLatin1String("open"); }

    // Reads a server shift object. "status" absent means open; an "opened_at" that is absent or
    // unreadable becomes `now` (local time). An object without an "id" throws FormatError.
    static Shift fromApi(const nlohmann::ordered_json& object, const QDateTime& now);

    bool operator==(const Shift&) const = default;
};

// A shift's totals, from the server or computed from this till's own sales.
struct ShiftSummary {
    int salesCount = 0;
    double totalSales = 0;
    int refundCount = 0;
    double refundTotal = 0;
    double cashSales = 0;     // cash taken, refunds paid out subtracted
    double expectedCash = 0;  // opening cash + cash sales
    // Payment method and amount, sales only, in the order the server listed them (the report
    // shows them in that order).
    std::vector<std::pair<QString, double>> byPayment;

    // Reads a server summary object; null or absent gives the empty summary.
    static ShiftSummary fromApi(const nlohmann::ordered_json& object);

    bool operator==(const ShiftSummary&) const = default;
};

// The shift controller's state: whether a call runs, the current shift, its server summary
// and the last failure.
struct ShiftState {
    bool busy = false;
    std::optional<Shift> shift;
    ShiftSummary summary;
    std::optional<QString> error;

    bool hasOpen() const { return shift && shift->isOpen(); }
    // Same shift and summary; the given busy flag and error (none given clears it).
    ShiftState copyWith(bool nextBusy, std::optional<QString> nextError = std::nullopt) const {
        ShiftState next = *this;
        next.busy = nextBusy;
        next.error = std::move(nextError);
        return next;
    }

    bool operator==(const ShiftState&) const = default;
};

// How the server's shift members are read as numbers: absent or null is 0, a number is taken,
// anything else is read from its text form and is 0 when that is no number.
double shiftNumber(const nlohmann::ordered_json& value);
int shiftCount(const nlohmann::ordered_json& value);

}  // namespace savdix
