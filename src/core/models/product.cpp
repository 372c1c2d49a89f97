/*
 * Reads and writes Product as JSON objects. fromMap checks that the input is an object, then hands
 * readProductFields a small adapter whose methods call this file's typed readers. The list of
 * fields is read there, while the type rules live here. toMap writes every field back, with flags
 * as 1 or 0 so that fromMap accepts its own output.
 */
#include "core/models/product.h"

#include "core/common/errors.h"
#include "core/models/product_fields.h"

#include <string>

namespace savdix {

namespace {

using Json = nlohmann::ordered_json;

// The member, or null when it is absent or null: both mean "use the default".
const Json* member(const Json& map, const char* key) {
    // Unlike mapread's member, this does not reject a non-object; fromMap checks that before any
    // member is read.
    const auto found = map.find(key);
    if (found == map.end() || found->is_null()) {
        return nullptr;
    }
    return &*found;
}

[[noreturn]] void wrongType(const char* key, const char* expected, const Json& value) {
    throw FormatError(std::string("Product member \"") + key + "\" must be " + expected + ", not " +
                      value.type_name());
}

// Shared by the required and optional readers, so a wrong type gives the same message from either.
QString text(const Json& value, const char* key) {
    if (!value.is_string()) {
        wrongType(key, "text", value);
    }
    return QString::fromStdString(value.get_ref<const std::string&>());
}

// Only absence and type are checked: an empty id or name passes.
QString requiredText(const Json& map, const char* key) {
    const Json* value = member(map, key);
    if (!value) {
        throw FormatError(std::string("Product member \"") + key + "\" is missing");
    }
    return text(*value, key);
}

std::optional<QString> optionalText(const Json& map, const char* key) {
    const Json* value = member(map, key);
    if (!value) {
        return std::nullopt;
    }
    return text(*value, key);
}

// Absent or null gives the caller's fallback; an integer converts, so 5 reads as 5.0.
double real(const Json& map, const char* key, double fallback) {
    const Json* value = member(map, key);
    if (!value) {
        return fallback;
    }
    // is_number() is false for booleans, so `true` is a type error rather than 1.
    if (!value->is_number()) {
        wrongType(key, "a number", *value);
    }
    return value->get<double>();
}

// Only an integer is accepted: 1 means weighed and any other integer (0, 2) means not. The values
// 1.0 and true throw.
bool readIsWeighted(const Json& map) {
    const Json* value = member(map, "is_weighted");
    if (!value) {
        return false;
    }
    if (!value->is_number_integer()) {
        wrongType("is_weighted", "an integer", *value);
    }
    return *value == 1;
}

// Rows written before the column existed carry no value and count as tracked; older stored
// carts may hold a JSON boolean. Anything else that is not 1 means untracked, without error.
bool readTrackStock(const Json& map) {
    // Worked cases: absent gives true, false gives false, 1 or 1.0 gives true, 0 gives false, and
    // the text "1" gives false with no error.
    const Json* value = member(map, "track_stock");
    if (!value) {
        return true;
    }
    if (value->is_boolean()) {
        return value->get<bool>();
    }
    return value->is_number() && value->get<double>() == 1.0;
}

Json textOrNull(const std::optional<QString>& value) {
    return value ? Json(value->toStdString()) : Json(nullptr);
}

}  // namespace

Product Product::fromMap(const Json& map) {
    if (!map.is_object()) {
        throw FormatError(std::string("A product must be an object, not ") + map.type_name());
    }
    // The members as a JSON object holds them.
    struct Members {
        // Held by reference, so the adapter is valid only during the readProductFields call below.
        const Json& map;
        // The savdix:: qualifier is needed: unqualified, the name would find this one-argument
        // member function rather than the file's two-argument reader.
        QString requiredText(const char* key) const { return savdix::requiredText(map, key); }
        std::optional<QString> optionalText(const char* key) const {
            return savdix::optionalText(map, key);
        }
        double real(const char* key, double fallback) const {
            return savdix::real(map, key, fallback);
        }
        bool isWeighted() const { return readIsWeighted(map); }
        bool trackStock() const { return readTrackStock(map); }
    };
    return readProductFields(Members{map});
}

Json Product::toMap() const {
    Json map = Json::object();
    map["id"] = id.toStdString();
    map["name"] = name.toStdString();
    map["barcode"] = textOrNull(barcode);
    map["sku"] = textOrNull(sku);
    map["mxik"] = textOrNull(mxik);
    map["unit"] = unit.toStdString();
    // Written as the integer 1 or 0 because readIsWeighted refuses anything but an integer.
    map["is_weighted"] = isWeighted ? 1 : 0;
    map["selling_price"] = sellingPrice;
    map["discount_percent"] = discountPercent;
    map["cost_price"] = costPrice;
    map["vat_rate"] = vatRate;
    map["stock"] = stock;
    // Written as 1 or 0, which readTrackStock reads back as tracked or untracked.
    map["track_stock"] = trackStock ? 1 : 0;
    map["category_id"] = textOrNull(categoryId);
    map["image_url"] = textOrNull(imageUrl);
    return map;
}

}  // namespace savdix
