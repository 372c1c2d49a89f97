#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <tuple>

namespace savdix::backoffice {

// Remembers where served product pages ended, so that the next page of a till walking the
// catalog starts from the last row's key instead of skipping all earlier rows with OFFSET
// (which made a full download of a million products quadratic), and the row counts behind
// "last_page". Products are only ever written by seeding, before the server starts, so
// nothing here goes stale; `clear` exists for whatever changes the catalog later.
class PageCursorCache {
public:
    using Key = std::tuple<std::string, bool, int, int>;  // tenant, active only, per page, page

    std::optional<int64_t> endOf(const std::string& tenant, bool activeOnly, int perPage, int page);
    void remember(const std::string& tenant, bool activeOnly, int perPage, int page,
                  int64_t lastSeq);

    std::optional<int64_t> total(const std::string& tenant, bool activeOnly);
    void rememberTotal(const std::string& tenant, bool activeOnly, int64_t total);

    void clear();

private:
    static constexpr std::size_t kMaxEntries = 200000;

    std::mutex mutex_;
    std::map<Key, int64_t> ends_;
    std::map<std::pair<std::string, bool>, int64_t> totals_;
};

}  // namespace savdix::backoffice
