/*
 * Tests the secret stores. A shared contract of reading, overwriting, removing and exact text is
 * run against the memory and file backends. Then come the memory store's failure switches and the
 * file store's behaviour: private permissions, no leftover temporary, setting aside a damaged
 * file, and keeping its contents after a failed write. AutoSecureStore chooses between keyring and
 * file only on first use. A keyring double whose state outlives each store object shows entries
 * written to the file during a late keyring start moving back into the keyring, either at the next
 * start or while running.
 */
#include "platform/store/auto_secure_store.h"
#include "platform/store/file_secure_store.h"
#include "platform/store/keychain_secure_store.h"
#include "platform/store/keyring_store.h"
#include "platform/store/memory_secure_store.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <QSignalSpy>

#include <functional>
#include <memory>

using namespace savdix;
using testkit::await;

namespace {

// The behaviour every backend shares, run against each of them.
struct Backend {
    // Shown as the test name, so it must be a valid identifier.
    const char* name;
    // Builds a fresh store inside the given temporary folder; the memory backend ignores the
    // folder.
    std::function<std::unique_ptr<SecureStore>(const QString& folder)> make;
};

class SecureStoreContract : public ::testing::TestWithParam<Backend> {
protected:
    testkit::TempDir dir;
    // Initialised after dir, which is declared first, so the folder exists when the store is made.
    std::unique_ptr<SecureStore> store = GetParam().make(dir.path());
};

TEST_P(SecureStoreContract, ReadsWhatWasWrittenAndForgetsWhatWasRemoved) {
    // A key never written reads as nullopt, not as an empty string.
    EXPECT_EQ(await(store->read("access_token")), std::nullopt);
    await(store->write("access_token", "tok-1"));
    await(store->write("access_token", "tok-2"));
    await(store->write("lang_u1", "uz_cyrl"));
    EXPECT_EQ(await(store->read("access_token")), QString("tok-2"));
    await(store->remove("access_token"));
    // Removing a key that was never written must not throw.
    await(store->remove("never_written"));
    EXPECT_EQ(await(store->read("access_token")), std::nullopt);
    EXPECT_EQ(await(store->read("lang_u1")), QString("uz_cyrl"));
}

TEST_P(SecureStoreContract, KeepsTextExactly) {
    // Quotes, a newline, a backslash and non-ASCII letters are what a JSON-backed store must
    // escape and restore exactly.
    const QString text = QString::fromUtf8("Soʻm \"qoʻshtirnoq\"\n\\ Ўзбек — €");
    await(store->write("k", text));
    // An empty value must read back as an empty string, distinct from the nullopt of an absent
    // key.
    await(store->write("empty", ""));
    EXPECT_EQ(await(store->read("k")), text);
    EXPECT_EQ(await(store->read("empty")), QString(""));
}

INSTANTIATE_TEST_SUITE_P(
    Backends, SecureStoreContract,
    ::testing::Values(
        Backend{"memory", [](const QString&) { return std::make_unique<MemorySecureStore>(); }},
        Backend{"file",
                [](const QString& folder) {
                    // The file lies in a subfolder the test never creates, so the store must
                    // create it on write.
                    return std::make_unique<FileSecureStore>(folder + "/sub/store.json");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

// put seeds a value directly; the switches make each later call throw SecureStoreError.
TEST(MemorySecureStoreTest, FailsOnDemand) {
    MemorySecureStore store;
    store.put("k", "v");
    store.setFailReads(true);
    EXPECT_THROW(await(store.read("k")), SecureStoreError);
    store.setFailWrites(true);
    EXPECT_THROW(await(store.write("k", "w")), SecureStoreError);
    EXPECT_THROW(await(store.remove("k")), SecureStoreError);
    // The failed write and remove left the stored value untouched.
    EXPECT_EQ(store.values().value("k"), "v");
}

TEST(FileSecureStoreTest, FileIsPrivateAndSurvivesANewStoreObject) {
    testkit::TempDir dir;
    const QString path = dir.file("store.json");
    {
        FileSecureStore store(path);
        await(store.write("refresh_token", "r-1"));
    }
    // The file grants read and write to its owner and no bits to group or others.
    EXPECT_EQ(QFileInfo(path).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
    // A new object on the same path must read what the first one wrote and then dropped.
    FileSecureStore again(path);
    EXPECT_EQ(await(again.read("refresh_token")), QString("r-1"));
    // Nothing but the file itself is left behind: no temporary from the replace.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"store.json"});
}

// A half-written JSON file must not block the till. The read throws, the file is renamed to a
// "damaged-" name, and later writes start a fresh file.
TEST(FileSecureStoreTest, DamagedFileIsSetAsideWithAClearErrorAndTheStoreGoesOn) {
    testkit::TempDir dir;
    const QString path = dir.file("store.json");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("{\"access_token\": \"half");
    }
    FileSecureStore store(path);
    EXPECT_THROW(await(store.read("access_token")), SecureStoreError);
    const QStringList aside = QDir(dir.path()).entryList({"store.json.damaged-*"}, QDir::Files);
    // Exactly one damaged copy is left, so it was renamed rather than copied or deleted.
    ASSERT_EQ(aside.size(), 1);
    await(store.write("access_token", "fresh"));
    EXPECT_EQ(await(store.read("access_token")), QString("fresh"));
}

// The store keeps its last good contents. Every later write and remove fails without changing what
// reads return, and a key whose write failed stays absent.
TEST(FileSecureStoreTest, AFailedWriteKeepsWhatTheStoreHeld) {
    testkit::TempDir dir;
    const QString path = dir.file("store.json");
    FileSecureStore store(path);
    await(store.write("k", "old"));
    // A folder standing where the file must be makes every replace fail.
    ASSERT_TRUE(QFile::remove(path));
    ASSERT_TRUE(QDir().mkpath(path));
    EXPECT_THROW(await(store.write("k", "new")), SecureStoreError);
    EXPECT_THROW(await(store.write("other", "x")), SecureStoreError);
    EXPECT_THROW(await(store.remove("k")), SecureStoreError);
    EXPECT_EQ(await(store.read("k")), QString("old"));
    EXPECT_EQ(await(store.read("other")), std::nullopt);
}

// This runs against the real keyring when one answers, so the expected backend and whether the
// file exists depend on the probe made first.
TEST(AutoSecureStoreTest, FallsBackToThePrivateFileWhenNoKeyringAnswers) {
    testkit::TempDir dir;
    KeychainSecureStore keyring("SavdixKassaTest");
    const bool keyringAnswers = await(keyring.probe(std::chrono::seconds(3)));
    AutoSecureStore store("SavdixKassaTest", dir.file("store.json"), std::chrono::seconds(3));
    // The store probes lazily, so before any read or write it has no backend name.
    EXPECT_EQ(store.backendName(), "");  // nothing probed before first use
    // A random key keeps runs from meeting each other's entries in a shared keyring; it is removed
    // at the end.
    const QString key = "test_" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    await(store.write(key, "v"));
    EXPECT_EQ(await(store.read(key)), QString("v"));
    await(store.remove(key));
    EXPECT_EQ(store.backendName(), keyringAnswers ? "keyring" : "file");
    // The file is created only when the file backend was chosen.
    EXPECT_EQ(QFile::exists(dir.file("store.json")), !keyringAnswers);
}

// The operating system's keyring as seen from one start of the program: what it holds lives
// on across starts (the shared values); it can be made not to answer the next probes, as a
// keyring service that starts slowly after log-in does.
struct KeyringWorld {
    // Entries survive from one store object to the next, as a real keyring survives program
    // starts.
    QHash<QString, QString> values;
    // Each probe that finds this above zero fails and decrements it, so setting 1 makes exactly
    // the next probe late.
    int lateProbes = 0;
    // Counts every probe, late or not.
    int probes = 0;
};

class KeyringDouble final : public KeyringStore {
public:
    explicit KeyringDouble(KeyringWorld& world) : world_(world) {}

    // The timeout is ignored; the answer comes only from lateProbes.
    QCoro::Task<bool> probe(std::chrono::milliseconds) override {
        ++world_.probes;
        if (world_.lateProbes > 0) {
            --world_.lateProbes;
            co_return false;
        }
        co_return true;
    }
    QCoro::Task<std::optional<QString>> read(QString key) override {
        const auto found = world_.values.constFind(key);
        co_return found == world_.values.constEnd() ? std::nullopt : std::optional<QString>(*found);
    }
    QCoro::Task<void> write(QString key, QString value) override {
        world_.values.insert(key, value);
        co_return;
    }
    QCoro::Task<void> remove(QString key) override {
        world_.values.remove(key);
        co_return;
    }

private:
    KeyringWorld& world_;
};

class KeyringAndFileTest : public ::testing::Test {
protected:
    // One start of the program; `retryEvery` zero asks the keyring only once.
    std::unique_ptr<AutoSecureStore> start(std::chrono::milliseconds retryEvery = {}) {
        // Each start builds a new keyring double over the same world and allows each probe 50 ms.
        return std::make_unique<AutoSecureStore>(
            filePath, [this] { return std::make_unique<KeyringDouble>(world); },
            AutoSecureStore::Timing{std::chrono::milliseconds(50), retryEvery});
    }

    testkit::TempDir dir;
    // Uses dir, declared above it, so the temporary folder exists first.
    QString filePath = dir.file("store.json");
    KeyringWorld world;
};

// Traced across three starts. The first start writes to the keyring. The second start's probe is
// late, so it writes to the file, including the removal of the PIN. The third start moves the
// file's entries into the keyring, where the removal also takes effect, and deletes the file.
TEST_F(KeyringAndFileTest, AKeyringThatAnswersLateOnceLosesNothingOnTheNextStart) {
    {
        auto store = start();
        await(store->write("company_inn", "301234567"));
        await(store->write("lock_pin", "hash-1"));
        EXPECT_EQ(store->backendName(), "keyring");
    }
    world.lateProbes = 1;
    {
        // The slow start writes to the file; it signs out (the PIN goes) and in again.
        auto store = start();
        await(store->write("access_token", "tok-2"));
        await(store->remove("lock_pin"));
        await(store->write("lang_u1", "ru"));
        EXPECT_EQ(store->backendName(), "file");
    }
    ASSERT_TRUE(QFile::exists(filePath));
    {
        // The keyring answers again: the file's entries move into it, and the file goes.
        auto store = start();
        // The entry written only at the first start is still read from the keyring after the move.
        EXPECT_EQ(await(store->read("company_inn")), QString("301234567"));
        EXPECT_EQ(await(store->read("access_token")), QString("tok-2"));
        EXPECT_EQ(await(store->read("lang_u1")), QString("ru"));
        // The removal made while the file was in use also removed the keyring's older PIN.
        EXPECT_EQ(await(store->read("lock_pin")), std::nullopt);
        EXPECT_EQ(store->backendName(), "keyring");
    }
    EXPECT_FALSE(QFile::exists(filePath));
    EXPECT_EQ(world.values.value("access_token"), "tok-2");
    EXPECT_FALSE(world.values.contains("lock_pin"));
}

// While the file holds entries it is the only source. The keyring's older token is never read, and
// it is not overwritten while the keyring keeps answering late.
TEST_F(KeyringAndFileTest, OnceTheFileIsInUseItStaysTheOnlySourceUntilMoved) {
    world.values.insert("access_token", "stale-in-keyring");
    world.lateProbes = 1;
    {
        auto store = start();
        await(store->write("access_token", "fresh-in-file"));
    }
    // Late again at the next start: the file is still what is read, never the keyring.
    world.lateProbes = 1;
    {
        auto store = start();
        EXPECT_EQ(await(store->read("access_token")), QString("fresh-in-file"));
        EXPECT_EQ(store->backendName(), "file");
    }
    EXPECT_EQ(world.values.value("access_token"), "stale-in-keyring");
}

// With a 20 ms retry, the keyring is asked again while the program runs. The first answer moves
// the file's entries over and emits backendChosen.
TEST_F(KeyringAndFileTest, AKeyringThatComesBackWhileTheProgramRunsTakesTheFilesEntries) {
    world.lateProbes = 1;
    auto store = start(std::chrono::milliseconds(20));
    await(store->write("access_token", "tok"));
    EXPECT_EQ(store->backendName(), "file");

    // The spy waits up to five seconds for the retry to switch backends.
    QSignalSpy moved(store.get(), &AutoSecureStore::backendChosen);
    ASSERT_TRUE(moved.wait(5000));
    EXPECT_EQ(store->backendName(), "keyring");
    EXPECT_FALSE(QFile::exists(filePath));
    EXPECT_EQ(world.values.value("access_token"), "tok");
    // After the switch, new writes go to the keyring and the file is not created again.
    await(store->write("printer_width", "58"));
    EXPECT_EQ(await(store->read("access_token")), QString("tok"));
    EXPECT_EQ(world.values.value("printer_width"), "58");
    EXPECT_FALSE(QFile::exists(filePath));
}

// Uses the real keyring and is skipped when no keyring service answers within three seconds; the
// random key is removed afterwards.
TEST(KeychainSecureStoreTest, StoresInTheOperatingSystemKeyring) {
    KeychainSecureStore store("SavdixKassaTest");
    if (!await(store.probe(std::chrono::seconds(3)))) {
        GTEST_SKIP() << "no keyring service answers on this machine (no Secret Service on the "
                        "session bus); the file fallback is tested instead";
    }
    const QString key = "test_" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    await(store.write(key, "secret"));
    EXPECT_EQ(await(store.read(key)), QString("secret"));
    await(store.remove(key));
    EXPECT_EQ(await(store.read(key)), std::nullopt);
}

}  // namespace
