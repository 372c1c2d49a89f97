#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>

namespace savdix {

// A person who may buy on credit, with what they owe (so'm).
struct Customer {
    QString id;
    QString name;
    std::optional<QString> phone;
    std::optional<QString> cardCode;
    double debtBalance = 0;
    std::optional<QString> branchId;

    // A `customers` row as a JSON object keyed by column. "id" and "name" must be texts and a
    // debt, when present, a number; anything else throws FormatError.
    static Customer fromRow(const nlohmann::ordered_json& row);
    // A server customer: an id, name, phone, card code or branch may be a text or a number (taken
    // in its written form); a missing name is empty. A missing id, a member of any other type
    // or a debt that is present but no number throws FormatError.
    static Customer fromApi(const nlohmann::ordered_json& object);
    // The row to store, stamped with `updatedAt` (local time without a zone).
    nlohmann::ordered_json toRow(const QString& updatedAt) const;

    Customer withDebt(double debt) const {
        Customer next = *this;
        next.debtBalance = debt;
        return next;
    }

    bool operator==(const Customer&) const = default;
};

}  // namespace savdix
