#pragma once

#include <QString>

#include <optional>

namespace savdix {

// What the payment sheet hands to checkout for one part of the payment.
struct PaymentEntry {
    QString method;                   // "cash", "card", "mobile" or "credit"
    double amount = 0;
    std::optional<double> tendered;   // money handed over, for cash
    std::optional<QString> provider;  // for "mobile"

    bool operator==(const PaymentEntry&) const = default;
};

}  // namespace savdix
