/*
 * Two mutex-guarded maps: page ends keyed by tenant, filter, page size and page number, and row
 * totals keyed by tenant and filter. Each lookup gives nullopt when nothing is remembered.
 */
#include "page_cursor_cache.h"

namespace savdix::backoffice {

std::optional<int64_t> PageCursorCache::endOf(const std::string& tenant, bool activeOnly,
                                              int perPage, int page) {
    std::lock_guard lock(mutex_);
    const auto it = ends_.find({tenant, activeOnly, perPage, page});
    if (it == ends_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void PageCursorCache::remember(const std::string& tenant, bool activeOnly, int perPage, int page,
                               int64_t lastSeq) {
    std::lock_guard lock(mutex_);
    // Instead of evicting single entries, the whole page-end map is emptied on reaching
    // kMaxEntries; the totals map has no such bound.
    if (ends_.size() >= kMaxEntries) {
        ends_.clear();
    }
    ends_[{tenant, activeOnly, perPage, page}] = lastSeq;
}

std::optional<int64_t> PageCursorCache::total(const std::string& tenant, bool activeOnly) {
    std::lock_guard lock(mutex_);
    const auto it = totals_.find({tenant, activeOnly});
    if (it == totals_.end()) {
        return std::nullopt;
    }
    return it->second;
}

void PageCursorCache::rememberTotal(const std::string& tenant, bool activeOnly, int64_t total) {
    std::lock_guard lock(mutex_);
    totals_[{tenant, activeOnly}] = total;
}

void PageCursorCache::clear() {
    std::lock_guard lock(mutex_);
    ends_.clear();
    totals_.clear();
}

}  // namespace savdix::backoffice
