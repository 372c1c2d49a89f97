#include "core/auth/inn_input.h"

namespace savdix {

QString innDigits(const QString& typed) {
    QString digits;
    for (const QChar c : typed) {
        // Only ASCII digits: the server knows no other kind.
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    return digits;
}

bool isInnLength(const QString& digits) { return digits.size() == 9 || digits.size() == 14; }

}  // namespace savdix
