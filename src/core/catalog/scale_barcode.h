#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace savdix {

// A weighing-scale label as read from its barcode.
struct ScaleScan {
    QString plu;           // four characters as printed, leading zeros kept
    double weight = 0;     // kilograms
    double price = 0;      // so'm; labels that carry a price are not read yet
    bool priceFlag = false;

    bool operator==(const ScaleScan&) const = default;
};

// Prefixes of the label codes the shop's scales print. A code is a scale code when it starts
// with any of them.
inline const QStringList scaleBarcodePrefixes = {QStringLiteral("21")};

// Twelve decimal digits (surrounding white space ignored): prefix (2), PLU (4), grams (5) and a
// last digit that is not checked. Anything else is not a scale code.
std::optional<ScaleScan> parseScaleBarcode(const QString& text);

}  // namespace savdix
