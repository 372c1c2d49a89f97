#include "core/update/update_checker.h"

#include "core/auth/json_text.h"
#include "core/net/api_client.h"
#include "core/net/cancel_token.h"
#include "core/net/http_client.h"
#include "core/update/installer_file.h"
#include "core/update/installer_launcher.h"
#include "core/update/installer_signature.h"
#include "core/update/update_texts.h"
#include "core/update/version_numbers.h"

#include <QDir>
#include <QUrl>

namespace savdix {

namespace {

// A signature file holds 64 bytes, or their hex text; anything much larger is not one.
constexpr qsizetype maxSignatureBytes = 4096;

QString memberText(const nlohmann::ordered_json& answer, const char* name) {
    return jsonText(jsonMember(answer, name)).value_or(QString()).trimmed();
}

// The signature is published next to the installer: its address with ".sig" added to the
// path, so that a query of the address stays a query.
QString signatureAddress(const QString& installerUrl) {
    QUrl address(installerUrl, QUrl::TolerantMode);
    if (!address.isValid() || address.path().isEmpty()) {
        return installerUrl + QStringLiteral(".sig");
    }
    address.setPath(address.path(QUrl::FullyEncoded) + QStringLiteral(".sig"), QUrl::TolerantMode);
    return address.toString(QUrl::FullyEncoded);
}

// The signature file, or nothing when it is not one. Throws what the download throws.
QCoro::Task<std::optional<QByteArray>> fetchSignature(HttpClient& http, QString url,
                                                      const CancelToken& cancel) {
    auto content = std::make_shared<QByteArray>();
    auto tooLarge = std::make_shared<bool>(false);
    HttpDownloadSink sink;
    sink.chunk = [content, tooLarge](const QByteArray& piece) {
        if (content->size() + piece.size() > maxSignatureBytes) {
            *tooLarge = true;
        } else {
            content->append(piece);
        }
    };
    sink.cancel = &cancel;
    co_await http.download(signatureAddress(url), std::move(sink));
    if (*tooLarge) {
        co_return std::nullopt;
    }
    co_return readDetachedSignature(*content);
}

// Downloads the installer and its signature, checks both and starts the installer. False for
// every failure, after the file has been deleted; a file that does not pass the checks is
// never started.
QCoro::Task<bool> fetchCheckAndStart(HttpClient& http, InstallerLauncher& launcher,
                                     InstallerFile& file, UpdateOffer offer, QByteArray publicKey,
                                     std::chrono::milliseconds receiveLimit,
                                     const CancelToken& cancel, UpdateProgress& progress) {
    std::optional<QByteArray> signature;
    try {
        co_await file.open();
        HttpDownloadSink sink;
        sink.chunk = [&file](const QByteArray& piece) { file.append(piece); };
        sink.progress = [&progress](qint64 received, qint64 total) {
            if (total > 0) {
                progress.setFraction(static_cast<double>(received) / static_cast<double>(total));
            } else {
                progress.setFraction(std::nullopt);
            }
        };
        sink.receiveLimit = receiveLimit;
        sink.cancel = &cancel;
        co_await http.download(offer.url, std::move(sink));
        co_await file.close();
        signature = co_await fetchSignature(http, offer.url, cancel);
    } catch (const std::exception&) {
        signature.reset();
    }

    bool trusted = false;
    if (signature && !cancel.isCancelled()) {
        auto verify = [path = file.path(), signature = *signature, publicKey,
                       launcher = &launcher] {
            return verifyInstallerSignature(path, signature, publicKey) &&
                   launcher->isTrustedByPlatform(path);
        };
        trusted = co_await file.check(std::move(verify));
    }
    if (!trusted || cancel.isCancelled()) {
        co_await file.discard();
        co_return false;
    }
    co_return launcher.startDetached(file.path());
}

}  // namespace

UpdateChecker::UpdateChecker(std::shared_ptr<ApiClient> api,
                             std::shared_ptr<InstallerLauncher> launcher, Options options)
    : api_(std::move(api)), launcher_(std::move(launcher)), options_(std::move(options)) {}

QCoro::Task<void> UpdateChecker::checkOnStartup(std::shared_ptr<UpdateUi> ui) {
    if (dialogShown_) {
        co_return;
    }
    const std::optional<UpdateOffer> found = co_await fetch();
    // Checked again: a second frame (lock, unlock) may have shown the dialog meanwhile.
    if (!found || dialogShown_ || !ui->isShown()) {
        co_return;
    }
    dialogShown_ = true;
    co_await offer(std::move(ui), *found);
}

QCoro::Task<void> UpdateChecker::checkManually(std::shared_ptr<UpdateUi> ui) {
    const std::optional<UpdateOffer> found = co_await fetch();
    if (!ui->isShown()) {
        co_return;
    }
    if (!found) {
        ui->notify(UpdateUi::Notice::upToDate, UpdateTexts::latestInstalled());
        co_return;
    }
    co_await offer(std::move(ui), *found);
}

QCoro::Task<std::optional<UpdateOffer>> UpdateChecker::fetch() {
    std::optional<UpdateOffer> found;
    try {
        const nlohmann::ordered_json answer =
            co_await api_->httpClient().get(QStringLiteral("/app/version"));
        UpdateOffer candidate{memberText(answer, "url"), memberText(answer, "version")};
        if (!candidate.url.isEmpty() && !candidate.version.isEmpty() && isNewer(candidate.version)) {
            found = std::move(candidate);
        }
    } catch (const std::exception&) {
        // A failed check is no update; the start-up check is silent by design.
    }
    co_return found;
}

bool UpdateChecker::isNewer(const QString& version) const {
    return isNewerVersion(version, UpdateTexts::runningVersion());
}

QCoro::Task<void> UpdateChecker::offer(std::shared_ptr<UpdateUi> ui, UpdateOffer update) {
    const bool accepted = co_await ui->askToUpdate(update);
    if (accepted) {
        // Not awaited: the dialog is closed and the caller goes on.
        downloadAndRun(std::move(ui), std::move(update));
    }
}

QCoro::Task<void> UpdateChecker::downloadAndRun(std::shared_ptr<UpdateUi> ui, UpdateOffer update) {
    if (downloading_) {
        co_return;
    }
    const std::optional<QByteArray> publicKey = updatePublicKeyFromHex(options_.publicKeyHex);
    if (!publicKey) {
        ui->notify(UpdateUi::Notice::info, UpdateTexts::installingOff());
        co_return;
    }
    downloading_ = true;

    auto cancel = std::make_shared<CancelToken>();
    const std::unique_ptr<UpdateProgress> progress =
        ui->showProgress([cancel] { cancel->cancel(); });
    progress->setFraction(std::nullopt);

    bool started = false;
    // The name comes from the version's numbers only: the server's text never names a folder.
    const QString name = installerFileName(update.version);
    if (!name.isEmpty()) {
        InstallerFile file(QDir(options_.tempDir).filePath(name));
        started = co_await fetchCheckAndStart(api_->httpClient(), *launcher_, file, update,
                                              *publicKey, options_.receiveLimit, *cancel,
                                              *progress);
    }
    if (started) {
        // The progress dialog stays until the program has gone.
        launcher_->exitApplication(0);
        co_return;
    }
    progress->close();
    downloading_ = false;
    if (!cancel->isCancelled()) {
        ui->notify(UpdateUi::Notice::error, UpdateTexts::downloadFailed());
    }
}

}  // namespace savdix
