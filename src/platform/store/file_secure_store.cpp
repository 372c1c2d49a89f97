#include "platform/store/file_secure_store.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace savdix {

namespace {
constexpr auto ownerOnly = QFileDevice::ReadOwner | QFileDevice::WriteOwner;
}

FileSecureStore::FileSecureStore(QString filePath)
    : filePath_(std::move(filePath)), worker_("savdix-store") {}

QHash<QString, QString>& FileSecureStore::values() {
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
        values_.emplace();
        throw SecureStoreError("the settings file was damaged and has been set aside as " +
                               aside.toStdString());
    }
    QHash<QString, QString> loaded;
    const QJsonObject object = document.object();
    for (auto it = object.begin(); it != object.end(); ++it) {
        if (it.value().isString()) {
            loaded.insert(it.key(), it.value().toString());
        }
    }
    values_ = std::move(loaded);
    return *values_;
}

void FileSecureStore::save() {
    QJsonObject object;
    for (auto it = values_->cbegin(); it != values_->cend(); ++it) {
        object.insert(it.key(), it.value());
    }
    QDir().mkpath(QFileInfo(filePath_).absolutePath());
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
        return it == all.constEnd() ? std::nullopt : std::optional<QString>(*it);
    });
}

QCoro::Task<void> FileSecureStore::write(QString key, QString value) {
    return worker_.run([this, key, value] {
        auto& all = values();
        const auto previous = all.value(key);
        const bool had = all.contains(key);
        all.insert(key, value);
        try {
            save();
        } catch (...) {
            // Memory keeps matching the file when the file could not be written.
            if (had) {
                all.insert(key, previous);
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
        if (!all.contains(key)) {
            return;
        }
        const auto previous = all.take(key);
        try {
            save();
        } catch (...) {
            all.insert(key, previous);
            throw;
        }
    });
}

}  // namespace savdix
