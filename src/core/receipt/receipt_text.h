#pragma once

#include "core/models/sale.h"

#include <QString>

#include <optional>

namespace savdix {

class Clock;

// Characters a receipt line holds (UTF-16 code units): 32 on 58 mm paper, 42 on anything else.
int receiptLineWidth(int paperWidth);

// The fixed-width text of a sale or refund for the receipt printer: fixed Uzbek words, whole
// amounts grouped with no-break spaces, every line ending in "\n". `clock` gives the time
// printed when the sale's own moment cannot be read (the system clock without one).
QString buildReceiptText(const Sale& sale, const std::optional<QString>& subtitle,
                         const std::optional<QString>& cashierName, const QString& title,
                         const std::optional<QString>& terminalName, int paperWidth,
                         const Clock* clock = nullptr);

}  // namespace savdix
