#pragma once

#include "core/db/app_database.h"

#include <QString>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace savdix::bench {

// The seed of the catalogs that benchmarks share.
inline constexpr std::uint64_t cachedCatalogSeed = 20260314;

// The generated catalog of `size` products in <program folder>/catalog_cache, shared by the
// benchmark programs: written on first use, and again when the file was made by another
// generator version. Needs the application object.
std::shared_ptr<AppDatabase> openCachedCatalog(std::size_t size);

// Up to 256 PLUs of active weighed products of that catalog, spread over its whole range.
std::vector<QString> samplePlus(std::size_t size);

}  // namespace savdix::bench
