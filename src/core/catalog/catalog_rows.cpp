/*
 * Maps the server's product and category JSON objects to database rows and rejects members of the
 * wrong type with FormatError. Small readers treat an absent member and JSON null alike and name
 * the entry by its id in error texts. Picture paths are made absolute against an origin computed
 * once from the base URL by serverOrigin.
 */
#include "core/catalog/catalog_rows.h"

#include "core/common/errors.h"

namespace savdix {

namespace {

using json = nlohmann::ordered_json;

// A missing name yields a shared static null, so callers test `is_null()` instead of checking
// `find` themselves.
const json& member(const json& object, const char* name) {
    static const json absent;
    const auto found = object.find(name);
    return found == object.end() ? absent : *found;
}

// The id is dumped as JSON, so a text id 7 reads `entry "7"` and a numeric one reads `entry 7`.
std::string describe(const json& object) {
    const json& id = member(object, "id");
    return id.is_null() ? std::string("an entry without id") : "entry " + id.dump();
}

// A member stored "as sent": texts as they are, numbers in their written form, null as NULL.
// Flags, objects and arrays have no place in a text column.
std::optional<std::string> textMember(const json& object, const char* name) {
    const json& value = member(object, name);
    if (value.is_null()) {
        return std::nullopt;
    }
    if (value.is_string()) {
        return value.get<std::string>();
    }
    if (value.is_number()) {
        // A number keeps its written form: 42 becomes "42" and 4.5 becomes "4.5".
        return value.dump();
    }
    throw FormatError(describe(object) + ": \"" + name + "\" is not a text");
}

std::string requiredText(const json& object, const char* name) {
    auto text = textMember(object, name);
    // Absent and null both count as missing here, while an empty text passes.
    if (!text) {
        throw FormatError(describe(object) + ": \"" + name + "\" is missing");
    }
    return *std::move(text);
}

double numberMember(const json& object, const char* name, double fallback) {
    const json& value = member(object, name);
    if (value.is_null()) {
        return fallback;
    }
    if (!value.is_number()) {
        throw FormatError(describe(object) + ": \"" + name + "\" is not a number");
    }
    return value.get<double>();
}

void requireObject(const json& value, const char* what) {
    if (!value.is_object()) {
        throw FormatError(std::string("the server sent a ") + what + " that is not an object");
    }
}

}  // namespace

QString serverOrigin(const QString& baseUrl) {
    const qsizetype scheme = baseUrl.indexOf(QLatin1String("://"));
    const qsizetype hostStart = scheme < 0 ? 0 : scheme + 3;
    const qsizetype pathStart = baseUrl.indexOf(QLatin1Char('/'), hostStart);
    if (pathStart < 0) {
        return baseUrl;
    }
    const qsizetype cut = baseUrl.indexOf(QLatin1String("/api"), pathStart);
    return cut < 0 ? baseUrl : baseUrl.left(cut);
}

std::optional<std::string> imageAddress(const json& imageUrl, const QString& origin) {
    if (imageUrl.is_null()) {
        return std::nullopt;
    }
    if (!imageUrl.is_string()) {
        throw FormatError("a product's \"image_url\" is not a text");
    }
    QString address = QString::fromStdString(imageUrl.get<std::string>());
    if (address.isEmpty()) {
        return std::nullopt;
    }
    const qsizetype storage = address.indexOf(QLatin1String("/storage"));
    if (storage >= 0) {
        address = address.mid(storage);
    }
    if (address.startsWith(QLatin1String("http"))) {
        return address.toStdString();
    }
    if (!address.startsWith(QLatin1Char('/'))) {
        address.prepend(QLatin1Char('/'));
    }
    return (origin + address).toStdString();
}

bool isInactiveProduct(const json& product) {
    const json& active = member(product, "is_active");
    if (active.is_boolean()) {
        return !active.get<bool>();
    }
    // Only false or a numeric 0 marks a product inactive; an absent, null, text or 1 value leaves
    // it active.
    return active.is_number() && active.get<double>() == 0;
}

ProductRow productRow(const json& product, const QString& origin) {
    requireObject(product, "product");
    ProductRow row;
    row.id = requiredText(product, "id");
    row.name = requiredText(product, "name");
    row.barcode = textMember(product, "barcode");
    row.sku = textMember(product, "sku");
    row.mxik = textMember(product, "mxik");
    row.unit = textMember(product, "unit").value_or("pcs");
    const json& weighted = member(product, "is_weighted");
    // Only the boolean true sets 1, and a numeric 1 still yields 0.
    row.isWeighted = weighted.is_boolean() && weighted.get<bool>() ? 1 : 0;
    row.sellingPrice = numberMember(product, "selling_price", 0);
    row.discountPercent = numberMember(product, "discount_percent", 0);
    row.costPrice = numberMember(product, "purchase_price", 0);
    row.vatRate = numberMember(product, "vat_rate", 12);
    row.stock = numberMember(product, "stock", 0);
    const json& tracked = member(product, "track_stock");
    // Only an explicit false turns tracking off; absent or any other value keeps 1.
    row.trackStock = tracked.is_boolean() && !tracked.get<bool>() ? 0 : 1;
    row.categoryId = textMember(product, "category_id");
    row.imageUrl = imageAddress(member(product, "image_url"), origin);
    return row;
}

CategoryRow categoryRow(const json& category) {
    requireObject(category, "category");
    return CategoryRow{requiredText(category, "id"), requiredText(category, "name")};
}

}  // namespace savdix
