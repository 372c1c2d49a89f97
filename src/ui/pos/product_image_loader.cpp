/*
 * Fetches, decodes and caches product pictures for the tiles and rows that paint them. picture()
 * answers at once from the memory cache; otherwise it starts a request, or queues it when six are
 * already running. start() first tries the disk cache alone and then the network. finished() saves
 * the bytes to disk and hands them to decode(), which scales them on a worker thread, stores them
 * in memory and emits ready. pending_, waiting_, running_ and failedAt_ are shared by these steps,
 * so an address is never fetched twice at once and a failed one rests for a minute.
 */
#include "ui/pos/product_image_loader.h"

#include "core/common/serial_worker.h"

#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QNetworkDiskCache>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace savdix {

namespace {

// At most six replies run at once; further requests wait in waiting_, which keeps at most 64
// addresses.
constexpr int maxRunning = 6;
constexpr std::size_t maxWaiting = 64;
// The disk cache is 200 MiB. The memory cache cost is counted in KB, so 80 * 1024 allows 80 MiB of
// decoded pixels.
constexpr qint64 diskCacheBytes = 200LL * 1024 * 1024;
constexpr int memoryCacheKb = 80 * 1024;
constexpr int transferTimeoutMs = 15000;

// The size is read from the header before decoding, so large pictures are scaled while they are
// read. For example, 1200×800 is read as 360×240, while 300×200 stays as it is. A null result
// means the bytes were not a readable picture.
QImage decodePicture(const QByteArray& bytes) {
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize size = reader.size();
    const int side = ProductImageLoader::maxSide;
    if (size.isValid() && (size.width() > side || size.height() > side)) {
        reader.setScaledSize(size.scaled(side, side, Qt::KeepAspectRatio));
    }
    QImage image = reader.read();
    if (image.isNull()) {
        return image;
    }
    // Premultiplied ARGB32 is the format QPainter draws fastest, so the conversion is paid once
    // here instead of on every paint.
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// A plain function returning the worker's task: GCC 12 mishandles a capturing lambda inside a
// co_await expression.
QCoro::Task<QImage> decodeOn(SerialWorker& worker, QByteArray bytes) {
    return worker.run([bytes = std::move(bytes)] { return decodePicture(bytes); });
}

bool fetchable(const QString& url) {
    const QUrl address(url);
    const QString scheme = address.scheme().toLower();
    return address.isValid() && !address.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

}  // namespace

ProductImageLoader::ProductImageLoader(std::unique_ptr<QNetworkAccessManager> manager, const QString& cacheDir)
    : manager_(std::move(manager)), decoder_(std::make_unique<SerialWorker>("savdix-pictures")) {
    images_.setMaxCost(memoryCacheKb);
    if (!cacheDir.isEmpty()) {
        auto* cache = new QNetworkDiskCache(manager_.get());
        cache->setCacheDirectory(QDir(cacheDir).filePath(QStringLiteral("product_images")));
        cache->setMaximumCacheSize(diskCacheBytes);
        manager_->setCache(cache);
    }
}

ProductImageLoader::~ProductImageLoader() {
    // Requests still running are aborted with the manager; their ends must not reach a loader
    // that is half gone.
    for (QNetworkReply* reply : manager_->findChildren<QNetworkReply*>()) {
        QObject::disconnect(reply, nullptr, this, nullptr);
    }
}

QImage ProductImageLoader::picture(const QString& url) {
    if (const QImage* image = images_.object(url)) {
        return *image;
    }
    // pending_ covers both running and waiting addresses, so a tile that repaints many times
    // before the picture arrives starts only one fetch.
    if (pending_.contains(url) || !fetchable(url)) {
        return {};
    }
    const auto failed = failedAt_.constFind(url);
    if (failed != failedAt_.constEnd()) {
        // Within retryAfterMs of a failure the address gets a null image at once. After that the
        // failure record is dropped and the fetch is tried again.
        if (QDateTime::currentMSecsSinceEpoch() - *failed < retryAfterMs) {
            return {};
        }
        failedAt_.erase(failed);
    }
    if (running_ >= maxRunning) {
        // The newest requests are the tiles on screen now; the oldest waiting ones scrolled away.
        pending_.insert(url);
        waiting_.push_front(url);
        // Pushing a 65th address drops the oldest one from the back of the queue and from
        // pending_, so it can be asked for again when its tile comes back into view.
        while (waiting_.size() > maxWaiting) {
            pending_.remove(waiting_.back());
            waiting_.pop_back();
        }
        return {};
    }
    pending_.insert(url);
    // With a disk cache the first try reads the cache alone; without one the request goes straight
    // to the network.
    start(url, manager_->cache() ? Source::cache : Source::network);
    return {};
}

void ProductImageLoader::start(const QString& url, Source source) {
    QNetworkRequest request{QUrl(url)};
    // AlwaysCache makes the request fail when the picture is not on disk, and finished turns that
    // failure into the network request.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         source == Source::cache ? QNetworkRequest::AlwaysCache : QNetworkRequest::PreferNetwork);
    request.setAttribute(QNetworkRequest::CacheSaveControlAttribute, true);
    request.setTransferTimeout(transferTimeoutMs);
    if (source == Source::network) {
        ++networkRequests_;
    }
    ++running_;
    QNetworkReply* reply = manager_->get(request);
    // The reply is aborted once more than maxBytes have arrived or the server announces more. An
    // unknown total (-1) stops only on received bytes. The abort ends in finished with an error,
    // so the address is marked as failed.
    connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64 total) {
        if (received > maxBytes || total > maxBytes) {
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply, url, source] { finished(reply, url, source); });
}

void ProductImageLoader::finished(QNetworkReply* reply, const QString& url, Source source) {
    // The slot is freed first, so the network retry and startWaiting both see it as free.
    --running_;
    reply->deleteLater();
    const bool ok = reply->error() == QNetworkReply::NoError;
    if (!ok && source == Source::cache) {
        // Not on disk yet: the one request to the server.
        start(url, Source::network);
        return;
    }
    if (!ok) {
        failed(url);
        startWaiting();
        return;
    }
    QByteArray bytes = reply->readAll();
    if (source == Source::network) {
        // The server may forbid caching (no-store) or give no validators; the picture is kept
        // anyway, since only its address names it and it is asked for only once.
        QAbstractNetworkCache* cache = manager_->cache();
        if (cache && !cache->metaData(reply->url()).isValid()) {
            QNetworkCacheMetaData meta;
            meta.setUrl(reply->url());
            meta.setSaveToDisk(true);
            if (QIODevice* device = cache->prepare(meta)) {
                device->write(bytes);
                cache->insert(device);
            }
        }
    }
    // decode is not awaited. The address stays in pending_ until decoding ends, so no second fetch
    // starts in the meantime.
    decode(url, std::move(bytes));
    startWaiting();
}

QCoro::Task<void> ProductImageLoader::decode(QString url, QByteArray bytes) {
    // Decoding runs on another thread; if the loader is destroyed meanwhile, the pointer turns
    // null and the result is dropped.
    QPointer<ProductImageLoader> self(this);
    QImage image = co_await decodeOn(*decoder_, std::move(bytes));
    if (!self) {
        co_return;
    }
    if (image.isNull()) {
        failed(url);
        co_return;
    }
    pending_.remove(url);
    // For example, a 360×360 ARGB32 picture is 518,400 bytes, giving a cost of 506, so about 160
    // such pictures fit in the 80 MiB cache. The max keeps tiny pictures from costing 0.
    const int costKb = std::max(1, static_cast<int>(image.sizeInBytes() / 1024));
    images_.insert(url, new QImage(std::move(image)), costKb);
    Q_EMIT ready(url);
}

void ProductImageLoader::failed(const QString& url) {
    pending_.remove(url);
    failedAt_.insert(url, QDateTime::currentMSecsSinceEpoch());
}

// The newest waiting addresses are taken first, as many as there are free slots, and each stays
// marked in pending_ while it runs.
void ProductImageLoader::startWaiting() {
    while (running_ < maxRunning && !waiting_.empty()) {
        const QString url = waiting_.front();
        waiting_.pop_front();
        pending_.insert(url);
        start(url, manager_->cache() ? Source::cache : Source::network);
    }
}

const ValueProvider<ProductImageLoader> productImageLoaderProvider{
    "productImageLoaderProvider", [](Ref& ref) {
        return std::make_shared<ProductImageLoader>(ref.env().makeNetworkManager(), ref.env().cacheDir);
    }};

}  // namespace savdix
