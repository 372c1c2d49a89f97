/*
 * Generates a shop catalog from a seed alone and writes it into SQLite. CatalogGenerator::product
 * builds product i from its own Random stream, which mixes the seed with i, drawing in a fixed
 * order from the name, brand, size and price tables. isActive uses a second, differently mixed
 * stream, so the active flag never shifts a product's fields. ProductWriter binds one Product into
 * a prepared INSERT OR REPLACE. writeCatalog clears both tables, inserts the generator's
 * categories, then streams products 0..count-1 through one writer inside a single transaction.
 */
#include "support/catalog_generator.h"

#include <SQLiteCpp/Transaction.h>

#include <array>
#include <cmath>
#include <string>

namespace savdix::bench {

namespace {

// Selects the size list and unit of a non-weighed product; weighed appears only in weighedBases,
// and those products take the weighed branch instead.
enum class Kind { piece, liquid, length, weighed };

// category indexes categoryNames and so categories_, with 0 being "cat-01"; minPrice and maxPrice
// are both reachable selling prices before rounding to 100.
struct Base {
    const char* uzLatin;
    const char* uzCyrillic;
    const char* russian;
    int category;
    Kind kind;
    int minPrice;  // so'm, per unit or per kilogram
    int maxPrice;
};

// Everyday goods of a neighbourhood shop, each named in the three scripts a catalog mixes.
constexpr Base bases[] = {
    {"Sut", "Сут", "Молоко", 0, Kind::liquid, 9000, 16000},
    {"Qatiq", "Қатиқ", "Катык", 0, Kind::piece, 7000, 12000},
    {"Sariyogʻ", "Сариёғ", "Масло сливочное", 0, Kind::piece, 18000, 45000},
    {"Tvorog", "Творог", "Творог", 0, Kind::piece, 12000, 30000},
    {"Qaymoq", "Қаймоқ", "Сметана", 0, Kind::piece, 8000, 20000},
    {"Tuxum", "Тухум", "Яйца", 0, Kind::piece, 15000, 25000},
    {"Non", "Нон", "Лепёшка", 1, Kind::piece, 3000, 6000},
    {"Buxanka non", "Бухонка нон", "Хлеб формовой", 1, Kind::piece, 4000, 7000},
    {"Un", "Ун", "Мука", 1, Kind::piece, 8000, 60000},
    {"Mineral suv", "Минерал сув", "Минеральная вода", 2, Kind::liquid, 3000, 8000},
    {"Gazli ichimlik", "Газли ичимлик", "Газированный напиток", 2, Kind::liquid, 6000, 15000},
    {"Sharbat", "Шарбат", "Сок", 2, Kind::liquid, 9000, 25000},
    {"Kompot", "Компот", "Компот", 2, Kind::liquid, 8000, 18000},
    {"Kolbasa", "Колбаса", "Колбаса варёная", 3, Kind::piece, 30000, 90000},
    {"Sosiska", "Сосиска", "Сосиски", 3, Kind::piece, 25000, 60000},
    {"Shokolad", "Шоколад", "Шоколад", 6, Kind::piece, 8000, 40000},
    {"Muzqaymoq", "Музқаймоқ", "Мороженое", 6, Kind::piece, 4000, 20000},
    {"Kir yuvish kukuni", "Кир ювиш кукуни", "Стиральный порошок", 7, Kind::piece, 15000, 90000},
    {"Idish yuvish vositasi", "Идиш ювиш воситаси", "Средство для мытья посуды", 7, Kind::liquid,
     9000, 30000},
    {"Oqartiruvchi", "Оқартирувчи", "Отбеливатель", 7, Kind::liquid, 7000, 20000},
    {"Sovun", "Совун", "Мыло", 8, Kind::piece, 3000, 15000},
    {"Shampun", "Шампун", "Шампунь", 8, Kind::liquid, 15000, 60000},
    {"Tish pastasi", "Тиш пастаси", "Зубная паста", 8, Kind::piece, 8000, 35000},
    {"Hoʻl salfetka", "Ҳўл салфетка", "Влажные салфетки", 8, Kind::piece, 5000, 20000},
    {"Koʻk choy", "Кўк чой", "Чай зелёный", 9, Kind::piece, 8000, 40000},
    {"Qora choy", "Қора чой", "Чай чёрный", 9, Kind::piece, 8000, 45000},
    {"Qahva", "Қаҳва", "Кофе растворимый", 9, Kind::piece, 20000, 150000},
    {"Grechka", "Гречка", "Гречка", 10, Kind::piece, 12000, 25000},
    {"Makaron", "Макарон", "Макароны", 10, Kind::piece, 6000, 18000},
    {"Tuz", "Туз", "Соль", 10, Kind::piece, 2000, 5000},
    {"Paxta yogʻi", "Пахта ёғи", "Масло хлопковое", 11, Kind::liquid, 18000, 30000},
    {"Kungaboqar yogʻi", "Кунгабоқар ёғи", "Масло подсолнечное", 11, Kind::liquid, 17000, 32000},
    {"Ketchup", "Кетчуп", "Кетчуп", 11, Kind::piece, 8000, 20000},
    {"Mayonez", "Майонез", "Майонез", 11, Kind::piece, 8000, 25000},
    {"Goʻsht konservasi", "Гўшт консерваси", "Тушёнка", 12, Kind::piece, 25000, 45000},
    {"Tuzlangan bodring", "Тузланган бодринг", "Огурцы маринованные", 12, Kind::piece, 12000, 25000},
    {"Tomat pastasi", "Томат пастаси", "Томатная паста", 12, Kind::piece, 9000, 20000},
    {"Bolalar taglik", "Болалар таглик", "Подгузники", 13, Kind::piece, 60000, 180000},
    {"Bolalar boʻtqasi", "Болалар бўтқаси", "Детская каша", 13, Kind::piece, 20000, 60000},
    {"Paket", "Пакет", "Пакет", 14, Kind::piece, 200, 1000},
    {"Gugurt", "Гугурт", "Спички", 14, Kind::piece, 500, 2000},
    {"Sham", "Шам", "Свечи", 14, Kind::piece, 2000, 10000},
    {"Shnur", "Шнур", "Шнур бельевой", 14, Kind::length, 3000, 8000},
};

// Goods sold by weight, labelled by the shop's scale.
constexpr Base weighedBases[] = {
    {"Pishloq", "Пишлоқ", "Сыр", 0, Kind::weighed, 60000, 140000},
    {"Pechenye", "Печенье", "Печенье", 1, Kind::weighed, 25000, 60000},
    {"Mol goʻshti", "Мол гўшти", "Говядина", 3, Kind::weighed, 95000, 130000},
    {"Qoʻy goʻshti", "Қўй гўшти", "Баранина", 3, Kind::weighed, 110000, 150000},
    {"Tovuq", "Товуқ", "Курица", 3, Kind::weighed, 35000, 55000},
    {"Olma", "Олма", "Яблоки", 4, Kind::weighed, 12000, 30000},
    {"Uzum", "Узум", "Виноград", 4, Kind::weighed, 15000, 40000},
    {"Anor", "Анор", "Гранат", 4, Kind::weighed, 20000, 45000},
    {"Banan", "Банан", "Бананы", 4, Kind::weighed, 22000, 30000},
    {"Oʻrik", "Ўрик", "Абрикосы", 4, Kind::weighed, 15000, 35000},
    {"Kartoshka", "Картошка", "Картофель", 5, Kind::weighed, 4000, 9000},
    {"Piyoz", "Пиёз", "Лук репчатый", 5, Kind::weighed, 3000, 7000},
    {"Sabzi", "Сабзи", "Морковь", 5, Kind::weighed, 3000, 8000},
    {"Pomidor", "Помидор", "Помидоры", 5, Kind::weighed, 8000, 30000},
    {"Bodring", "Бодринг", "Огурцы", 5, Kind::weighed, 6000, 25000},
    {"Konfet", "Конфет", "Конфеты", 6, Kind::weighed, 40000, 120000},
    {"Holva", "Ҳолва", "Халва", 6, Kind::weighed, 30000, 60000},
    {"Guruch", "Гуруч", "Рис", 10, Kind::weighed, 14000, 32000},
    {"Noʻxat", "Нўхат", "Нут", 10, Kind::weighed, 15000, 25000},
    {"Shakar", "Шакар", "Сахар", 10, Kind::weighed, 12000, 16000},
};

constexpr const char* brands[] = {
    "Musaffo", "Lazzat", "Bahor", "Oltin Vodiy", "Nestle", "Coca-Cola", "Hydrolife", "Dilshod",
    "Samarqand", "Baraka", "Toshkent", "Zarafshon", "Andijon", "Турон", "Баҳор", "Весёлый молочник",
    "Простоквашино", "Агуша", "Ariel", "Fairy", "Colgate", "Ahmad Tea", "Jacobs", "Makfa",
    "Milliy", "Oqtepa", "Chortoq", "Nihol", "Rohat", "Asl", "Oʻzbegim", "Gʻalla",
};

constexpr const char* pieceSizes[] = {"250 g", "400 g", "500 g", "900 g", "1 kg", "2 kg",
                                      "3 kg",  "5 kg",  "10 dona", "20 dona"};
constexpr const char* liquidSizes[] = {"0,33 l", "0,5 l", "1 l", "1,5 l", "2 l", "5 l"};
constexpr const char* lengthSizes[] = {"10 m", "25 m", "50 m"};
constexpr const char* variants[] = {"klassik", "qulupnayli", "shokoladli", "vanilli", "limonli",
                                    "yengil",  "без сахара", "3,2%",       "2,5%",    "1,5%",
                                    "yangi",   "oilaviy",    "эконом",     "премиум"};
constexpr const char* grades[] = {"1-nav", "Oliy nav", "mahalliy", "import", "Farg'ona",
                                  "Surxondaryo", "весовой"};

constexpr const char* categoryNames[] = {
    "Sut mahsulotlari", "Non va unli mahsulotlar", "Ichimliklar", "Goʻsht va kolbasa",
    "Mevalar",          "Sabzavotlar",             "Shirinliklar", "Maishiy kimyo",
    "Gigiyena",         "Choy va qahva",           "Don va yormalar", "Yogʻ va soslar",
    "Konservalar",      "Bolalar uchun",           "Xoʻjalik mollari",
    "Yangi kelganlar",  // stays empty
};

// The array length at compile time, so each below() bound follows its table when entries are added
// or removed.
template <typename T, std::size_t N>
constexpr std::size_t countOf(const T (&)[N]) {
    return N;
}

// splitmix64: small, fast and identical on every platform (std distributions are not).
class Random {
public:
    explicit Random(std::uint64_t state) : state_(state) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Returns a value in [0, bound); bound must be positive.
    std::size_t below(std::size_t bound) { return static_cast<std::size_t>(next() % bound); }
    // Both ends are included: between(1, 5) draws below(5) and adds 1, giving 1..5; high must not
    // be below low.
    int between(int low, int high) { return low + static_cast<int>(below(high - low + 1)); }
    // A whole percentage in [0, 100).
    int percent() { return static_cast<int>(below(100)); }

private:
    std::uint64_t state_;
};

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// One draw picks the script with about a third each, which is how a catalog mixes Latin, Cyrillic
// and Russian names.
QString pick(Random& random, const Base& base) {
    switch (random.below(3)) {
        case 0:
            return utf8(base.uzLatin);
        case 1:
            return utf8(base.uzCyrillic);
        default:
            return utf8(base.russian);
    }
}

// width is a minimum: digits(42, 7) gives "0000042", and a value with more digits than width is
// kept whole.
QString digits(std::uint64_t value, int width) {
    return QString::number(value).rightJustified(width, QLatin1Char('0'));
}

// Rounds to the nearest multiple of step, with halves going away from zero: roundTo(12345, 100) is
// 12300 and roundTo(10455, 10) is 10460.
double roundTo(double value, double step) {
    return std::round(value / step) * step;
}

}  // namespace

// Builds ids "cat-01".."cat-16", one per categoryNames entry in order, so base.category 0 maps to
// "cat-01".
CatalogGenerator::CatalogGenerator(std::uint64_t seed) : seed_(seed) {
    for (std::size_t i = 0; i < countOf(categoryNames); ++i) {
        categories_.push_back({QStringLiteral("cat-%1").arg(i + 1, 2, 10, QLatin1Char('0')),
                               utf8(categoryNames[i])});
    }
}

// Weights digits 1, 3, 1, 3… from the left and returns what brings the sum to a multiple of ten.
// For "478123456789" the even positions sum to 32 and the odd ones to 32 × 3 = 96, for a total of
// 128, so the digit is 10 − 8 = 2. A total already ending in 0 gives (10 − 0) % 10 = 0. Only the
// first twelve characters count, and a shorter string sums fewer.
int CatalogGenerator::ean13CheckDigit(const QString& twelveDigits) {
    int sum = 0;
    for (int i = 0; i < 12 && i < twelveDigits.size(); ++i) {
        const int digit = twelveDigits.at(i).digitValue();
        sum += (i % 2 == 0) ? digit : 3 * digit;
    }
    return (10 - sum % 10) % 10;
}

// percent() is 0 about once in a hundred, so roughly 1% of indexes are inactive; the mix differs
// from product()'s, so this flag comes from a stream of its own.
bool CatalogGenerator::isActive(std::size_t index) const {
    Random random(seed_ ^ (index * 0xD1B54A32D192ED03ull) ^ 0xA5A5A5A5ull);
    return random.percent() != 0;
}

// Every field comes from one stream in a fixed order of draws, so inserting, removing or
// reordering a draw changes the later fields of every product and the catalog a seed gives.
Product CatalogGenerator::product(std::size_t index) const {
    Random random(seed_ ^ (index * 0x9E3779B97F4A7C15ull));
    // Every twentieth product (up to the PLU range) is weighed, so the PLU is known from the
    // index alone and never repeats.
    const bool weighed = index % 20 == 7 && index / 20 < pluCount;
    const Base& base = weighed ? weighedBases[random.below(countOf(weighedBases))]
                               : bases[random.below(countOf(bases))];

    Product p;
    // Ids are "p" plus the index padded to seven digits, e.g. "p0000042", and differ for each
    // index.
    p.id = QStringLiteral("p%1").arg(digits(index, 7));
    QString name = pick(random, base);
    if (weighed) {
        // About 60% of weighed names get a grade; other names always get a brand and a size, and
        // half of them also get a variant.
        if (random.percent() < 60) {
            name += QLatin1Char(' ') + utf8(grades[random.below(countOf(grades))]);
        }
    } else {
        name += QLatin1Char(' ') + utf8(brands[random.below(countOf(brands))]);
        // This ternary and the one below must test the kinds in the same order, or the drawn index
        // could run past the chosen list; piece sizes are the fallback.
        const auto* sizes = base.kind == Kind::liquid   ? liquidSizes
                            : base.kind == Kind::length ? lengthSizes
                                                        : pieceSizes;
        const std::size_t sizeCount = base.kind == Kind::liquid   ? countOf(liquidSizes)
                                      : base.kind == Kind::length ? countOf(lengthSizes)
                                                                  : countOf(pieceSizes);
        name += QLatin1Char(' ') + utf8(sizes[random.below(sizeCount)]);
        if (random.percent() < 50) {
            name += QLatin1Char(' ') + utf8(variants[random.below(countOf(variants))]);
        }
    }
    p.name = name;

    if (weighed) {
        p.sku = digits(index / 20 + 1, 4);
        p.unit = QStringLiteral("kg");
        p.isWeighted = true;
    } else {
        // 478 is Uzbekistan's GS1 prefix; multiplying by a power of 3 permutes 0..10^9-1, so
        // barcodes never repeat while looking random.
        if (random.percent() >= 2) {
            // About 2% of packaged products skip this and keep no barcode, which is written as
            // NULL; the body stays distinct only while indexes are below 10^9.
            const std::uint64_t body = (index * 387420489ull + seed_) % 1000000000ull;
            const QString twelve = QStringLiteral("478") + digits(body, 9);
            p.barcode = twelve + QString::number(ean13CheckDigit(twelve));
        }
        // For example, category 3 with index 1234 gives "C04-001234".
        p.sku = QStringLiteral("C%1-%2").arg(digits(base.category + 1, 2), digits(index, 6));
        p.unit = base.kind == Kind::length ? QStringLiteral("m") : QStringLiteral("pcs");
    }
    // Seventeen characters: "0", then category + 10 (10..24, always two digits), then fourteen
    // random digits; category 3 starts "013".
    p.mxik = QStringLiteral("0") + digits(base.category + 10, 2) +
             digits(random.next() % 100000000000000ull, 14);

    // The draw includes both bounds and is then rounded to 100 so'm.
    p.sellingPrice = roundTo(random.between(base.minPrice, base.maxPrice), 100);
    // Cost is 70..90% of the selling price, rounded to 10: 12300 at 85% is 10455, which gives
    // 10460.
    p.costPrice = roundTo(p.sellingPrice * (70 + random.below(21)) / 100.0, 10);
    if (random.percent() < 10) {
        // Roughly 10% get 5, 10, 15 or 20 percent; the rest keep Product's default.
        p.discountPercent = 5.0 * (1 + random.below(4));
    }
    p.vatRate = random.percent() < 5 ? 0 : 12;

    // One roll splits stock. Rolls 0..2 (3%) are empty and roll 3 (1%) is minus 1 to 5. Rolls 4..9
    // (6%) are low: up to 5 kg or 5 pieces. The rest get 5.001 to 80 kg or 6 to 500 pieces.
    // Weighed stock is drawn in grams and divided by 1000.
    const int stockRoll = random.percent();
    if (stockRoll < 3) {
        p.stock = 0;
    } else if (stockRoll < 4) {
        p.stock = -static_cast<double>(random.between(1, 5));
    } else if (stockRoll < 10) {
        p.stock = weighed ? random.between(1, 5000) / 1000.0 : random.between(1, 5);
    } else {
        p.stock = weighed ? random.between(5001, 80000) / 1000.0 : random.between(6, 500);
    }
    // Paket is never tracked and other products are untracked about 4% of the time; the && skips
    // the percent() draw for Paket, so that product's later draws come one step earlier in its
    // stream.
    p.trackStock = std::string(base.uzLatin) != "Paket" && random.percent() >= 4;

    // About 2% have no category; category index 15 never gets products, since no base uses it.
    if (random.percent() >= 2) {
        p.categoryId = categories_[static_cast<std::size_t>(base.category)].id;
    }
    if (random.percent() < 30) {
        p.imageUrl = QStringLiteral("https://img.savdix.example/p/%1.jpg").arg(p.id);
    }
    return p;
}

// The statement is prepared once and reused by every write. Its seventeen placeholders follow the
// column list, and the bind indexes in write must keep that order. The Database must outlive the
// writer.
ProductWriter::ProductWriter(SQLite::Database& db)
    : insert_(db,
              "INSERT OR REPLACE INTO products (id, name, barcode, sku, mxik, unit, is_weighted, "
              "selling_price, discount_percent, cost_price, vat_rate, stock, track_stock, "
              "category_id, image_url, is_active, updated_at) "
              "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)") {}

void ProductWriter::write(const Product& p, bool active, const QString& updatedAt) {
    // An absent optional binds SQL NULL through the value-less bind.
    const auto bindText = [this](int index, const std::optional<QString>& value) {
        if (value) {
            insert_.bind(index, value->toStdString());
        } else {
            insert_.bind(index);
        }
    };
    // Reset lets the statement from the previous exec run again; all seventeen parameters are
    // rebound below, so no value from the last row survives.
    insert_.reset();
    insert_.bind(1, p.id.toStdString());
    insert_.bind(2, p.name.toStdString());
    bindText(3, p.barcode);
    bindText(4, p.sku);
    bindText(5, p.mxik);
    insert_.bind(6, p.unit.toStdString());
    insert_.bind(7, p.isWeighted ? 1 : 0);
    insert_.bind(8, p.sellingPrice);
    insert_.bind(9, p.discountPercent);
    insert_.bind(10, p.costPrice);
    insert_.bind(11, p.vatRate);
    insert_.bind(12, p.stock);
    insert_.bind(13, p.trackStock ? 1 : 0);
    bindText(14, p.categoryId);
    bindText(15, p.imageUrl);
    insert_.bind(16, active ? 1 : 0);
    insert_.bind(17, updatedAt.toStdString());
    insert_.exec();
}

// SQLite::Transaction rolls back in its destructor if an exception escapes before commit, so a
// failed write leaves the old tables in place.
void writeCatalog(SQLite::Database& db, const CatalogGenerator& generator, std::size_t count) {
    SQLite::Transaction transaction(db);
    db.exec("DELETE FROM products");
    db.exec("DELETE FROM categories");
    {
        SQLite::Statement insert(db, "INSERT INTO categories (id, name) VALUES (?, ?)");
        for (const auto& category : generator.categories()) {
            insert.reset();
            insert.bind(1, category.id.toStdString());
            insert.bind(2, category.name.toStdString());
            insert.exec();
        }
    }
    ProductWriter writer(db);
    for (std::size_t i = 0; i < count; ++i) {
        // Every row shares the writer's default updatedAt; products are made one at a time, so
        // memory stays flat whatever count is.
        writer.write(generator.product(i), generator.isActive(i));
    }
    transaction.commit();
}

}  // namespace savdix::bench
