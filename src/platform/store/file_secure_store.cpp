/*
 * Keeps settings as one JSON object in a file, cached in values_ after the first load. Each public
 * call runs its lambda on the serial worker, so loads, changes and saves happen one at a time in
 * call order. write and remove change the cache, save the whole object, and put the previous entry
 * back when the save throws.
 */
#include "platform/store/file_secure_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>
#include <QSaveFile>

namespace savdix {

namespace {
// Set on the save file before any content is written, so the replaced file is readable and
// writable by its owner only.
constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

FileSecureStore::FileSecureStore(QString filePath)
    : filePath_(std::move(filePath)), worker_("savdix-store") {}

FileSecureStore::Entries& FileSecureStore::values() {
    // The cache is loaded once, so later changes made to the file from outside are not seen.
    if (values_) {
        return *values_;
    }
    QFile file(filePath_);
    if (!file.exists()) {
        values_.emplace();
        return *values_;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        throw SecureStoreError("cannot read the settings file: " + file.errorString().toStdString());
    }
    const QJsonDocument document = QJsonDocument::fromJson(file.readAll());
    file.close();
    if (!document.isObject()) {
        // Keep the damaged file for whoever looks into it, and start afresh so the till can
        // still sign in.
        const QString aside = filePath_ + ".damaged-" +
                              QString::number(QDateTime::currentMSecsSinceEpoch());
        QFile::rename(filePath_, aside);
        // The cache is set to an empty store, so only this call throws; later reads find nothing,
        // and the next write creates a fresh file.
        values_.emplace();
        throw SecureStoreError("the settings file was damaged and has been set aside as " +
                               aside.toStdString());
    }
    Entries loaded;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Values that are neither strings nor null are not loaded.
        if (it.value().isString()) {
            loaded.insert(it.key(), it.value().toString());
        } else if (it.value().isNull()) {
            loaded.insert(it.key(), std::nullopt);
        }
    }
    values_ = std::move(loaded);
    return *values_;
}

void FileSecureStore::save() {
    QJsonObject object;
    for (auto it = values_->cbegin(); it != values_->cend(); ++it) {
        object.insert(it.key(), it.value() ? QJsonValue(*it.value()) : QJsonValue(QJsonValue::Null));
    }
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
    // QSaveFile writes a temporary file and replaces the real one only at commit, so any earlier
    // failure leaves the old file whole.
    QSaveFile file(filePath_);
    if (!file.open(QIODevice::WriteOnly) || !file.setPermissions(ownerOnly) ||
        file.write(QJsonDocument(object).toJson(QJsonDocument::Compact)) < 0 || !file.commit()) {
        throw SecureStoreError("cannot write the settings file: " + file.errorString().toStdString());
    }
}

QCoro::Task<std::optional<QString>> FileSecureStore::read(QString key) {
    return worker_.run([this, key]() -> std::optional<QString> {
        const auto& all = values();
        auto it = all.constFind(key);
        return it == all.constEnd() ? std::nullopt : *it;
    });
}

QCoro::Task<void> FileSecureStore::write(QString key, QString value) {
    return worker_.run([this, key, value] {
        auto& all = values();
        const auto previous = all.constFind(key);
        const bool had = previous != all.constEnd();
        // Example: write("a","2") over "1" saves {"a":"2"}. If that save throws, "a" goes back to
        // "1"; a key that was absent before is removed again.
        const std::optional<QString> before = had ? *previous : std::nullopt;
        all.insert(key, value);
        try {
            save();
        } catch (...) {
            // Memory keeps matching the file when the file could not be written.
            if (had) {
                all.insert(key, before);
            } else {
                all.remove(key);
            }
            throw;
        }
    });
}

QCoro::Task<void> FileSecureStore::remove(QString key) {
    return worker_.run([this, key] {
        auto& all = values();
        const auto previous = all.constFind(key);
        const bool had = previous != all.constEnd();
        if (had && !*previous) {
            return;
        }
        const std::optional<QString> before = had ? *previous : std::nullopt;
        // The key is kept as null rather than erased, so a later move into the keyring removes it
        // there too.
        all.insert(key, std::nullopt);
        try {
            save();
        } catch (...) {
            if (had) {
                all.insert(key, before);
            } else {
                all.remove(key);
            }
            throw;
        }
    });
}

QCoro::Task<FileSecureStore::Entries> FileSecureStore::entries() {
    // This returns a copy of the cache, so the caller can iterate it off the worker.
    return worker_.run([this] { return values(); });
}

QCoro::Task<void> FileSecureStore::discard() {
    return worker_.run([this] {
        QFile file(filePath_);
        if (file.exists() && !file.remove()) {
            throw SecureStoreError("cannot delete the settings file: " +
                                   file.errorString().toStdString());
        }
        // The cache is reset to empty rather than unset, so later calls do not try to load the
        // deleted file.
        values_.emplace();
    });
}

}  // namespace savdix
