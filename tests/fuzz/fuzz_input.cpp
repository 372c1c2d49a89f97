/*
 * Gives the fuzz targets one in-memory till database and a check that aborts the process on a
 * broken promise. The database is built on the first call and then shared by every later input of
 * the run.
 */
#include "fuzz_input.h"

#include "core/db/schema.h"

#include <SQLiteCpp/Database.h>

#include <cstdio>
#include <cstdlib>

namespace savdix::fuzz {

SQLite::Database& tillDatabase() {
    // The object is made with new and never deleted, so it outlives every target call.
    static SQLite::Database* db = [] {
        auto* created = new SQLite::Database(":memory:", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        schema::create(*created);
        return created;
    }();
    return *db;
}

void require(bool promise, const char* what) {
    if (!promise) {
        std::fprintf(stderr, "broken promise: %s\n", what);
        std::abort();
    }
}

}  // namespace savdix::fuzz
