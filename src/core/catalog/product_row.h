#pragma once

#include "core/models/product.h"

namespace SQLite {
class Statement;
}

namespace savdix {

// The product of the current row of a statement over `products` (any columns, by name), read
// straight from the columns: the same values and the same FormatErrors as
// Product::fromMap(rowToJson(row)), without building the JSON object on the way. Result lists
// of searches read hundreds of rows per keystroke.
Product productFromRow(const SQLite::Statement& row);

}  // namespace savdix
