/*
 * Converts customers between three JSON shapes: a local `customers` row read by fromRow, a server
 * object read by fromApi, and the row that toRow writes back. fromRow wants texts for its text
 * members, while fromApi also takes numbers in their written form through serverText. Both share
 * debtOf for the balance. Any member of the wrong type throws FormatError naming that member, so a
 * damaged row never quietly becomes a default.
 */
#include "core/models/customer.h"

#include "core/auth/json_text.h"
#include "core/common/errors.h"

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

// Only the type is checked: an empty text passes here, unlike mapread::requiredText.
QString requiredText(const json& row, const char* key) {
    const json& value = jsonMember(row, key);
    if (!value.is_string()) {
        throw FormatError(std::string("the customer's \"") + key + "\" is not a text");
    }
    return QString::fromStdString(value.get<std::string>());
}

std::optional<QString> optionalText(const json& row, const char* key) {
    const json& value = jsonMember(row, key);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (!value.is_string()) {
        throw FormatError(std::string("the customer's \"") + key + "\" is not a text");
    }
    return QString::fromStdString(value.get<std::string>());
}

// A null debt means nothing owed, so it reads as 0; a boolean is refused because is_number() is
// false for it.
double debtOf(const json& object) {
    const json& value = jsonMember(object, "debt_balance");
    if (value.is_null()) {
        return 0;
    }
    if (!value.is_number()) {
        throw FormatError("the customer's \"debt_balance\" is not a number");
    }
    return value.get<double>();
}

// An absent optional becomes JSON null, which optionalText reads back as nullopt, so phone, card
// code and branch survive a toRow/fromRow round trip.
json textOrNull(const std::optional<QString>& text) {
    return text ? json(text->toStdString()) : json(nullptr);
}

}  // namespace

Customer Customer::fromRow(const json& row) {
    Customer customer;
    customer.id = requiredText(row, "id");
    customer.name = requiredText(row, "name");
    customer.phone = optionalText(row, "phone");
    customer.cardCode = optionalText(row, "card_code");
    customer.debtBalance = debtOf(row);
    customer.branchId = optionalText(row, "branch_id");
    return customer;
}

namespace {

// A server member kept as text: a text as it is, a number in its written form (ids and codes
// come as numbers from some servers), null as absent. A flag, list or object is refused.
std::optional<QString> serverText(const json& object, const char* key) {
    const json& value = jsonMember(object, key);
    if (value.is_string() || value.is_number() || value.is_null()) {
        return jsonText(value);
    }
    throw FormatError(std::string("the customer's \"") + key + "\" is not a text");
}

}  // namespace

Customer Customer::fromApi(const json& object) {
    // Refused before any member is read, so the member readers only ever see an object.
    if (!object.is_object()) {
        throw FormatError("the customer is not an object");
    }
    const std::optional<QString> id = serverText(object, "id");
    // Every other member may be absent, but a customer without an id is refused.
    if (!id) {
        throw FormatError("the customer has no \"id\"");
    }
    Customer customer;
    customer.id = *id;
    // A missing name becomes empty text rather than an error, unlike fromRow.
    customer.name = serverText(object, "name").value_or(QString());
    customer.phone = serverText(object, "phone");
    customer.cardCode = serverText(object, "card_code");
    customer.debtBalance = debtOf(object);
    customer.branchId = serverText(object, "branch_id");
    return customer;
}

// ordered_json keeps insertion order, so the row's members come out in the order written below.
json Customer::toRow(const QString& updatedAt) const {
    json row = json::object();
    row["id"] = id.toStdString();
    row["name"] = name.toStdString();
    row["phone"] = textOrNull(phone);
    row["card_code"] = textOrNull(cardCode);
    row["branch_id"] = textOrNull(branchId);
    row["debt_balance"] = debtBalance;
    row["updated_at"] = updatedAt.toStdString();
    return row;
}

}  // namespace savdix
