#pragma once

#include <SQLiteCpp/Database.h>

namespace savdix::backoffice {

// Creates the tables when they are missing; safe to run on every start.
void createSchema(SQLite::Database& db);

}  // namespace savdix::backoffice
