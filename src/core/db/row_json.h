#pragma once

#include <SQLiteCpp/Statement.h>

#include <nlohmann/json.hpp>

namespace savdix {

// The current row of a stepped statement as one JSON object keyed by column name, so records
// read database rows and stored JSON through the same reader. Integers stay integers, reals
// stay reals, texts become strings, NULL becomes null and a blob becomes binary (which every
// text or number reader then rejects as the wrong type).
nlohmann::ordered_json rowToJson(const SQLite::Statement& statement);

}  // namespace savdix
