// A page of the catalog download as the server sends it: the entries of "data", each read as
// a product row (or skipped as inactive), and as the product model reads a stored product.
#include "core/catalog/catalog_rows.h"
#include "core/common/bounded_json.h"
#include "core/common/errors.h"
#include "core/models/product.h"
#include "fuzz_input.h"

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const nlohmann::ordered_json page = parseBoundedJson(fuzz::bytes(data, size), "The products answer");
        const auto entries = page.is_object() ? page.find("data") : page.end();
        if (!page.is_object() || entries == page.end() || !entries->is_array()) {
            return 0;
        }
        for (const auto& entry : *entries) {
            try {
                if (!isInactiveProduct(entry)) {
                    const ProductRow row = productRow(entry, QStringLiteral("http://127.0.0.1:8765"));
                    fuzz::require(!row.id.empty(), "a product row always has an id");
                }
            } catch (const FormatError&) {
            }
            try {
                (void)Product::fromMap(entry);
            } catch (const FormatError&) {
            }
        }
    } catch (const FormatError&) {
    }
    return 0;
}
