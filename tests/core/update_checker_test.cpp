/*
 * Tests update checking end to end: version comparison, installer file naming, reading and
 * verifying detached signatures, and the UpdateChecker flow driven by scripted HTTP servers and a
 * scripted screen. The fixture points the API client at a local ScriptedServer and builds the
 * provider container only on the first checker() call, so tests set the public key and launcher on
 * env before that call, and reset the container when a case needs a fresh checker.
 * ScriptedUpdateUi stands in for the screens: dialog answers are queued in advance, and offers,
 * notices, progress fractions and the cancel callback are recorded for the assertions.
 */
#include "core/net/api_client.h"
#include "core/update/installer_signature.h"
#include "core/update/update_checker.h"
#include "core/update/update_providers.h"
#include "core/update/update_texts.h"
#include "core/update/version_numbers.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/signing_keys.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>


#include <deque>
#include <string>
#include <vector>

namespace savdix {
namespace {

using testkit::await;
using testkit::ScriptedReply;
using testkit::ScriptedServer;
using testkit::waitUntil;
using json = nlohmann::ordered_json;

// ---------------------------------------------------------------- version numbers

TEST(VersionNumbersTest, ComparesNumberByNumber) {
    struct Case {
        const char* offered;
        bool newer;
    };
    const Case cases[] = {
        {"1.2.10", true},  {"v1.3", true},     {"1.3.0", true},   {"2", true},
        {"1.2.0.1", true}, {"1.2", false},     {"1.2.0", false},  {"1.1.99", false},
        {"0.9", false},    {"", false},        {"beta", false},
        // A run of digits too long to be a number makes the text unreadable: no update.
        {"99999999999999999999.0", false},
    };
    for (const Case& c : cases) {
        // The installed version is passed in directly, so these cases do not depend on the build's
        // own version; the offered text is streamed so a failure names its case.
        EXPECT_EQ(isNewerVersion(QString::fromUtf8(c.offered), QStringLiteral("1.2.0")), c.newer)
            << c.offered;
    }
}

TEST(VersionNumbersTest, TheInstallerNameIsBuiltFromTheNumbersOnly) {
    struct Case {
        const char* version;
        const char* name;
    };
    // The name keeps only the digit runs, joined by dots: "v1.3-beta2" gives 1.3.2 and "007" gives
    // 7, so slashes, backslashes and dots from the text never reach the path. "../.." has no
    // digits and yields an empty name.
    const Case cases[] = {
        {"1.3.0", "savdix-setup-1.3.0.exe"},
        {"2.0/../../x", "savdix-setup-2.0.exe"},
        {"..\\..\\Windows\\3", "savdix-setup-3.exe"},
        {"v1.3-beta2", "savdix-setup-1.3.2.exe"},
        {"007", "savdix-setup-7.exe"},
        {"../..", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(installerFileName(QString::fromUtf8(c.version)), QString::fromUtf8(c.name))
            << c.version;
    }
}

// ---------------------------------------------------------------- signatures

using KeyPair = testkit::SigningKeys;

TEST(InstallerSignatureTest, ReadsKeysAndSignaturesInTheirTwoForms) {
    const KeyPair keys;
    // A key is accepted with surrounding whitespace and in upper case. It is refused when empty,
    // cut to 62 characters, or ending in non-hex characters.
    EXPECT_EQ(updatePublicKeyFromHex(keys.publicHex()), keys.publicKey);
    EXPECT_EQ(updatePublicKeyFromHex(QStringLiteral(" ") + keys.publicHex().toUpper() +
                                     QStringLiteral("\n")),
              keys.publicKey);
    EXPECT_FALSE(updatePublicKeyFromHex(QString()));
    EXPECT_FALSE(updatePublicKeyFromHex(keys.publicHex().left(62)));
    EXPECT_FALSE(updatePublicKeyFromHex(keys.publicHex().left(62) + QStringLiteral("zz")));

    // A signature is read both as raw bytes and as hex text with a trailing newline. One cut to 63
    // bytes, or an HTML error page served in its place, reads as nothing.
    const QByteArray signature = keys.sign("installer");
    EXPECT_EQ(readDetachedSignature(signature), signature);
    EXPECT_EQ(readDetachedSignature(signature.toHex() + "\n"), signature);
    EXPECT_FALSE(readDetachedSignature(signature.left(63)));
    EXPECT_FALSE(readDetachedSignature("<html>Not found</html>"));
}

TEST(InstallerSignatureTest, OnlyTheSignedContentUnderTheRightKeyPasses) {
    testkit::TempDir dir;
    const KeyPair keys;
    const KeyPair stranger;
    // Verification reads the installer from disk, so the content is written to a real file first.
    const QByteArray content(200'000, 'x');
    const QString path = dir.file(QStringLiteral("setup.exe"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(content);
    file.close();

    // Only the exact content under the expected key passes. Another signer, one extra byte, or a
    // missing file all give false rather than an error.
    EXPECT_TRUE(verifyInstallerSignature(path, keys.sign(content), keys.publicKey));
    EXPECT_FALSE(verifyInstallerSignature(path, stranger.sign(content), keys.publicKey));
    EXPECT_FALSE(verifyInstallerSignature(path, keys.sign(content + "y"), keys.publicKey));
    EXPECT_FALSE(verifyInstallerSignature(dir.file(QStringLiteral("missing.exe")),
                                          keys.sign(content), keys.publicKey));
}

// ---------------------------------------------------------------- the checker

// The screens' side of the checker as a test sees it: answers queued in advance, everything
// shown recorded.
class ScriptedUpdateUi final : public UpdateUi {
public:
    // What one progress dialog went through; it outlives the dialog object the checker holds.
    struct ProgressRecord {
        // Every value handed to setFraction, in order, including empty ones.
        std::vector<std::optional<double>> fractions;
        bool closed = false;
    };
    struct Progress final : UpdateProgress {
        // The record is shared, so the test can still read it after the checker has destroyed the
        // Progress object.
        explicit Progress(std::shared_ptr<ProgressRecord> r) : record(std::move(r)) {}
        std::shared_ptr<ProgressRecord> record;
        void setFraction(std::optional<double> fraction) override {
            record->fractions.push_back(fraction);
        }
        void close() override { record->closed = true; }
    };

    // Returned by isShown; setting it to false makes the checker treat the screen as already
    // closed.
    bool shown = true;
    std::deque<bool> answers;
    std::vector<UpdateOffer> asked;
    std::vector<std::pair<Notice, QString>> notices;
    std::vector<std::shared_ptr<ProgressRecord>> progresses;
    std::function<void()> cancel;
    // Runs when the update dialog opens, before it is answered.
    std::function<void()> whileAsking;

    bool isShown() const override { return shown; }
    // Records the offer, runs the whileAsking hook, then consumes the next queued answer. With no
    // answer queued, the test fails and the dialog counts as declined.
    QCoro::Task<bool> askToUpdate(UpdateOffer offer) override {
        asked.push_back(offer);
        if (whileAsking) {
            whileAsking();
        }
        EXPECT_FALSE(answers.empty()) << "the update dialog opened without a queued answer";
        const bool answer = !answers.empty() && answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        co_return answer;
    }
    void notify(Notice kind, QString text) override { notices.emplace_back(kind, text); }
    // Each call starts a new record and replaces the stored cancel callback, so cancel always
    // belongs to the latest progress dialog.
    std::unique_ptr<UpdateProgress> showProgress(std::function<void()> onCancel) override {
        progresses.push_back(std::make_shared<ProgressRecord>());
        cancel = std::move(onCancel);
        return std::make_unique<Progress>(progresses.back());
    }
};

class UpdateCheckerTest : public ::testing::Test {
protected:
    UpdateCheckerTest() {
        // The base URL sends version requests to the scripted server. The token is stored so that
        // tests can check it never reaches a download host.
        env.store->put(QString::fromLatin1(ApiClient::baseUrlKey), server.url("/api/v1"));
        env.store->put(QString::fromLatin1(ApiClient::accessTokenKey), QStringLiteral("secret-token"));
        ui->answers.clear();
    }

    // The container, and so the checker, is built lazily: launcher and key settings made on env
    // before this first call are the ones it is built with.
    UpdateChecker& checker() {
        if (!container) {
            container = env.makeContainer();
        }
        return *container->read(updateCheckerProvider);
    }

    void announce(const json& answer) {
        server.on("GET", "/api/v1/app/version", ScriptedReply::json(answer));
    }
    // Offers 1.3.0 with an installer served by `host` and signed with the test key.
    QString offerSignedInstaller(ScriptedServer& host, const QByteArray& content,
                                 const QByteArray& signature) {
        // The signature is served at the installer path plus ".sig", the second request the
        // checker makes after the installer download.
        host.on("GET", "/files/savdix-setup.exe",
                ScriptedReply::text(content.toStdString(), 200, "application/octet-stream"));
        host.on("GET", "/files/savdix-setup.exe.sig",
                ScriptedReply::text(signature.toStdString(), 200, "application/octet-stream"));
        const QString url = host.url("/files/savdix-setup.exe");
        announce({{"version", "1.3.0"}, {"url", url.toStdString()}});
        return url;
    }
    // Without this call no key is set and installing stays off, as the last test shows.
    void useKey(const KeyPair& keys) { env.updatePublicKey = keys.publicHex(); }

    // Accepts the dialog and waits until the download has ended one way or the other.
    void acceptAndWait() {
        // The wait ends when the launcher records an exit code (success), or when a progress
        // dialog has opened and the checker is no longer downloading (failure or cancel).
        // Requiring a progress record keeps the wait from ending before the download has started.
        ui->answers = {true};
        await(checker().checkManually(ui));
        ASSERT_TRUE(waitUntil([&] {
            return env.launcher->exitCode() || (!ui->progresses.empty() && !checker().isDownloading());
        }));
    }
    QString installerPath(const char* name = "savdix-setup-1.3.0.exe") const {
        // The expected location is the environment's temporary folder, under the name built by
        // installerFileName.
        return QDir(env.environment().tempDir).filePath(QString::fromLatin1(name));
    }

    ScriptedServer server;
    testkit::TestEnvironment env;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<ScriptedUpdateUi> ui = std::make_shared<ScriptedUpdateUi>();
};

TEST_F(UpdateCheckerTest, TheStartUpCheckOffersOnlyANewerVersionWithAnAddress) {
    struct Case {
        const char* name;
        ScriptedReply reply;
        bool offered;
    };
    // Version and address are trimmed before use, and a bare number as the version is accepted.
    // Every failure, from a dropped connection to a JSON array, just leads to no offer.
    const Case cases[] = {
        {"same version", ScriptedReply::json({{"version", "1.2.0"}, {"url", "http://x/s.exe"}}), false},
        {"older version", ScriptedReply::json({{"version", "1.1.9"}, {"url", "http://x/s.exe"}}), false},
        {"no address", ScriptedReply::json({{"version", "1.3.0"}, {"url", ""}}), false},
        {"blank address", ScriptedReply::json({{"version", "1.3.0"}, {"url", "  "}}), false},
        {"no version", ScriptedReply::json({{"url", "http://x/s.exe"}}), false},
        {"unreachable", ScriptedReply::drop(), false},
        {"server error", ScriptedReply::json({{"message", "down"}}, 500), false},
        {"not json", ScriptedReply::malformedJson(), false},
        {"an array", ScriptedReply::json(json::array({1, 2})), false},
        {"newer", ScriptedReply::json({{"version", " 1.3.0 "}, {"url", " http://x/s.exe "}}), true},
        {"newer as a number", ScriptedReply::json({{"version", 2}, {"url", "http://x/s.exe"}}), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh container per case gives a fresh checker, because a declined start-up dialog is
        // not shown again by the same checker.
        container.reset();
        ui = std::make_shared<ScriptedUpdateUi>();
        ui->answers = {false};
        server.on("GET", "/api/v1/app/version", c.reply);
        await(checker().checkOnStartup(ui));
        EXPECT_EQ(ui->asked.size(), c.offered ? 1u : 0u);
        EXPECT_TRUE(ui->notices.empty()) << "the start-up check never reports";
        if (c.offered) {
            EXPECT_EQ(ui->asked[0].url, QStringLiteral("http://x/s.exe"));
        }
    }
}

TEST_F(UpdateCheckerTest, TheManualCheckSaysTheNewestIsInstalledWhenNothingNewerCame) {
    // The manual check reports "up to date" with the installed v1.2.0 for a same version, a
    // missing address and even an unreachable server. The container is not reset, because manual
    // checks are never suppressed.
    const ScriptedReply replies[] = {
        ScriptedReply::json({{"version", "1.2.0"}, {"url", "http://x/s.exe"}}),
        ScriptedReply::json({{"version", "1.3.0"}, {"url", ""}}),
        ScriptedReply::drop(),
    };
    for (const ScriptedReply& reply : replies) {
        ui = std::make_shared<ScriptedUpdateUi>();
        server.on("GET", "/api/v1/app/version", reply);
        await(checker().checkManually(ui));
        EXPECT_TRUE(ui->asked.empty());
        ASSERT_EQ(ui->notices.size(), 1u);
        EXPECT_EQ(ui->notices[0].first, UpdateUi::Notice::upToDate);
        EXPECT_EQ(ui->notices[0].second, QStringLiteral("Eng soʻnggi versiya oʻrnatilgan (v1.2.0)"));
    }
}

TEST_F(UpdateCheckerTest, TheDialogTextNamesBothVersions) {
    EXPECT_EQ(UpdateTexts::dialogBody(QStringLiteral("1.3.0")),
              QStringLiteral("Savdix Kassa v1.3.0 chiqdi (sizda v1.2.0).\n\n"
                             "Yangilashda ilova yopilib, oʻrnatuvchi ishga tushadi \u2014 oʻchirib "
                             "qayta oʻrnatish shart emas, maʼlumotlar saqlanadi."));
}

TEST_F(UpdateCheckerTest, ADeclinedStartUpDialogIsNotShownAgainInTheSameRun) {
    announce({{"version", "1.3.0"}, {"url", "http://x/s.exe"}});
    ui->answers = {false};
    await(checker().checkOnStartup(ui));
    ASSERT_EQ(ui->asked.size(), 1u);
    // Declining still marks the dialog as shown for this run.
    EXPECT_TRUE(checker().dialogShown());

    // Locking and unlocking builds a new home frame, which checks again.
    auto nextFrame = std::make_shared<ScriptedUpdateUi>();
    await(checker().checkOnStartup(nextFrame));
    EXPECT_TRUE(nextFrame->asked.empty());
    // The second frame's check sends no request at all, so the server logs only one.
    EXPECT_EQ(server.requests("GET", "/api/v1/app/version").size(), 1u) << "not even asked";

    // The settings page still offers it on request.
    auto settings = std::make_shared<ScriptedUpdateUi>();
    settings->answers = {false};
    await(checker().checkManually(settings));
    EXPECT_EQ(settings->asked.size(), 1u);
}

TEST_F(UpdateCheckerTest, AScreenClosedDuringTheCheckGetsNothing) {
    announce({{"version", "1.3.0"}, {"url", "http://x/s.exe"}});
    // With the screen gone before results arrive, neither the start-up nor the manual check asks
    // or notifies. dialogShown stays false, so a later frame can still offer the update.
    ui->shown = false;
    await(checker().checkOnStartup(ui));
    await(checker().checkManually(ui));
    EXPECT_TRUE(ui->asked.empty());
    EXPECT_TRUE(ui->notices.empty());
    EXPECT_FALSE(checker().dialogShown()) << "the next frame may still show it";
}

TEST_F(UpdateCheckerTest, ASignedInstallerIsStartedAndTheProgramEnds) {
    const KeyPair keys;
    useKey(keys);
    ScriptedServer files;  // another origin, as a download host is
    const QByteArray content = QByteArray(300'000, 'i') + "installer end";
    // The signature is published as hex text here, the second form readDetachedSignature accepts.
    offerSignedInstaller(files, content, keys.sign(content).toHex());

    acceptAndWait();

    EXPECT_EQ(env.launcher->started(), QStringList{installerPath()});
    EXPECT_EQ(env.launcher->startedContent(), content);
    EXPECT_EQ(env.launcher->exitCode(), 0);
    // Besides the own signature check, the launcher's platform check ran on the same file before
    // it was started.
    EXPECT_EQ(env.launcher->checked(), QStringList{installerPath()}) << "the platform's own check";
    ASSERT_EQ(ui->progresses.size(), 1u);
    EXPECT_FALSE(ui->progresses[0]->closed) << "the dialog stays until the program has gone";
    ASSERT_FALSE(ui->progresses[0]->fractions.empty());
    EXPECT_EQ(ui->progresses[0]->fractions.back(), 1.0);
    EXPECT_TRUE(ui->notices.empty());

    // The download host is no server of ours: it never sees the cashier's token.
    for (const auto& request : files.requests()) {
        EXPECT_FALSE(request.hasHeader("Authorization")) << request.path;
        EXPECT_FALSE(request.hasHeader("X-Device-Id")) << request.path;
    }
    EXPECT_EQ(files.requests("GET", "/files/savdix-setup.exe.sig").size(), 1u);
}

TEST_F(UpdateCheckerTest, TheVersionTextCannotSteerTheFileOutOfTheTemporaryFolder) {
    const KeyPair keys;
    useKey(keys);
    const QByteArray content = "installer";
    offerSignedInstaller(server, content, keys.sign(content));
    // Re-announcing with a path-like version replaces the first announcement. The file still lands
    // in the temporary folder, as savdix-setup-2.0.exe.
    announce({{"version", "2.0/../../x"}, {"url", server.url("/files/savdix-setup.exe").toStdString()}});

    acceptAndWait();

    EXPECT_EQ(env.launcher->started(), QStringList{installerPath("savdix-setup-2.0.exe")});
}

TEST_F(UpdateCheckerTest, AnInstallerThatFailsItsChecksIsDeletedAndNeverStarted) {
    const KeyPair keys;
    const KeyPair stranger;
    const QByteArray content(50'000, 'i');
    struct Case {
        const char* name;
        std::function<void(ScriptedServer&)> script;
        // True by default, so only the last case makes the launcher's platform check refuse the
        // file.
        bool platformTrust = true;
    };
    const Case cases[] = {
        {"signed by another key",
         [&](ScriptedServer& s) { offerSignedInstaller(s, content, stranger.sign(content)); }},
        {"signature of other content",
         [&](ScriptedServer& s) { offerSignedInstaller(s, content, keys.sign(content + "!")); }},
        {"no signature published",
         [&](ScriptedServer& s) {
             offerSignedInstaller(s, content, keys.sign(content));
             // The .sig route is overridden after offerSignedInstaller, so the signature request
             // gets a 404.
             s.on("GET", "/files/savdix-setup.exe.sig", ScriptedReply::text("missing", 404));
         }},
        {"signature file of the wrong shape",
         [&](ScriptedServer& s) { offerSignedInstaller(s, content, "not a signature"); }},
        {"refused by the platform",
         [&](ScriptedServer& s) { offerSignedInstaller(s, content, keys.sign(content)); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        container.reset();
        // A new launcher per case starts with empty records and the case's trust setting; the
        // container was reset above, so the checker built in acceptAndWait uses it.
        env.launcher = std::make_shared<testkit::RecordingInstallerLauncher>();
        env.launcher->setPlatformTrust(c.platformTrust);
        useKey(keys);
        ui = std::make_shared<ScriptedUpdateUi>();
        c.script(server);

        acceptAndWait();

        EXPECT_TRUE(env.launcher->started().isEmpty());
        EXPECT_FALSE(env.launcher->exitCode());
        // The downloaded file does not stay behind after a failed check.
        EXPECT_FALSE(QFile::exists(installerPath())) << "the file is deleted";
        ASSERT_EQ(ui->progresses.size(), 1u);
        EXPECT_TRUE(ui->progresses[0]->closed);
        ASSERT_EQ(ui->notices.size(), 1u);
        EXPECT_EQ(ui->notices[0].first, UpdateUi::Notice::error);
        EXPECT_EQ(ui->notices[0].second,
                  QStringLiteral("Yuklab olishda xato \u2014 internetni tekshiring"));
    }
}

TEST_F(UpdateCheckerTest, ADownloadThatBreaksOffHalfwayClosesTheProgressAndReportsIt) {
    const KeyPair keys;
    useKey(keys);
    const QByteArray content(400'000, 'i');
    offerSignedInstaller(server, content, keys.sign(content));
    // The installer route is overridden so the connection breaks after 200,000 of the 400,000
    // bytes.
    server.on("GET", "/files/savdix-setup.exe",
              ScriptedReply::text(content.toStdString(), 200, "application/octet-stream")
                  .cutAfter(200'000));

    acceptAndWait();

    EXPECT_TRUE(env.launcher->started().isEmpty());
    ASSERT_EQ(ui->progresses.size(), 1u);
    EXPECT_TRUE(ui->progresses[0]->closed);
    ASSERT_EQ(ui->notices.size(), 1u);
    EXPECT_EQ(ui->notices[0].first, UpdateUi::Notice::error);
    EXPECT_FALSE(QFile::exists(installerPath()));
    // The signature is never requested when the installer download itself failed.
    EXPECT_TRUE(server.requests("GET", "/files/savdix-setup.exe.sig").empty());
}

TEST_F(UpdateCheckerTest, ACancelledDownloadStopsQuietly) {
    const KeyPair keys;
    useKey(keys);
    offerSignedInstaller(server, "x", keys.sign("x"));
    // The installer request never gets an answer, so the download stays in progress until
    // cancelled.
    server.on("GET", "/files/savdix-setup.exe", ScriptedReply::never());

    ui->answers = {true};
    await(checker().checkManually(ui));
    // Waiting until the request has reached the server makes sure cancel hits a running download.
    ASSERT_TRUE(waitUntil([&] { return !server.requests("GET", "/files/savdix-setup.exe").empty(); }));
    ASSERT_TRUE(ui->cancel);
    // Calls the callback the checker gave to showProgress, as the dialog's cancel button would.
    ui->cancel();
    ASSERT_TRUE(waitUntil([&] { return !checker().isDownloading(); }));

    EXPECT_TRUE(ui->progresses[0]->closed);
    EXPECT_TRUE(ui->notices.empty()) << "the cashier cancelled: no error to report";
    EXPECT_TRUE(env.launcher->started().isEmpty());
    EXPECT_FALSE(QFile::exists(installerPath()));
}

TEST_F(UpdateCheckerTest, WithoutAKeyInstallingIsOffAndSaysSo) {
    // No useKey call: the placeholder signature text is never read, because nothing is downloaded.
    offerSignedInstaller(server, "x", "whatever");
    ui->answers = {true};
    await(checker().checkManually(ui));

    ASSERT_EQ(ui->asked.size(), 1u) << "the new version is still announced";
    ASSERT_EQ(ui->notices.size(), 1u);
    EXPECT_EQ(ui->notices[0].first, UpdateUi::Notice::info);
    EXPECT_EQ(ui->notices[0].second, UpdateTexts::installingOff());
    EXPECT_TRUE(ui->progresses.empty());
    EXPECT_TRUE(server.requests("GET", "/files/savdix-setup.exe").empty()) << "nothing downloaded";
}

}  // namespace
}  // namespace savdix
