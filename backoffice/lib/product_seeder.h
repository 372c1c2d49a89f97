#pragma once

#include <SQLiteCpp/Database.h>

#include <cstddef>
#include <optional>
#include <string>

namespace savdix::backoffice {

// Writes the categories and products of one company inside the caller's transaction.
// `count` absent: the demo catalog (every brand and size of the goods tables plus the weighed
// goods, about 1,500 products). Present: exactly that many products cycled from the same
// tables with a batch number in the name. Returns the number of products written.
std::size_t seedCatalog(SQLite::Database& db, const std::string& tenantId,
                        std::optional<std::size_t> count, const std::string& now);

}  // namespace savdix::backoffice
