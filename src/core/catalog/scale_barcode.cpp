#include "core/catalog/scale_barcode.h"

#include <algorithm>

namespace savdix {

namespace {

constexpr int codeLength = 12;

bool allDecimalDigits(const QString& text) {
    // Only ASCII digits: a scanner never sends other scripts' digits, and a code that holds
    // them is not ours.
    return std::all_of(text.cbegin(), text.cend(),
                       [](QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); });
}

}  // namespace

std::optional<ScaleScan> parseScaleBarcode(const QString& text) {
    const QString code = text.trimmed();
    // A sign would also make a number, but no prefix starts with one, so digits only is the
    // same rule.
    if (code.size() != codeLength || !allDecimalDigits(code)) {
        return std::nullopt;
    }
    const bool known = std::any_of(scaleBarcodePrefixes.cbegin(), scaleBarcodePrefixes.cend(),
                                   [&code](const QString& prefix) { return code.startsWith(prefix); });
    if (!known) {
        return std::nullopt;
    }
    ScaleScan scan;
    scan.plu = code.mid(2, 4);
    scan.weight = code.mid(6, 5).toInt() / 1000.0;
    return scan;
}

}  // namespace savdix
