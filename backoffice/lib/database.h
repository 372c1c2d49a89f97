#pragma once

#include <SQLiteCpp/Database.h>

#include <mutex>
#include <optional>
#include <string>
#include <utility>

namespace savdix::backoffice {

// The server's one SQLite connection. httplib answers on a pool of threads, so every use
// goes through `use`, which holds the lock for the whole unit of work (a transaction
// never interleaves with another request's statements).
class Database {
public:
    // An empty folder keeps everything in memory; otherwise "<folder>/backoffice.db".
    explicit Database(const std::string& folder);

    template <class Fn>
    decltype(auto) use(Fn&& fn) {
        std::lock_guard lock(mutex_);
        return std::forward<Fn>(fn)(db_);
    }

    bool isEmpty();

private:
    std::mutex mutex_;
    SQLite::Database db_;
};

}  // namespace savdix::backoffice
