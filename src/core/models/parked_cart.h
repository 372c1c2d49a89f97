#pragma once

#include "core/models/cart_line.h"

#include <QString>

#include <nlohmann/json.hpp>

#include <vector>

namespace savdix {

// A cart put on hold by one user, kept on this till only.
struct ParkedCart {
    QString id;
    QString label;
    QString createdAt;  // local time without a zone
    std::vector<CartLine> lines;

    double total() const;
    // Whole pieces: a weighed line counts as its quantity rounded up (0.35 kg counts 1).
    qint64 itemCount() const;

    // {"id", "label", "created_at", "lines"}; a line is the product's map plus "quantity" and
    // "discount".
    nlohmann::ordered_json toJson() const;
    // Absent or null: label "Mijoz", created_at empty, lines none, a line's quantity 1 and
    // discount 0. A member of the wrong type throws FormatError.
    static ParkedCart fromJson(const nlohmann::ordered_json& json);

    bool operator==(const ParkedCart&) const = default;
};

}  // namespace savdix
