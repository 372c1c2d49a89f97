/*
 * Stores held carts as JSON and reads them back. toJson flattens each line into its product's map
 * plus "quantity" and "discount". fromJson rebuilds each line through Product::fromMap and the
 * mapread defaults. total and itemCount are worked out from the lines on every call.
 */
#include "core/models/parked_cart.h"

#include "core/common/errors.h"
#include "core/models/map_read.h"

#include <cmath>
#include <string>

namespace savdix {

namespace {

using Json = nlohmann::ordered_json;

// Older stores wrote the id as it came, so a number is still an id.
QString idText(const Json& json) {
    const auto found = json.find("id");
    // An absent or null id gives an empty id rather than an error.
    if (found == json.end() || found->is_null()) {
        return {};
    }
    if (found->is_string()) {
        return QString::fromStdString(found->get_ref<const std::string&>());
    }
    if (found->is_number()) {
        // dump gives the number's JSON form: 42 becomes "42".
        return QString::fromStdString(found->dump());
    }
    throw FormatError(std::string("A held cart's id must be text, not ") + found->type_name());
}

// The stored discount is taken as written rather than recomputed by CartLine::of, so a held cart
// keeps the discount it had when it was held.
CartLine lineFromJson(const Json& json) {
    CartLine line;
    line.product = Product::fromMap(json);
    // A line without a quantity counts as one piece.
    line.quantity = mapread::realOr(json, "quantity", 1);
    line.discount = mapread::realOr(json, "discount", 0);
    return line;
}

}  // namespace

double ParkedCart::total() const {
    double sum = 0.0;
    // Each lineTotal is already clamped at zero, so the sum is never negative.
    for (const auto& line : lines) {
        sum += line.lineTotal();
    }
    return sum;
}

qint64 ParkedCart::itemCount() const {
    qint64 count = 0;
    for (const auto& line : lines) {
        // Rounded up per line: 0.35 kg and 2.1 kg count 1 and 3, so the cart counts 4.
        count += static_cast<qint64>(std::ceil(line.quantity));
    }
    return count;
}

Json ParkedCart::toJson() const {
    Json lineArray = Json::array();
    for (const auto& line : lines) {
        Json map = line.product.toMap();
        map["quantity"] = line.quantity;
        map["discount"] = line.discount;
        lineArray.push_back(std::move(map));
    }
    Json json = Json::object();
    // The id is always written as text; the numeric form idText accepts is read but never written.
    json["id"] = id.toStdString();
    json["label"] = label.toStdString();
    json["created_at"] = createdAt.toStdString();
    json["lines"] = std::move(lineArray);
    return json;
}

ParkedCart ParkedCart::fromJson(const Json& json) {
    if (!json.is_object()) {
        throw FormatError(std::string("A held cart must be an object, not ") + json.type_name());
    }
    ParkedCart cart;
    cart.id = idText(json);
    cart.label = mapread::textOr(json, "label", QStringLiteral("Mijoz"));
    cart.createdAt = mapread::textOr(json, "created_at", {});
    const auto lines = json.find("lines");
    // A missing or null "lines" leaves the cart empty instead of failing.
    if (lines != json.end() && !lines->is_null()) {
        if (!lines->is_array()) {
            throw FormatError(std::string("A held cart's lines must be a list, not ") +
                              lines->type_name());
        }
        for (const auto& line : *lines) {
            cart.lines.push_back(lineFromJson(line));
        }
    }
    return cart;
}

}  // namespace savdix
