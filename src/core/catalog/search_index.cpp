#include "core/catalog/search_index.h"

#include "core/catalog/search_key.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <tuple>

namespace savdix {

namespace {

constexpr std::size_t maxKeyLength = 0xFFFF;

std::uint32_t hashName(std::string_view name) {
    return static_cast<std::uint32_t>(std::hash<std::string_view>{}(name));
}

bool startsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && !prefix.empty() && text[0] == prefix[0] &&
           text.compare(0, prefix.size(), prefix) == 0;
}

// Two 64-bit words: which letters and digits occur (exact for a-z and 0-9, other bytes share
// the rest) and which pairs of neighbouring bytes (hashed). A product can contain a text only
// if it has all of the text's bits, which settles most products without looking at the text.
using Signature = std::array<std::uint64_t, 2>;

int letterBit(unsigned char c) {
    if (c >= 'a' && c <= 'z') {
        return c - 'a';
    }
    if (c >= '0' && c <= '9') {
        return 26 + (c - '0');
    }
    return 36 + c % 28;
}

int pairBit(unsigned char a, unsigned char b) {
    const std::uint64_t mixed = (static_cast<std::uint64_t>(a) << 8 | b) * 0x9E3779B97F4A7C15ull;
    return static_cast<int>(mixed >> 58);
}

void addSignature(Signature& signature, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        signature[0] |= 1ull << letterBit(c);
        if (i + 1 < text.size()) {
            signature[1] |= 1ull << pairBit(c, static_cast<unsigned char>(text[i + 1]));
        }
    }
}

// The rank of a product that starts its barcode, SKU or name key with the text (exact barcode,
// exact SKU, barcode, SKU, name prefix), or -1 when none of them does.
int prefixRank(std::size_t keyLength, std::size_t barcodeLength, std::size_t skuLength,
               bool barcodePrefix, bool skuPrefix, bool namePrefix) {
    if (barcodePrefix && barcodeLength == keyLength) {
        return 0;
    }
    if (skuPrefix && skuLength == keyLength) {
        return 1;
    }
    if (barcodePrefix) {
        return 2;
    }
    if (skuPrefix) {
        return 3;
    }
    return namePrefix ? 4 : -1;
}

// Past this many prefix members the sorted arrays are no quicker than the walk.
constexpr std::size_t prefixMembersLimit = 250000;

std::uint16_t clampLength(std::size_t length) {
    return static_cast<std::uint16_t>(std::min(length, maxKeyLength));
}

}  // namespace

// A search prepared once: its key, signature and how many base entries match it exactly or
// by prefix, per field.
struct SearchIndex::Query {
    enum Count { exactBarcode, exactSku, barcodePrefix, skuPrefix, namePrefix, counts };

    bool ranked = false;
    std::string_view key;
    Signature signature{};
    std::array<std::size_t, counts> total{};
    // Where the base's barcode, SKU and name prefix members stand in the sorted arrays.
    enum Field { barcode, sku, name, fields };
    std::array<std::pair<std::size_t, std::size_t>, fields> members{};
};

// --- building ---------------------------------------------------------------------------------

void SearchIndex::Builder::add(const Row& row) {
    Staged staged{};
    staged.rowid = row.rowid;
    staged.stock = row.stock;
    staged.offset = static_cast<std::uint32_t>(text_.size());
    staged.nameLength = static_cast<std::uint32_t>(row.name.size());
    const std::string nameKey = searchKey(row.name);
    const std::string barcodeKey = searchKey(row.barcode);
    const std::string skuKey = searchKey(row.sku);
    staged.nameKeyLength = clampLength(nameKey.size());
    staged.barcodeKeyLength = clampLength(barcodeKey.size());
    staged.skuKeyLength = clampLength(skuKey.size());
    staged.idLength = clampLength(row.id.size());
    if (text_.size() + row.name.size() + 4 * maxKeyLength >=
        std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("the search index is full");
    }
    text_.append(row.name);
    text_.append(std::string_view(nameKey).substr(0, staged.nameKeyLength));
    text_.append(std::string_view(barcodeKey).substr(0, staged.barcodeKeyLength));
    text_.append(std::string_view(skuKey).substr(0, staged.skuKeyLength));
    text_.append(std::string_view(row.id).substr(0, staged.idLength));
    staged.category = noCategory;
    if (row.categoryId) {
        const auto [found, added] =
            categoryIds_.try_emplace(*row.categoryId, static_cast<std::uint32_t>(categories_.size()));
        if (added) {
            categories_.push_back(*row.categoryId);
        }
        staged.category = found->second;
    }
    staged.flags = live | (row.active ? active : 0) | (row.tracked ? tracked : 0);
    staged_.push_back(staged);
}

std::string_view SearchIndex::Builder::storedName(const Staged& staged) const {
    return std::string_view(text_).substr(staged.offset, staged.nameLength);
}

std::unique_ptr<SearchIndex> SearchIndex::Builder::finish() {
    std::sort(staged_.begin(), staged_.end(), [this](const Staged& a, const Staged& b) {
        const int order = storedName(a).compare(storedName(b));
        return order != 0 ? order < 0 : a.rowid < b.rowid;
    });
    auto index = std::make_unique<SearchIndex>();
    std::vector<std::uint32_t> categoryOf;
    for (const auto& id : categories_) {
        categoryOf.push_back(index->categoryIndex(id));
    }
    index->entries_.reserve(staged_.size() + staged_.size() / 16 + 64);
    index->signatures_.reserve(index->entries_.capacity());
    // The stored names stay out of the index's text: it keeps the keys and ids, and room for a
    // tail as long as the one that starts the next build.
    std::size_t keyBytes = 0;
    for (const Staged& staged : staged_) {
        keyBytes += staged.nameKeyLength + staged.barcodeKeyLength + staged.skuKeyLength +
                    staged.idLength;
    }
    index->text_.reserve(keyBytes + keyBytes / 16 + 4096);
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        const Staged& staged = staged_[i];
        const std::string_view name = storedName(staged);
        std::string_view rest = std::string_view(text_).substr(staged.offset + staged.nameLength);
        const auto take = [&rest](std::size_t length) {
            const std::string_view part = rest.substr(0, length);
            rest.remove_prefix(length);
            return part;
        };
        const std::string_view nameKey = take(staged.nameKeyLength);
        const std::string_view barcodeKey = take(staged.barcodeKeyLength);
        const std::string_view skuKey = take(staged.skuKeyLength);
        const std::string_view id = take(staged.idLength);
        const Fields fields{staged.rowid,
                            staged.stock,
                            id,
                            hashName(name),
                            staged.category == noCategory ? noCategory : categoryOf[staged.category],
                            staged.flags};
        const std::size_t slot = index->append(fields, nameKey, barcodeKey, skuKey);
        if (i > 0 && storedName(staged_[i - 1]) == name) {
            index->entries_[slot].flags |= sameNameAsPrevious;
        }
    }
    staged_ = {};
    text_ = {};
    index->baseSize_ = index->entries_.size();
    index->categorySlots_.resize(index->categories_.size());
    for (std::size_t slot = 0; slot < index->baseSize_; ++slot) {
        const std::uint32_t category = index->entries_[slot].category;
        if (category != noCategory) {
            index->categorySlots_[category].push_back(static_cast<std::uint32_t>(slot));
        }
    }

    const auto sortBy = [&index](std::vector<std::uint32_t>& slots, std::string_view Keys::*field) {
        slots.resize(index->baseSize_);
        for (std::size_t i = 0; i < slots.size(); ++i) {
            slots[i] = static_cast<std::uint32_t>(i);
        }
        std::sort(slots.begin(), slots.end(), [&index, field](std::uint32_t a, std::uint32_t b) {
            return index->keysOf(a).*field < index->keysOf(b).*field;
        });
    };
    sortBy(index->byBarcode_, &Keys::barcode);
    sortBy(index->bySku_, &Keys::sku);
    sortBy(index->byName_, &Keys::name);
    return index;
}

SearchIndex::SearchIndex() = default;
SearchIndex::~SearchIndex() = default;

std::size_t SearchIndex::append(const Fields& fields, std::string_view nameKey,
                                std::string_view barcodeKey, std::string_view skuKey) {
    if (entries_.size() >= std::numeric_limits<std::uint32_t>::max() - 1 ||
        text_.size() + 4 * maxKeyLength >= std::numeric_limits<std::uint32_t>::max()) {
        throw std::length_error("the search index is full");
    }
    // A build that read a product twice (rewritten while it read) keeps only the last reading;
    // the changes the build missed are taken in after it anyway.
    remove(fields.id);
    Entry entry{};
    entry.rowid = fields.rowid;
    entry.stock = fields.stock;
    entry.textOffset = static_cast<std::uint32_t>(text_.size());
    entry.nameHash = fields.nameHash;
    entry.nameLength = clampLength(nameKey.size());
    entry.barcodeLength = clampLength(barcodeKey.size());
    entry.skuLength = clampLength(skuKey.size());
    entry.idLength = clampLength(fields.id.size());
    entry.category = fields.category;
    entry.flags = fields.flags;
    text_.append(nameKey.substr(0, entry.nameLength));
    text_.append(barcodeKey.substr(0, entry.barcodeLength));
    text_.append(skuKey.substr(0, entry.skuLength));
    text_.append(fields.id.substr(0, entry.idLength));

    if ((idUsed_ + 1) * 10 > idTable_.size() * 7) {
        growIdTable();  // before the new entry exists, so it is mapped once
    }
    const std::size_t slot = entries_.size();
    entries_.push_back(entry);
    Signature signature{};
    const Keys keys = keysOf(slot);
    addSignature(signature, keys.name);
    addSignature(signature, keys.barcode);
    addSignature(signature, keys.sku);
    signatures_.push_back(signature);
    mapId(keys.id, slot);
    ++liveCount_;
    count(entries_[slot], +1);
    return slot;
}

SearchIndex::Keys SearchIndex::keysOf(std::size_t slot) const {
    const Entry& e = entries_[slot];
    const char* text = text_.data() + e.textOffset;
    Keys keys;
    keys.name = {text, e.nameLength};
    text += e.nameLength;
    keys.barcode = {text, e.barcodeLength};
    text += e.barcodeLength;
    keys.sku = {text, e.skuLength};
    text += e.skuLength;
    keys.id = {text, e.idLength};
    return keys;
}

std::uint32_t SearchIndex::categoryIndex(const std::optional<std::string>& id) {
    if (!id) {
        return noCategory;
    }
    const auto found = categoryIds_.find(*id);
    if (found != categoryIds_.end()) {
        return found->second;
    }
    const auto index = static_cast<std::uint32_t>(categories_.size());
    categories_.push_back(*id);
    categoryActive_.push_back(0);
    categoryIds_.emplace(*id, index);
    return index;
}

void SearchIndex::count(const Entry& entry, int delta) {
    if ((entry.flags & live) && (entry.flags & active)) {
        activeCount_ += delta;
        if (entry.category != noCategory) {
            categoryActive_[entry.category] += delta;
        }
    }
}

// --- following the table ------------------------------------------------------------------------

void SearchIndex::upsert(const Row& row) {
    const std::string nameKey = searchKey(row.name);
    const std::string barcodeKey = searchKey(row.barcode);
    const std::string skuKey = searchKey(row.sku);
    if (const auto slot = find(row.id)) {
        Entry& entry = entries_[*slot];
        const Keys keys = keysOf(*slot);
        if (keys.name == std::string_view(nameKey).substr(0, maxKeyLength) &&
            keys.barcode == std::string_view(barcodeKey).substr(0, maxKeyLength) &&
            keys.sku == std::string_view(skuKey).substr(0, maxKeyLength) &&
            entry.nameHash == hashName(row.name) &&
            entry.category == categoryIndex(row.categoryId)) {
            // Same place in every order and in its category's slots: change what the filters
            // read, in place.
            count(entry, -1);
            entry.rowid = row.rowid;
            entry.stock = row.stock;
            entry.flags = static_cast<std::uint8_t>((entry.flags & (live | sameNameAsPrevious)) |
                                                    (row.active ? active : 0) |
                                                    (row.tracked ? tracked : 0));
            count(entry, +1);
            return;
        }
        remove(row.id);
    }
    const Fields fields{row.rowid,
                        row.stock,
                        row.id,
                        hashName(row.name),
                        categoryIndex(row.categoryId),
                        static_cast<std::uint8_t>(live | (row.active ? active : 0) |
                                                  (row.tracked ? tracked : 0))};
    append(fields, nameKey, barcodeKey, skuKey);
    tailNames_.push_back(row.name);
}

void SearchIndex::remove(std::string_view id) {
    const auto slot = find(id);
    if (!slot) {
        return;
    }
    Entry& entry = entries_[*slot];
    count(entry, -1);
    entry.flags = static_cast<std::uint8_t>(entry.flags & ~live);
    --liveCount_;
    unmapId(id);
}

std::optional<std::size_t> SearchIndex::find(std::string_view id) const {
    if (idTable_.empty()) {
        return std::nullopt;
    }
    id = id.substr(0, maxKeyLength);
    const std::size_t mask = idTable_.size() - 1;
    for (std::size_t i = std::hash<std::string_view>{}(id) & mask;; i = (i + 1) & mask) {
        const std::uint32_t cell = idTable_[i];
        if (cell == 0) {
            return std::nullopt;
        }
        if (cell != ~0u && keysOf(cell - 1).id == id) {
            return cell - 1;
        }
    }
}

void SearchIndex::mapId(std::string_view id, std::size_t slot) {
    const std::size_t mask = idTable_.size() - 1;
    std::size_t i = std::hash<std::string_view>{}(id) & mask;
    while (idTable_[i] != 0 && idTable_[i] != ~0u) {
        i = (i + 1) & mask;
    }
    if (idTable_[i] == 0) {
        ++idUsed_;
    }
    idTable_[i] = static_cast<std::uint32_t>(slot + 1);
}

void SearchIndex::unmapId(std::string_view id) {
    const std::size_t mask = idTable_.size() - 1;
    id = id.substr(0, maxKeyLength);
    for (std::size_t i = std::hash<std::string_view>{}(id) & mask;; i = (i + 1) & mask) {
        const std::uint32_t cell = idTable_[i];
        if (cell == 0) {
            return;
        }
        if (cell != ~0u && keysOf(cell - 1).id == id) {
            idTable_[i] = ~0u;  // the cells after it stay reachable
            return;
        }
    }
}

void SearchIndex::growIdTable() {
    std::size_t capacity = 1024;
    while (capacity * 10 < (liveCount_ + 1) * 16) {
        capacity *= 2;
    }
    idTable_.assign(capacity, 0);
    idUsed_ = 0;
    for (std::size_t slot = 0; slot < entries_.size(); ++slot) {
        if (entries_[slot].flags & live) {
            const std::size_t mask = capacity - 1;
            std::size_t i = std::hash<std::string_view>{}(keysOf(slot).id) & mask;
            while (idTable_[i] != 0) {
                i = (i + 1) & mask;
            }
            idTable_[i] = static_cast<std::uint32_t>(slot + 1);
            ++idUsed_;
        }
    }
}

// --- answering ----------------------------------------------------------------------------------

bool SearchIndex::passes(const Entry& entry, const CatalogFilter& filter,
                         std::uint32_t category) const {
    if ((entry.flags & (live | active)) != (live | active)) {
        return false;
    }
    if (filter.categoryId && entry.category != category) {
        return false;
    }
    switch (filter.stock) {
        case StockFilter::out:
            return (entry.flags & tracked) && entry.stock <= 0;
        case StockFilter::low:
            return (entry.flags & tracked) && entry.stock > 0 && entry.stock <= lowStockThreshold;
        case StockFilter::all:
            break;
    }
    return true;
}

std::vector<SearchIndex::Hit> SearchIndex::search(std::string_view key, const CatalogFilter& filter,
                                                  int limit, const NameOf& nameOf) const {
    if (key.empty()) {
        return {};
    }
    Query query;
    query.ranked = true;
    query.key = key;
    addSignature(query.signature, key);
    const auto rangeIn = [this, key](const std::vector<std::uint32_t>& slots,
                                     std::string_view Keys::*field, bool exact) {
        const auto keyOf = [this, field](std::uint32_t slot) { return keysOf(slot).*field; };
        const auto lower = std::partition_point(slots.begin(), slots.end(), [&](std::uint32_t s) {
            return keyOf(s) < key;
        });
        const auto upper = std::partition_point(lower, slots.end(), [&](std::uint32_t s) {
            const std::string_view k = keyOf(s);
            return exact ? k == key : startsWith(k, key);
        });
        return std::pair{static_cast<std::size_t>(lower - slots.begin()),
                         static_cast<std::size_t>(upper - slots.begin())};
    };
    const auto sizeOf = [](std::pair<std::size_t, std::size_t> range) {
        return range.second - range.first;
    };
    query.members[Query::barcode] = rangeIn(byBarcode_, &Keys::barcode, false);
    query.members[Query::sku] = rangeIn(bySku_, &Keys::sku, false);
    query.members[Query::name] = rangeIn(byName_, &Keys::name, false);
    query.total[Query::exactBarcode] = sizeOf(rangeIn(byBarcode_, &Keys::barcode, true));
    query.total[Query::exactSku] = sizeOf(rangeIn(bySku_, &Keys::sku, true));
    query.total[Query::barcodePrefix] = sizeOf(query.members[Query::barcode]);
    query.total[Query::skuPrefix] = sizeOf(query.members[Query::sku]);
    query.total[Query::namePrefix] = sizeOf(query.members[Query::name]);
    return run(query, filter, limit, nameOf);
}

std::vector<SearchIndex::Hit> SearchIndex::list(const CatalogFilter& filter, int limit,
                                                const NameOf& nameOf) const {
    return run(Query{}, filter, limit, nameOf);
}

// The rank of a product for this search, or -1 when it does not match.
int SearchIndex::rankFor(const Query& query, std::size_t slot, const Keys& keys, bool barcodePrefix,
                         bool skuPrefix, bool namePrefix) const {
    if (!query.ranked) {
        return 5;
    }
    const std::string_view key = query.key;
    const int prefix = prefixRank(key.size(), keys.barcode.size(), keys.sku.size(), barcodePrefix,
                                  skuPrefix, namePrefix);
    if (prefix >= 0) {
        return prefix;
    }
    const Signature& has = signatures_[slot];
    if ((query.signature[0] & ~has[0]) || (query.signature[1] & ~has[1])) {
        return -1;
    }
    if (keys.name.find(key) != std::string_view::npos ||
        keys.barcode.find(key) != std::string_view::npos ||
        keys.sku.find(key) != std::string_view::npos) {
        return 5;
    }
    return -1;
}

std::uint32_t SearchIndex::runStart(std::size_t slot) const {
    // Runs of equal names are short: found by looking at the neighbours.
    while (slot > 0 && (entries_[slot].flags & sameNameAsPrevious)) {
        --slot;
    }
    return static_cast<std::uint32_t>(slot);
}

std::vector<SearchIndex::Hit> SearchIndex::bestOf(Buckets& buckets, std::size_t wanted) {
    std::vector<Hit> hits;
    const auto order = [](const Candidate& a, const Candidate& b) {
        return std::tie(a.run, a.rowid) < std::tie(b.run, b.rowid);
    };
    for (std::size_t rank = 0; rank < buckets.size() && hits.size() < wanted; ++rank) {
        auto& bucket = buckets[rank];
        const std::size_t take = std::min(wanted - hits.size(), bucket.size());
        std::partial_sort(bucket.begin(), bucket.begin() + static_cast<std::ptrdiff_t>(take),
                          bucket.end(), order);
        for (std::size_t i = 0; i < take; ++i) {
            hits.push_back({bucket[i].rowid, static_cast<int>(rank)});
        }
    }
    return hits;
}

// Every base product of ranks 0 to 4 starts its barcode, SKU or name key with the text, so the
// sorted key arrays hold all of them: when they fill the answer, no walk over the base is
// needed. A text that starts the names of "s..." or "sa..." products would otherwise be walked
// to from "a" on. Nothing (and no walk saved) when they do not fill it.
//
// Only the best `wanted` are kept (the worst on top of a heap). A member whose rank cannot be
// better than the worst kept, and whose slot lies past the worst's run of equal names, cannot
// take a place: it is passed over on its slot number alone, without reading its entry or keys.
// For a short text whose members lie in the arrays roughly in name order, as most do, nearly
// all of a hundred thousand members go that way.
std::optional<std::vector<SearchIndex::Hit>> SearchIndex::prefixHits(
    const Query& query, const CatalogFilter& filter, std::uint32_t category, std::size_t wanted,
    std::optional<Buckets>& all) const {
    std::size_t members = 0;
    for (const auto& [from, to] : query.members) {
        members += to - from;
    }
    if (members > prefixMembersLimit || members < wanted) {
        return std::nullopt;
    }
    const std::string_view key = query.key;
    struct Ranked {
        int rank;
        std::uint32_t run;
        std::int64_t rowid;
        bool operator<(const Ranked& other) const {
            return std::tie(rank, run, rowid) < std::tie(other.rank, other.run, other.rowid);
        }
    };
    std::vector<Ranked> best;  // a max-heap once it holds `wanted`
    best.reserve(wanted + 1);
    std::size_t worstRunEnd = 0;  // where the run of the worst kept ends
    const auto runEnd = [this](std::size_t slot) {
        ++slot;
        while (slot < baseSize_ && (entries_[slot].flags & sameNameAsPrevious)) {
            ++slot;
        }
        return slot;
    };
    // A product is taken from the first array it stands in (barcode, SKU, name), so once.
    // `lowestRank` is the best rank a member of [from, to) can have there.
    const auto take = [&](const std::vector<std::uint32_t>& slots, Query::Field field,
                          std::size_t from, std::size_t to, int lowestRank) {
        for (std::size_t i = from; i < to; ++i) {
            const std::uint32_t slot = slots[i];
            if (best.size() == wanted) {
                const Ranked& worst = best.front();
                if (lowestRank > worst.rank || (lowestRank == worst.rank && slot >= worstRunEnd)) {
                    continue;
                }
            }
            const Keys keys = keysOf(slot);
            const bool barcodePrefix = startsWith(keys.barcode, key);
            const bool skuPrefix = startsWith(keys.sku, key);
            if ((field != Query::barcode && barcodePrefix) || (field == Query::name && skuPrefix)) {
                continue;
            }
            const Entry& entry = entries_[slot];
            if (!passes(entry, filter, category)) {
                continue;
            }
            const Ranked candidate{prefixRank(key.size(), keys.barcode.size(), keys.sku.size(),
                                              barcodePrefix, skuPrefix, startsWith(keys.name, key)),
                                   runStart(slot), entry.rowid};
            if (best.size() < wanted) {
                best.push_back(candidate);
                if (best.size() < wanted) {
                    continue;
                }
                std::make_heap(best.begin(), best.end());
            } else if (candidate < best.front()) {
                std::pop_heap(best.begin(), best.end());
                best.back() = candidate;
                std::push_heap(best.begin(), best.end());
            } else {
                continue;
            }
            worstRunEnd = runEnd(best.front().run);
        }
    };
    const auto exact = [&query](Query::Count count) { return query.total[count]; };
    const auto [barcodeFrom, barcodeTo] = query.members[Query::barcode];
    const auto [skuFrom, skuTo] = query.members[Query::sku];
    const auto [nameFrom, nameTo] = query.members[Query::name];
    // Exact keys stand first in their range. A barcode that only starts with the text ranks 2,
    // or 1 when its SKU is the text; a SKU that only starts with it ranks 3.
    take(byBarcode_, Query::barcode, barcodeFrom, barcodeFrom + exact(Query::exactBarcode), 0);
    take(byBarcode_, Query::barcode, barcodeFrom + exact(Query::exactBarcode), barcodeTo,
         exact(Query::exactSku) > 0 ? 1 : 2);
    take(bySku_, Query::sku, skuFrom, skuFrom + exact(Query::exactSku), 1);
    take(bySku_, Query::sku, skuFrom + exact(Query::exactSku), skuTo, 3);
    take(byName_, Query::name, nameFrom, nameTo, 4);
    if (best.size() < wanted) {
        // Nothing was passed over (only a full heap passes members over): these are all.
        all.emplace();
        for (const Ranked& ranked : best) {
            (*all)[static_cast<std::size_t>(ranked.rank)].push_back({ranked.run, ranked.rowid});
        }
        return std::nullopt;
    }
    std::sort(best.begin(), best.end());
    std::vector<Hit> hits;
    hits.reserve(best.size());
    for (const Ranked& ranked : best) {
        hits.push_back({ranked.rowid, ranked.rank});
    }
    return hits;
}

// Walks the base in name order, sorting matches into one bucket per rank; each bucket keeps the
// first `limit` it meets, which are its best. The walk stops as soon as the answer is settled:
// going through the ranks in order, a rank whose members have all been met adds its bucket, and
// the first rank whose bucket fills what is left settles it. Every member of ranks 0 to 4 also
// starts a key with the text, and the sorted key arrays say how many there are, so the walk
// knows when it has met them all. Ties of name are settled by rowid, so a run of equal names
// is always walked to its end.
std::vector<SearchIndex::Hit> SearchIndex::walkBase(const Query& query, const CatalogFilter& filter,
                                                    std::uint32_t category, std::size_t wanted,
                                                    std::optional<Buckets> prefixMembers) const {
    const std::string_view key = query.key;

    // With the prefix members known, ranks 0 to 4 are complete before the walk, which then only
    // looks for the rest: a category walk can stop as soon as those fill the answer instead of
    // going on to meet every prefix member of every category.
    const bool prefixesKnown = prefixMembers.has_value();
    Buckets buckets = prefixesKnown ? std::move(*prefixMembers) : Buckets{};
    std::array<std::size_t, Query::counts> seen{};
    if (prefixesKnown) {
        seen = query.total;
    }
    const auto settled = [&] {
        std::size_t taken = 0;
        for (std::size_t rank = 0; rank < buckets.size(); ++rank) {
            if (taken + buckets[rank].size() >= wanted) {
                return true;
            }
            if (rank == 5 || seen[rank] != query.total[rank]) {
                return false;
            }
            taken += buckets[rank].size();
        }
        return false;
    };


    const auto runEndAfter = [this](std::size_t slot) {
        ++slot;
        while (slot < baseSize_ && (entries_[slot].flags & sameNameAsPrevious)) {
            ++slot;
        }
        return slot;
    };

    // With a category, only that category's slots are walked (in the same order).
    static const std::vector<std::uint32_t> none;
    const std::vector<std::uint32_t>* only = nullptr;
    if (filter.categoryId) {
        only = category < categorySlots_.size() ? &categorySlots_[category] : &none;
    }
    const std::size_t count = only ? only->size() : baseSize_;
    bool done = settled();
    std::size_t stopAt = done ? 0 : baseSize_;  // a slot
    for (std::size_t at = 0; at < count; ++at) {
        const std::size_t slot = only ? (*only)[at] : at;
        if (slot >= stopAt) {
            break;
        }
        if (query.ranked) {
            // Only the signatures are read for the many products that cannot match (a prefix
            // match is a match too, so nothing to count is skipped).
            const Signature& has = signatures_[slot];
            if ((query.signature[0] & ~has[0]) | (query.signature[1] & ~has[1])) {
                continue;
            }
        }
        const Entry& entry = entries_[slot];
        Keys keys{};
        bool barcodePrefix = false;
        bool skuPrefix = false;
        bool namePrefix = false;
        bool counted = false;
        if (query.ranked) {
            keys = keysOf(slot);
            barcodePrefix = startsWith(keys.barcode, key);
            skuPrefix = startsWith(keys.sku, key);
            namePrefix = startsWith(keys.name, key);
            if (!prefixesKnown) {
                if (barcodePrefix) {
                    ++seen[Query::barcodePrefix];
                    seen[Query::exactBarcode] += keys.barcode.size() == key.size();
                }
                if (skuPrefix) {
                    ++seen[Query::skuPrefix];
                    seen[Query::exactSku] += keys.sku.size() == key.size();
                }
                seen[Query::namePrefix] += namePrefix;
            }
            counted = barcodePrefix || skuPrefix || namePrefix;
        }
        if (passes(entry, filter, category)) {
            const int rank = rankFor(query, slot, keys, barcodePrefix, skuPrefix, namePrefix);
            if (rank >= 0 && (!prefixesKnown || rank == 5)) {
                auto& bucket = buckets[static_cast<std::size_t>(rank)];
                const std::uint32_t run = runStart(slot);
                if (bucket.size() < wanted || bucket.back().run == run) {
                    bucket.push_back({run, entry.rowid});
                }
                counted = true;
            }
        }
        if (counted && !done && settled()) {
            // Settled; only the rest of this run of equal names can still take a place.
            done = true;
            stopAt = runEndAfter(slot);
        }
    }

    return bestOf(buckets, wanted);
}

// The base's best matches (straight from the sorted key arrays when they hold enough, else by
// a walk), then merged with the tail's.
std::vector<SearchIndex::Hit> SearchIndex::run(const Query& query, const CatalogFilter& filter,
                                               int limit, const NameOf& nameOf) const {
    if (limit <= 0) {
        return {};
    }
    std::uint32_t category = noCategory;
    if (filter.categoryId) {
        const auto found = categoryIds_.find(*filter.categoryId);
        if (found == categoryIds_.end()) {
            return {};
        }
        category = found->second;
    }
    const auto wanted = static_cast<std::size_t>(limit);
    const std::string_view key = query.key;
    std::optional<std::vector<Hit>> fromPrefixes;
    std::optional<Buckets> prefixMembers;
    if (query.ranked) {
        fromPrefixes = prefixHits(query, filter, category, wanted, prefixMembers);
    }
    std::vector<Hit> hits = fromPrefixes ? std::move(*fromPrefixes)
                                         : walkBase(query, filter, category, wanted,
                                                    std::move(prefixMembers));

    // The tail is short: every entry of it is looked at, then merged with the base's best.
    struct Named {
        int rank;
        std::string name;
        std::int64_t rowid;
    };
    std::vector<Named> fromTail;
    for (std::size_t slot = baseSize_; slot < entries_.size(); ++slot) {
        const Entry& entry = entries_[slot];
        if (!passes(entry, filter, category)) {
            continue;
        }
        const Keys keys = keysOf(slot);
        const int rank = rankFor(query, slot, keys, query.ranked && startsWith(keys.barcode, key),
                                 query.ranked && startsWith(keys.sku, key),
                                 query.ranked && startsWith(keys.name, key));
        if (rank >= 0) {
            fromTail.push_back({rank, tailNames_[slot - baseSize_], entry.rowid});
        }
    }
    if (fromTail.empty()) {
        return hits;
    }
    for (const Hit& hit : hits) {
        fromTail.push_back({hit.rank, nameOf(hit.rowid), hit.rowid});
    }
    const auto order = [](const Named& a, const Named& b) {
        return std::tie(a.rank, a.name, a.rowid) < std::tie(b.rank, b.name, b.rowid);
    };
    const std::size_t keep = std::min(wanted, fromTail.size());
    std::partial_sort(fromTail.begin(), fromTail.begin() + static_cast<std::ptrdiff_t>(keep),
                      fromTail.end(), order);
    hits.clear();
    for (std::size_t i = 0; i < keep; ++i) {
        hits.push_back({fromTail[i].rowid, fromTail[i].rank});
    }
    return hits;
}

std::vector<std::int64_t> SearchIndex::withCodeKey(std::string_view key) const {
    std::vector<std::int64_t> rowids;
    const auto collect = [&](const std::vector<std::uint32_t>& slots, std::string_view Keys::*field) {
        auto at = std::partition_point(slots.begin(), slots.end(), [&](std::uint32_t s) {
            return keysOf(s).*field < key;
        });
        for (; at != slots.end() && keysOf(*at).*field == key; ++at) {
            if (entries_[*at].flags & live) {
                rowids.push_back(entries_[*at].rowid);
            }
        }
    };
    collect(byBarcode_, &Keys::barcode);
    collect(bySku_, &Keys::sku);
    for (std::size_t slot = baseSize_; slot < entries_.size(); ++slot) {
        const Keys keys = keysOf(slot);
        if ((entries_[slot].flags & live) && (keys.barcode == key || keys.sku == key)) {
            rowids.push_back(entries_[slot].rowid);
        }
    }
    return rowids;
}

std::vector<std::pair<std::string, std::int64_t>> SearchIndex::categoryCounts() const {
    std::vector<std::pair<std::string, std::int64_t>> counts;
    counts.reserve(categories_.size());
    for (std::size_t i = 0; i < categories_.size(); ++i) {
        counts.emplace_back(categories_[i], categoryActive_[i]);
    }
    return counts;
}

std::size_t SearchIndex::memoryBytes() const {
    std::size_t bytes = sizeof(*this) + entries_.capacity() * sizeof(Entry) +
                        signatures_.capacity() * sizeof(Signature) + text_.capacity() +
                        (byBarcode_.capacity() + bySku_.capacity() + byName_.capacity() +
                         idTable_.capacity()) *
                            sizeof(std::uint32_t) +
                        categoryActive_.capacity() * sizeof(std::int64_t);
    for (const auto& slots : categorySlots_) {
        bytes += sizeof(slots) + slots.capacity() * sizeof(std::uint32_t);
    }
    for (const auto& name : tailNames_) {
        bytes += sizeof(name) + name.capacity();
    }
    for (const auto& category : categories_) {
        bytes += 2 * (sizeof(category) + category.capacity()) + 32;
    }
    return bytes;
}

}  // namespace savdix
