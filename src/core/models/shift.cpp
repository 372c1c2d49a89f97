/*
 * Reads the server's shift and shift-summary objects into structs, accepting members whose JSON
 * type varies. shiftNumber turns any value into a finite double or 0. shiftCount builds on it to
 * produce an int and gives 0 for anything outside int range. Shift::fromApi needs an object with
 * an id and fills in status and opening time when they are missing. ShiftSummary::fromApi returns
 * the empty summary for a non-object and reads each member through these two helpers.
 */
#include "core/models/shift.h"

#include "core/auth/json_text.h"
#include "core/common/errors.h"
#include "core/format/date_text.h"

#include <cmath>
#include <limits>

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

}  // namespace

double shiftNumber(const json& value) {
    if (value.is_null()) {
        return 0;
    }
    if (value.is_number()) {
        return value.get<double>();
    }
    // Values that are neither number nor string are read from their dumped text: true becomes
    // "true" and then 0.
    const QString text = value.is_string() ? QString::fromStdString(value.get<std::string>())
                                           : QString::fromStdString(value.dump());
    bool ok = false;
    // Text is trimmed before parsing: " 12.5 " gives 12.5, "abc" gives 0.
    const double parsed = text.trimmed().toDouble(&ok);
    // A parse that yields infinity or NaN also gives 0.
    return ok && std::isfinite(parsed) ? parsed : 0;
}

int shiftCount(const json& value) {
    if (value.is_number_integer()) {
        // Widened to long double so the comparison with int's limits cannot overflow; 3000000000
        // gives 0.
        const auto wide = value.is_number_unsigned()
                              ? static_cast<long double>(value.get<std::uint64_t>())
                              : static_cast<long double>(value.get<std::int64_t>());
        if (wide > std::numeric_limits<int>::max() || wide < std::numeric_limits<int>::min()) {
            return 0;
        }
        return static_cast<int>(wide);
    }
    // Non-integers are truncated toward zero: 7.9 gives 7, -2.5 gives -2, "12" gives 12.
    const double number = std::trunc(shiftNumber(value));
    // A count beyond int is no count the server can mean.
    if (number > std::numeric_limits<int>::max() || number < std::numeric_limits<int>::min()) {
        return 0;
    }
    return static_cast<int>(number);
}

Shift Shift::fromApi(const json& object, const QDateTime& now) {
    if (!object.is_object()) {
        throw FormatError("the shift is not an object");
    }
    const std::optional<QString> id = jsonText(jsonMember(object, "id"));
    if (!id) {
        throw FormatError("the shift has no \"id\"");
    }
    Shift shift;
    shift.id = *id;
    shift.openingCash = shiftNumber(jsonMember(object, "opening_cash"));
    shift.status = jsonText(jsonMember(object, "status")).value_or(QStringLiteral("open"));
    const json& opened = jsonMember(object, "opened_at");
    // Only a string opened_at is parsed; any other type, or text that does not parse, falls back
    // to `now`.
    QDateTime openedAt =
        opened.is_string() ? parseIsoMoment(QString::fromStdString(opened.get<std::string>()))
                           : QDateTime();
    shift.openedAt = openedAt.isValid() ? openedAt : now;
    return shift;
}

ShiftSummary ShiftSummary::fromApi(const json& object) {
    ShiftSummary summary;
    if (!object.is_object()) {
        return summary;
    }
    summary.salesCount = shiftCount(jsonMember(object, "sales_count"));
    summary.totalSales = shiftNumber(jsonMember(object, "total_sales"));
    summary.refundCount = shiftCount(jsonMember(object, "refund_count"));
    summary.refundTotal = shiftNumber(jsonMember(object, "refund_total"));
    summary.cashSales = shiftNumber(jsonMember(object, "cash_sales"));
    summary.expectedCash = shiftNumber(jsonMember(object, "expected_cash"));
    const json& byPayment = jsonMember(object, "by_payment");
    // A by_payment that is not an object leaves the list empty; each amount is read leniently, so
    // "15000" gives 15000.
    if (byPayment.is_object()) {
        for (const auto& [method, amount] : byPayment.items()) {
            summary.byPayment.emplace_back(QString::fromStdString(method), shiftNumber(amount));
        }
    }
    return summary;
}

}  // namespace savdix
