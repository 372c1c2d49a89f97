#pragma once

#include <QChar>
#include <QString>

namespace savdix {

// Amounts and quantities as screens, receipts and reports write them. The digits, separators
// and rounding are spelt out here rather than taken from the platform's locale data, whose
// separators differ between versions.

inline constexpr QChar noBreakSpace{0x00A0};

// Uzbek-locale amount: groups of three digits split by a no-break space, a decimal comma and
// up to three decimals as needed. 1234567.5 → "1 234 567,5".
QString formatAmount(double value);

// Uzbek-locale amount brought to the nearest whole so'm, halves away from zero.
// 1234567.5 → "1 234 568".
QString formatWholeAmount(double value);

// English (United States) amount, as the shift report writes it: comma groups, a decimal
// point and up to three decimals as needed. 1234.5 → "1,234.5".
QString formatAmountEn(double value);

// The quantity text of the selling screens: a whole number without decimals, anything else
// with at most three decimals and a point. 3.0 → "3", 0.1234 → "0.123".
QString formatQuantity(double value);

// The quantity text of the printed receipt: three decimals with trailing zeros and a then
// trailing point removed. It writes every number as formatQuantity does.
QString formatReceiptQuantity(double value);

// Groups the digits of a whole number in threes with the given separator. -1234 → "-1 234".
QString groupThousands(qint64 value, QChar separator = noBreakSpace);

}  // namespace savdix
