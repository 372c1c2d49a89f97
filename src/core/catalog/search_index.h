#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace savdix {

// Tracked stock above zero and at or below this counts as low, whatever the unit.
inline constexpr int lowStockThreshold = 5;

// What a stock filter of the product list keeps.
enum class StockFilter { all, out, low };

// Which products a search or list wants, and how many.
struct CatalogFilter {
    std::optional<std::string> categoryId;
    StockFilter stock = StockFilter::all;
};

// The catalog's search structure in memory: for each product of `products` its rowid, its id,
// the search keys (searchKey) of name, barcode and SKU, and what the filters read. Answers the
// ranked search, the name-ordered list, category counts and key lookups in a few milliseconds
// over a million products. Not thread-safe: one thread (the database worker) owns it.
//
// Layout: a base of entries sorted by (name bytes, rowid), built in one go off the worker,
// followed by a tail of entries added since (new products, changed names or codes). An entry
// whose product changed its keys or its category is marked dead and its successor goes to the
// tail; changes of stock, flags or rowid are made in place. Once the tail grows long, the owner builds
// a new base.
class SearchIndex {
public:
    // One product as the table holds it.
    struct Row {
        std::int64_t rowid = 0;
        std::string id;
        std::string name;
        std::string barcode;  // empty for NULL
        std::string sku;      // empty for NULL
        std::optional<std::string> categoryId;
        double stock = 0;  // NaN when the column holds no number
        bool tracked = false;
        bool active = false;
    };

    // A search hit: the row to read and its rank (0 exact barcode .. 5 anywhere).
    struct Hit {
        std::int64_t rowid;
        int rank;
    };

    // Gives the stored name of a row; asked only when hits of the base and of the tail must be
    // put in one order.
    using NameOf = std::function<std::string(std::int64_t rowid)>;

    // Collects rows (in any order) and builds the base; the heavy part runs wherever `finish`
    // is called. Rows are kept packed until then, so a million of them stay small.
    class Builder {
    public:
        void add(const Row& row);
        std::size_t size() const { return staged_.size(); }
        std::unique_ptr<SearchIndex> finish();

    private:
        struct Staged {
            std::int64_t rowid;
            double stock;
            std::uint32_t offset;      // into text_: stored name, name key, barcode key, SKU
                                       // key, id
            std::uint32_t nameLength;  // of the stored name
            std::uint16_t nameKeyLength, barcodeKeyLength, skuKeyLength, idLength;
            std::uint32_t category;  // index into categories_, or noCategory
            std::uint8_t flags;
        };
        std::string_view storedName(const Staged& staged) const;

        std::vector<Staged> staged_;
        std::string text_;
        std::vector<std::string> categories_;
        std::unordered_map<std::string, std::uint32_t> categoryIds_;
    };

    SearchIndex();
    ~SearchIndex();
    SearchIndex(const SearchIndex&) = delete;
    SearchIndex& operator=(const SearchIndex&) = delete;

    // Takes in the current state of one product; an inactive product stays known but is never
    // listed or counted.
    void upsert(const Row& row);
    // The product is no longer in the table.
    void remove(std::string_view id);

    // Active products whose name, barcode or SKU key contains `key` (a searchKey, not empty),
    // best first: key equals the barcode, the SKU; barcode, SKU, name starts with it; the rest.
    // Equal ranks by name bytes, then rowid, as SQLite's ORDER BY name over a table scan.
    std::vector<Hit> search(std::string_view key, const CatalogFilter& filter, int limit,
                            const NameOf& nameOf) const;
    // Active products in name order (then rowid), with the filter.
    std::vector<Hit> list(const CatalogFilter& filter, int limit, const NameOf& nameOf) const;

    // Rows of live entries whose barcode or SKU key equals `key`; the caller checks the exact
    // column text.
    std::vector<std::int64_t> withCodeKey(std::string_view key) const;

    // Active products per category id, and in all.
    std::vector<std::pair<std::string, std::int64_t>> categoryCounts() const;
    std::int64_t activeCount() const { return activeCount_; }

    std::size_t baseSize() const { return baseSize_; }
    std::size_t tailSize() const { return entries_.size() - baseSize_; }
    std::size_t liveSize() const { return liveCount_; }
    // Bytes held by the structure, for the benchmark's memory figure.
    std::size_t memoryBytes() const;

private:
    struct Entry {
        std::int64_t rowid;
        double stock;
        std::uint32_t textOffset;  // name key, barcode key, SKU key, id, one after the other
        std::uint32_t nameHash;    // of the stored name: a renamed product moves in the order
        std::uint16_t nameLength, barcodeLength, skuLength, idLength;
        std::uint32_t category;    // index into categories_, or noCategory
        std::uint8_t flags;
    };
    using Signature = std::array<std::uint64_t, 2>;

    static constexpr std::uint32_t noCategory = std::numeric_limits<std::uint32_t>::max();
    enum Flag : std::uint8_t {
        live = 1,         // the product's current entry
        active = 2,
        tracked = 4,
        sameNameAsPrevious = 8,  // base only: same stored name as the entry before it
    };

    struct Keys {
        std::string_view name, barcode, sku, id;
    };
    struct Query;

    Keys keysOf(std::size_t slot) const;
    std::uint32_t categoryIndex(const std::optional<std::string>& id);
    bool passes(const Entry& entry, const CatalogFilter& filter, std::uint32_t category) const;
    struct Fields {
        std::int64_t rowid;
        double stock;
        std::string_view id;
        std::uint32_t nameHash;
        std::uint32_t category;
        std::uint8_t flags;
    };
    std::size_t append(const Fields& fields, std::string_view nameKey, std::string_view barcodeKey,
                       std::string_view skuKey);
    void count(const Entry& entry, int delta);
    std::vector<Hit> run(const Query& query, const CatalogFilter& filter, int limit,
                         const NameOf& nameOf) const;
    // A match of the base: the first slot of its run of equal names, and its row.
    struct Candidate {
        std::uint32_t run;
        std::int64_t rowid;
    };
    using Buckets = std::array<std::vector<Candidate>, 6>;  // one per rank
    std::uint32_t runStart(std::size_t slot) const;
    int rankFor(const Query& query, std::size_t slot, const Keys& keys, bool barcodePrefix,
                bool skuPrefix, bool namePrefix) const;
    static std::vector<Hit> bestOf(Buckets& buckets, std::size_t wanted);
    // Absent when the prefix members do not fill the answer; then, if every member was
    // looked at, `all` holds each of them that passes the filter, by rank.
    std::optional<std::vector<Hit>> prefixHits(const Query& query, const CatalogFilter& filter,
                                               std::uint32_t category, std::size_t wanted,
                                               std::optional<Buckets>& all) const;
    // `prefixMembers`: every base match of ranks 0 to 4, known beforehand (from prefixHits).
    std::vector<Hit> walkBase(const Query& query, const CatalogFilter& filter,
                              std::uint32_t category, std::size_t wanted,
                              std::optional<Buckets> prefixMembers) const;

    // Slots by id: open addressing over a power-of-two table; 0 is empty, ~0 a removed slot.
    std::optional<std::size_t> find(std::string_view id) const;
    void mapId(std::string_view id, std::size_t slot);
    void unmapId(std::string_view id);
    void growIdTable();

    std::vector<Entry> entries_;
    std::vector<Signature> signatures_;
    std::string text_;
    std::size_t baseSize_ = 0;
    std::vector<std::string> tailNames_;  // stored names of the tail entries, by tail position
    // Base slots sorted by barcode, SKU and name key: how many base entries start with a
    // prefix tells the search when it has seen every one of them.
    std::vector<std::uint32_t> byBarcode_, bySku_, byName_;
    // Base slots of each category in order, for walks with a category. An entry whose category
    // changes leaves the base for the tail, so these lists never miss a member.
    std::vector<std::vector<std::uint32_t>> categorySlots_;
    std::vector<std::uint32_t> idTable_;
    std::size_t idUsed_ = 0;  // filled or removed cells
    std::vector<std::string> categories_;
    std::unordered_map<std::string, std::uint32_t> categoryIds_;
    std::vector<std::int64_t> categoryActive_;
    std::int64_t activeCount_ = 0;
    std::size_t liveCount_ = 0;
};

}  // namespace savdix
