/*
 * Opens a benchmark catalog database kept beside the benchmark program and rewrites its products
 * only when the stored stamp of seed, size and generator version differs. samplePlus derives, from
 * the same seed, up to 256 PLU codes of active weighed products.
 */
#include "support/cached_catalog.h"

#include "support/catalog_generator.h"
#include "support/run_task.h"

#include <QCoreApplication>
#include <QDir>

#include <algorithm>
#include <cstdio>

namespace savdix::bench {

namespace {
// Bump when the generator changes so that stale cached files are rebuilt.
constexpr int generatorVersion = 1;
}  // namespace

// There is one cached file per catalog size, so later runs of the same size reuse it.
std::shared_ptr<AppDatabase> openCachedCatalog(std::size_t size) {
    const QString folder = QDir(QCoreApplication::applicationDirPath()).filePath("catalog_cache");
    const QString path = QDir(folder).filePath(QStringLiteral("catalog_%1.db").arg(size));
    auto db = std::make_shared<AppDatabase>(path);
    const QString stamp =
        QStringLiteral("%1:%2:%3").arg(cachedCatalogSeed).arg(size).arg(generatorVersion);
    // Any stored value other than this stamp, including none, makes the catalog be written again.
    if (runTask(db->getKv(QStringLiteral("bench_catalog"))) != stamp) {
        std::fprintf(stderr, "writing a catalog of %zu products to %s ...\n", size,
                     qPrintable(path));
        runTask(db->run([size](SQLite::Database& connection) {
            writeCatalog(connection, CatalogGenerator(cachedCatalogSeed), size);
        }));
        runTask(db->setKv(QStringLiteral("bench_catalog"), stamp));
    }
    return db;
}

std::vector<QString> samplePlus(std::size_t size) {
    // One product in 20 is weighed; for size 100000 this gives min(pluCount, 5000).
    const std::size_t weighed = std::min(CatalogGenerator::pluCount, size / 20);
    const CatalogGenerator generator(cachedCatalogSeed);
    std::vector<QString> plus;
    // The step spreads the samples evenly: with 5000 weighed it is 19, so k = 1, 20, 39 and so on.
    for (std::size_t k = 1; plus.size() < 256 && k <= weighed;
         k += std::max<std::size_t>(1, weighed / 256)) {
        // PLU k belongs to product (k - 1) * 20 + 7; inactive ones cannot be found.
        if (generator.isActive((k - 1) * 20 + 7)) {
            // Codes are zero-padded to four digits, so PLU 7 becomes "0007".
            plus.push_back(QString::number(k).rightJustified(4, QLatin1Char('0')));
        }
    }
    return plus;
}

}  // namespace savdix::bench
