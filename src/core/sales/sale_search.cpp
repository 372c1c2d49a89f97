#include "core/sales/sale_search.h"

#include "core/format/date_text.h"

#include <cmath>

namespace savdix {

namespace {

QString digitsOf(const QString& text) {
    QString digits;
    for (const QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits;
}

// The total as a whole number without grouping; a total that is no finite number is written
// as nothing, so that no search finds it by digits.
QString wholeTotal(double total) {
    if (!std::isfinite(total) || std::fabs(total) > 9e15) {
        return {};
    }
    return QString::number(static_cast<qint64>(std::llround(total)));
}

}  // namespace

bool saleMatches(const StoredSale& stored, const QString& typeFilter, const QString& search,
                 const QTimeZone& zone) {
    if (typeFilter != QLatin1String(saletype::all) && stored.sale.type != typeFilter) {
        return false;
    }
    const QString query = search.trimmed().toLower();
    if (query.isEmpty()) {
        return true;
    }
    const QString digits = digitsOf(query);
    if (!digits.isEmpty() && wholeTotal(stored.sale.total).contains(digits)) {
        return true;
    }
    if (formatLocalDateTime(stored.sale.soldAt, zone).contains(query)) {
        return true;
    }
    return stored.sale.receiptNumber.value_or(QString()).toLower().contains(query);
}

}  // namespace savdix
