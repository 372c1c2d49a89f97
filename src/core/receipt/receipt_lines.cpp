/*
 * Lays out receipt text at a fixed column count, padding with spaces to centre or justify and
 * cutting text that does not fit.
 */
#include "core/receipt/receipt_lines.h"

#include <algorithm>

namespace savdix {

QString ReceiptLines::blanks(qsizetype count) {
    return QString(std::max<qsizetype>(0, count), QLatin1Char(' '));
}

void ReceiptLines::add(const QString& line) {
    text_ += line;
    text_ += QLatin1Char('\n');
}

void ReceiptLines::center(const QString& s) {
    // Centring rounds down: a text of 5 units on width 32 gets 13 blanks.
    add(s.size() < width_ ? blanks((width_ - s.size()) / 2) + s : s.left(width_));
}

void ReceiptLines::lr(QString left, const QString& right) {
    const qsizetype gap = width_ - left.size() - right.size();
    if (gap >= 1) {
        add(left + blanks(gap) + right);
        return;
    }
    // Width 32 with a right part of 10: the left part keeps at most 21 units, so one blank still
    // fits.
    const qsizetype room = std::clamp<qsizetype>(width_ - right.size() - 1, 0, width_);
    if (left.size() > room) {
        left.truncate(room);
    }
    const qsizetype between =
        std::max<qsizetype>(1, std::min<qsizetype>(width_, width_ - left.size() - right.size()));
    add(left + blanks(between) + right);
}

void ReceiptLines::rule() { add(QString(width_, QLatin1Char('-'))); }

}  // namespace savdix
