/*
 * Fills one tenant's categories and products with demo data from the catalog tables. seedCatalog
 * writes all demo categories, then numbers products from 1: weighed goods first, then up to four
 * service rows, then packaged goods that packagedRow builds from a running index. A fixed-seed
 * random generator decides stock, tracking, discount, activity and picture for each product, so
 * the same inputs give the same catalog. ProductRow carries one product from the row builders to
 * the insert.
 */
#include "product_seeder.h"

#include "catalog_data.h"
#include "ean13.h"

#include <SQLiteCpp/Statement.h>

#include <random>

namespace savdix::backoffice {

namespace {

struct ProductRow {
    std::string name;
    std::string category;
    std::optional<std::string> barcode;
    std::optional<std::string> sku;
    std::string unit = "pcs";
    bool weighted = false;
    double price = 0;
};

// Prices end in hundreds of so'm, like shelf labels do.
double roundPrice(double price) {
    // Rounds to the nearest 100 by adding a half before truncating: 12,345 gives 123.95, which
    // truncates to 123, so the result is 12,300.
    return static_cast<double>(static_cast<long long>(price / 100.0 + 0.5)) * 100.0;
}

const char* barcodePrefix(std::size_t index) {
    static const char* prefixes[] = {"478", "478", "478", "460", "869", "590"};
    return prefixes[index % 6];
}

// Every brand and size of every goods kind, walked kind by kind so that the first products
// already cover all categories.
ProductRow packagedRow(std::size_t index) {
    const auto& goods = demoGoods();
    // Counted on the first call and kept, so later calls assume demoGoods() has not changed since.
    static const std::size_t combos = [&goods] {
        std::size_t n = 0;
        for (const auto& g : goods) {
            n += g.brands.size() * g.sizes.size();
        }
        return n;
    }();
    // The index splits into a round and a place within one full walk. If the first goods kind has
    // 2 brands and 3 sizes, rest 4 picks brand 1, size 1 of that kind, and rest 6 moves on to the
    // next kind.
    const std::size_t cycle = index / combos;
    std::size_t rest = index % combos;
    for (const auto& g : goods) {
        const std::size_t n = g.brands.size() * g.sizes.size();
        if (rest < n) {
            const std::size_t brand = rest / g.sizes.size();
            const std::size_t size = rest % g.sizes.size();
            ProductRow row;
            row.name = g.name + " «" + g.brands[brand] + "» " + g.sizes[size];
            // Later rounds are other lines of the same goods, as shops stock them.
            static const char* lines[] = {"", "yangi qadoq", "premium", "eko", "oilaviy", "mini"};
            if (cycle > 0 && cycle < 6) {
                row.name += std::string(" ") + lines[cycle];
            } else if (cycle >= 6) {
                row.name += " #" + std::to_string(cycle + 1);
            }
            row.category = g.category;
            // Each size step adds 60% and each brand step adds 7%: brand 1, size 1 costs base ×
            // 1.6 × 1.07 = base × 1.712 before rounding.
            row.price = roundPrice(g.basePrice * (1.0 + 0.6 * static_cast<double>(size)) *
                                   (1.0 + 0.07 * static_cast<double>(brand)));
            row.barcode = ean13(barcodePrefix(index), 100000 + index);
            return row;
        }
        rest -= n;
    }
    return {};
}

ProductRow weighedRow(const WeighedGoods& goods) {
    ProductRow row;
    row.name = goods.name;
    row.category = goods.category;
    row.sku = goods.plu;
    row.unit = "kg";
    row.weighted = true;
    row.price = goods.pricePerKg;
    return row;
}

ProductRow serviceRow(std::size_t index) {
    static const char* services[] = {"Paket (kichik)", "Paket (katta)", "Sovgʻa qadoqlash",
                                     "Пакет фирменный"};
    static const double prices[] = {500, 1000, 5000, 1500};
    ProductRow row;
    row.name = services[index % 4];
    row.category = "12";
    row.price = prices[index % 4];
    row.sku = "S" + std::to_string(100 + index % 4);
    return row;
}

}  // namespace

std::size_t seedCatalog(SQLite::Database& db, const std::string& tenantId,
                        std::optional<std::size_t> count, const std::string& now) {
    SQLite::Statement category(
        db,
        "INSERT INTO categories (id, tenant_id, name_uz, name_uz_cyrl, name_ru, "
        "name_en, sort_order) VALUES (?, ?, ?, ?, ?, ?, ?)");
    int order = 0;
    for (const auto& c : demoCategories()) {
        // One prepared statement is reused: reset clears the previous step before rebinding.
        // sort_order runs 1, 2, 3… in table order.
        category.reset();
        category.bind(1, c.id);
        category.bind(2, tenantId);
        category.bind(3, c.uz);
        category.bind(4, c.uzCyrl);
        category.bind(5, c.ru);
        category.bind(6, c.en);
        category.bind(7, ++order);
        category.exec();
    }

    const auto& weighed = demoWeighedGoods();
    // Weighed goods and the untracked services first, then packaged goods up to the total.
    const std::size_t services = 4;
    // Without a count, 1500 products are written. fixed is capped, so a count smaller than the
    // number of weighed goods yields only the first weighed rows.
    const std::size_t total = count.value_or(1500);
    const std::size_t fixed = std::min(total, weighed.size() + services);

    SQLite::Statement insert(
        db,
        "INSERT INTO products (seq, id, tenant_id, name, barcode, sku, mxik, unit, is_weighted, "
        "selling_price, discount_percent, purchase_price, vat_rate, stock, track_stock, "
        "category_id, image_url, is_active, updated_at) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 12, ?, ?, ?, ?, ?, ?)");
    // The seed is fixed. Each product takes a roll and then one stock draw, so reordering or
    // adding draws shifts the values of every later product.
    std::mt19937 random(20240601);
    std::uniform_int_distribution<int> percent(0, 99);
    for (std::size_t i = 0; i < total; ++i) {
        ProductRow row;
        bool tracked = true;
        if (i < fixed) {
            if (i < weighed.size()) {
                row = weighedRow(weighed[i]);
            } else {
                row = serviceRow(i - weighed.size());
                tracked = false;
            }
        } else {
            row = packagedRow(i - fixed);
        }
        // The roll gives about 4% sold out, 2% untracked (rolls 4 and 5), 10% discounted and 2%
        // inactive. For example, roll 93 gives 5 × (1 + 1) = 10% off.
        const int roll = percent(random);
        // Weighed goods get 5 to 79.25 kg; other goods get an even count from 0 to 198.
        double stock =
            row.weighted ? 5.0 + percent(random) * 0.75 : static_cast<double>(percent(random) * 2);
        if (roll < 4) {
            stock = 0;  // sold out
        }
        if (tracked && roll >= 4 && roll < 6) {
            tracked = false;
        }
        const double discount = roll >= 90 ? 5.0 * (1 + roll % 4) : 0.0;
        const bool active = !(roll == 50 || roll == 51);
        const std::string id = std::to_string(i + 1);

        insert.reset();
        insert.bind(1, static_cast<int64_t>(i + 1));
        insert.bind(2, id);
        insert.bind(3, tenantId);
        insert.bind(4, row.name);
        if (row.barcode)
            insert.bind(5, *row.barcode);
        else
            insert.bind(5);
        if (row.sku)
            insert.bind(6, *row.sku);
        else
            insert.bind(6);
        // For i = 1 this is "0" + 2000000000007919, because the product is taken modulo 10^12
        // before the addition.
        insert.bind(7, "0" + std::to_string(2000000000000000LL +
                                            static_cast<long long>(i) * 7919 % 1000000000000LL));
        insert.bind(8, row.unit);
        insert.bind(9, row.weighted ? 1 : 0);
        insert.bind(10, row.price);
        insert.bind(11, discount);
        insert.bind(12, roundPrice(row.price * 0.78));
        // Placeholder 13 is stock because vat_rate is written as the literal 12 in the SQL, which
        // moves every later placeholder down by one.
        insert.bind(13, stock);
        insert.bind(14, tracked ? 1 : 0);
        insert.bind(15, row.category);
        // Most products have a picture; the rest show the till's placeholder.
        if (roll % 7 != 3) {
            insert.bind(16, "/storage/products/" + id + ".png");
        } else {
            insert.bind(16);
        }
        insert.bind(17, active ? 1 : 0);
        insert.bind(18, now);
        insert.exec();
    }
    return total;
}

}  // namespace savdix::backoffice
