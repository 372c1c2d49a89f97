#pragma once

#include "core/providers/provider_container.h"

#include <QCache>
#include <QCoroTask>
#include <QHash>
#include <QImage>
#include <QObject>
#include <QSet>
#include <QString>

#include <deque>
#include <memory>

class QNetworkAccessManager;
class QNetworkReply;

namespace savdix {

class SerialWorker;

// The product pictures of the cashier screen, shared by every tile and row. A picture is asked
// of the server once: the answer is kept in a disk cache in the cache folder (read first, even
// when the server cannot be reached) and, decoded and scaled down off the UI thread, in memory
// for painting. Views ask for a picture while they paint and repaint when `ready` says it came.
class ProductImageLoader : public QObject {
    Q_OBJECT
public:
    // Pictures larger than this are not read (a wrong address must not fill the memory).
    static constexpr qint64 maxBytes = 8 * 1024 * 1024;
    // The longest side a picture is kept at; tiles show them at most 180 wide.
    static constexpr int maxSide = 360;
    // How long a picture that could not be had is not asked for again.
    static constexpr int retryAfterMs = 60 * 1000;

    // `cacheDir` empty: nothing is kept on disk.
    ProductImageLoader(std::unique_ptr<QNetworkAccessManager> manager, const QString& cacheDir);
    ~ProductImageLoader() override;

    // The picture at `url` when it is at hand; otherwise a null image, and it is fetched (from
    // the disk cache, else the server) unless that is already under way or failed a moment ago.
    // Only http and https addresses are fetched.
    QImage picture(const QString& url);

    // How many requests reached the network (not the disk cache) so far; for tests.
    int networkRequests() const { return networkRequests_; }

Q_SIGNALS:
    // The picture at `url` can now be painted.
    void ready(const QString& url);

private:
    enum class Source { cache, network };
    void start(const QString& url, Source source);
    void finished(QNetworkReply* reply, const QString& url, Source source);
    QCoro::Task<void> decode(QString url, QByteArray bytes);
    void failed(const QString& url);
    void startWaiting();

    std::unique_ptr<QNetworkAccessManager> manager_;
    std::unique_ptr<SerialWorker> decoder_;
    QCache<QString, QImage> images_;
    QHash<QString, qint64> failedAt_;  // msecs since epoch
    QSet<QString> pending_;            // asked for (running or waiting), not yet in images_
    std::deque<QString> waiting_;      // newest first
    int running_ = 0;
    int networkRequests_ = 0;
};

// One loader per container, on a network manager of the environment.
extern const ValueProvider<ProductImageLoader> productImageLoaderProvider;

}  // namespace savdix
