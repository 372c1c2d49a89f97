#pragma once

#include "core/models/stored_sale.h"

#include <QString>
#include <QTimeZone>

namespace savdix {

// Which records the sales list shows: every record, only sales, or only refunds.
namespace saletype {
inline constexpr const char* all = "all";
inline constexpr const char* sale = "sale";
inline constexpr const char* refund = "refund";
}  // namespace saletype

// Whether the sales list shows `stored` for the chosen type ("all", "sale" or "refund") and the
// search text. An empty (or blank) search shows every record of the type. Otherwise a record
// is found by the digits of the search inside its total written as a whole number (12345.6 is
// "12346"), or by the lower-cased, trimmed search inside its local date "dd.MM.yyyy HH:mm" (in
// `zone`) or its receipt number. A search without digits therefore looks at dates and receipt
// numbers only.
bool saleMatches(const StoredSale& stored, const QString& typeFilter, const QString& search,
                 const QTimeZone& zone = QTimeZone::systemTimeZone());

}  // namespace savdix
