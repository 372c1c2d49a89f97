#include "platform/store/auto_secure_store.h"
#include "platform/store/file_secure_store.h"
#include "platform/store/keychain_secure_store.h"
#include "platform/store/memory_secure_store.h"
#include "testkit/await.h"
#include "testkit/temp_dir.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <functional>
#include <memory>

using namespace savdix;
using testkit::await;

namespace {

// The behaviour every backend shares, run against each of them.
struct Backend {
    const char* name;
    std::function<std::unique_ptr<SecureStore>(const QString& folder)> make;
};

class SecureStoreContract : public ::testing::TestWithParam<Backend> {
protected:
    testkit::TempDir dir;
    std::unique_ptr<SecureStore> store = GetParam().make(dir.path());
};

TEST_P(SecureStoreContract, ReadsWhatWasWrittenAndForgetsWhatWasRemoved) {
    EXPECT_EQ(await(store->read("access_token")), std::nullopt);
    await(store->write("access_token", "tok-1"));
    await(store->write("access_token", "tok-2"));
    await(store->write("lang_u1", "uz_cyrl"));
    EXPECT_EQ(await(store->read("access_token")), QString("tok-2"));
    await(store->remove("access_token"));
    await(store->remove("never_written"));
    EXPECT_EQ(await(store->read("access_token")), std::nullopt);
    EXPECT_EQ(await(store->read("lang_u1")), QString("uz_cyrl"));
}

TEST_P(SecureStoreContract, KeepsTextExactly) {
    const QString text = QString::fromUtf8("Soʻm \"qoʻshtirnoq\"\n\\ Ўзбек — €");
    await(store->write("k", text));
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
                    return std::make_unique<FileSecureStore>(folder + "/sub/store.json");
                }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(MemorySecureStoreTest, FailsOnDemand) {
    MemorySecureStore store;
    store.put("k", "v");
    store.setFailReads(true);
    EXPECT_THROW(await(store.read("k")), SecureStoreError);
    store.setFailWrites(true);
    EXPECT_THROW(await(store.write("k", "w")), SecureStoreError);
    EXPECT_THROW(await(store.remove("k")), SecureStoreError);
    EXPECT_EQ(store.values().value("k"), "v");
}

TEST(FileSecureStoreTest, FileIsPrivateAndSurvivesANewStoreObject) {
    testkit::TempDir dir;
    const QString path = dir.file("store.json");
    {
        FileSecureStore store(path);
        await(store.write("refresh_token", "r-1"));
    }
    EXPECT_EQ(QFileInfo(path).permissions(),
              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                  QFileDevice::WriteUser);
    FileSecureStore again(path);
    EXPECT_EQ(await(again.read("refresh_token")), QString("r-1"));
    // Nothing but the file itself is left behind: no temporary from the replace.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), QStringList{"store.json"});
}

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
    ASSERT_EQ(aside.size(), 1);
    await(store.write("access_token", "fresh"));
    EXPECT_EQ(await(store.read("access_token")), QString("fresh"));
}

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

TEST(AutoSecureStoreTest, FallsBackToThePrivateFileWhenNoKeyringAnswers) {
    testkit::TempDir dir;
    KeychainSecureStore keyring("SavdixKassaTest");
    const bool keyringAnswers = await(keyring.probe(std::chrono::seconds(3)));
    AutoSecureStore store("SavdixKassaTest", dir.file("store.json"), std::chrono::seconds(3));
    EXPECT_EQ(store.backendName(), "");  // nothing probed before first use
    const QString key = "test_" + QUuid::createUuid().toString(QUuid::WithoutBraces);
    await(store.write(key, "v"));
    EXPECT_EQ(await(store.read(key)), QString("v"));
    await(store.remove(key));
    EXPECT_EQ(store.backendName(), keyringAnswers ? "keyring" : "file");
    EXPECT_EQ(QFile::exists(dir.file("store.json")), !keyringAnswers);
}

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
