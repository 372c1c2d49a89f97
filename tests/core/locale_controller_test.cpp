/*
 * Checks LocaleController, which holds the app's language, switches the process-wide current
 * language that translated texts read, and remembers each user's choice in a secure store under a
 * per-user key. The tests drive two calls. select changes the language, and it writes the choice
 * only when a user id is given. loadFor reads a user's stored choice back and applies it. The
 * cases cover the start-up default, fallbacks for unknown or unreadable stored values, the order
 * of the language switch and change signals, and a slow read racing a newer selection.
 */
#include "core/i18n/app_strings.h"
#include "core/i18n/current_language.h"
#include "core/i18n/i18n_providers.h"
#include "core/i18n/locale_controller.h"
#include "platform/store/memory_secure_store.h"
#include "testkit/await.h"
#include "testkit/outcome_checks.h"
#include "testkit/test_environment.h"

#include <gtest/gtest.h>

#include <QCoroTimer>
#include <QTimer>

#include <chrono>

namespace savdix {
namespace {

using testkit::await;

// Looks up a language definition by its code, so the cases can name languages with short literals.
LangDef lang(const char* code) { return langByCode(QString::fromUtf8(code)); }

class LocaleControllerTest : public ::testing::Test {
protected:
    // The current language is process-wide state, so resetting it to "uz" after each test keeps
    // one test's selection from leaking into the next.
    void TearDown() override { setCurrentLanguage(QStringLiteral("uz")); }

    // Each test gets a fresh in-memory store, shared with the controller, so the test can inspect
    // what was written or make reads and writes fail.
    std::shared_ptr<MemorySecureStore> store = std::make_shared<MemorySecureStore>();
};

// The constructor resets the global language to "uz" instead of keeping the language that was
// already current.
TEST_F(LocaleControllerTest, StartsInUzbekLatinWhateverWasCurrent) {
    setCurrentLanguage(QStringLiteral("ru"));
    LocaleController controller(store);
    EXPECT_EQ(controller.state().code, QStringLiteral("uz"));
    EXPECT_EQ(currentLanguageCode(), QStringLiteral("uz"));
}

// With an empty user id, select changes the texts at once but writes nothing, so a controller
// built later on the same store shows the default texts again.
TEST_F(LocaleControllerTest, SelectWithoutUserChangesTextsButStoresNothing) {
    {
        LocaleController controller(store);
        await(controller.select(lang("en"), QString()));
        EXPECT_EQ(controller.state().code, QStringLiteral("en"));
        EXPECT_EQ(L::t(QStringLiteral("save")), QStringLiteral("Save"));
        EXPECT_EQ(L::t(QStringLiteral("cart")), QStringLiteral("Cart"));
        EXPECT_TRUE(store->values().isEmpty());
    }
    // A restart: nothing was remembered.
    LocaleController restarted(store);
    EXPECT_EQ(L::t(QStringLiteral("save")), QStringLiteral("Saqlash"));
}

// Choices are kept under "lang_" plus the user id: user u1 picking ru writes lang_u1=ru. loadFor
// for a user with no stored key falls back to uz.
TEST_F(LocaleControllerTest, TwoUsersKeepSeparateChoices) {
    testkit::TestEnvironment env;
    auto container = env.makeContainer();
    auto controller = container->read(localeProvider);

    await(controller->select(lang("ru"), QStringLiteral("u1")));
    await(controller->select(lang("uz_cyrl"), QStringLiteral("u2")));
    EXPECT_EQ(env.store->values().value(QStringLiteral("lang_u1")), QStringLiteral("ru"));
    EXPECT_EQ(env.store->values().value(QStringLiteral("lang_u2")), QStringLiteral("uz_cyrl"));

    await(controller->loadFor(QStringLiteral("u1")));
    EXPECT_EQ(controller->state().code, QStringLiteral("ru"));
    EXPECT_EQ(L::t(QStringLiteral("sum")), QStringLiteral("сум"));

    await(controller->loadFor(QStringLiteral("u2")));
    EXPECT_EQ(currentLanguageCode(), QStringLiteral("uz_cyrl"));

    // A user who never chose gets the default.
    await(controller->loadFor(QStringLiteral("u3")));
    EXPECT_EQ(controller->state().code, QStringLiteral("uz"));
    EXPECT_EQ(L::t(QStringLiteral("sum")), QString::fromUtf8("soʻm"));
}

// A stored code that names no known language resets to uz, not to the language that was selected
// before.
TEST_F(LocaleControllerTest, UnknownStoredCodeGivesUzbekLatin) {
    LocaleController controller(store);
    await(controller.select(lang("en"), QString()));
    store->put(QStringLiteral("lang_u1"), QStringLiteral("klingon"));
    await(controller.loadFor(QStringLiteral("u1")));
    EXPECT_EQ(controller.state().code, QStringLiteral("uz"));
    EXPECT_EQ(currentLanguageCode(), QStringLiteral("uz"));
}

// When the store read throws, loadFor swallows the error and keeps the previously selected
// language both in the controller and globally.
TEST_F(LocaleControllerTest, FailingReadLeavesTheLanguageAsItWas) {
    LocaleController controller(store);
    await(controller.select(lang("ru"), QString()));
    store->put(QStringLiteral("lang_u1"), QStringLiteral("en"));
    store->setFailReads(true);
    EXPECT_NO_THROW(await(controller.loadFor(QStringLiteral("u1"))));
    EXPECT_EQ(controller.state().code, QStringLiteral("ru"));
    EXPECT_EQ(currentLanguageCode(), QStringLiteral("ru"));
}

// The language switches before the write, so a failing write comes back as a SecureStoreError
// result while the new language is already active.
TEST_F(LocaleControllerTest, FailingWriteIsReportedAfterTheLanguageChanged) {
    LocaleController controller(store);
    store->setFailWrites(true);
    EXPECT_TRUE(testkit::failedWith<SecureStoreError>(
        await(controller.select(lang("en"), QStringLiteral("u1")))));
    EXPECT_EQ(controller.state().code, QStringLiteral("en"));
    EXPECT_EQ(currentLanguageCode(), QStringLiteral("en"));
}

// Notifier::changed fires only after the global language has switched. A listener translating
// "save" therefore gets the new language's text after both the select and the loadFor.
TEST_F(LocaleControllerTest, ListenersAlreadyReadTheNewLanguage) {
    LocaleController controller(store);
    QStringList seen;
    QObject::connect(&controller, &Notifier::changed, [&] { seen << L::t(QStringLiteral("save")); });
    await(controller.select(lang("ru"), QString()));
    store->put(QStringLiteral("lang_u1"), QStringLiteral("en"));
    await(controller.loadFor(QStringLiteral("u1")));
    EXPECT_EQ(seen, (QStringList{QString::fromUtf8("Сохранить"), QStringLiteral("Save")}));
}

// loadFor starts a read that is delayed by 30 ms, and select runs and finishes in the meantime.
// When the stale read later returns ru, it must not replace the newer en choice.
TEST_F(LocaleControllerTest, ALateReadDoesNotUndoANewerChoice) {
    auto slow = std::make_shared<MemorySecureStore>();
    slow->setReadDelay(std::chrono::milliseconds(30));
    slow->put(QStringLiteral("lang_u1"), QStringLiteral("ru"));
    LocaleController controller(slow);
    auto loading = controller.loadFor(QStringLiteral("u1"));
    await(controller.select(lang("en"), QString()));
    await(std::move(loading));
    EXPECT_EQ(controller.state().code, QStringLiteral("en"));
    EXPECT_EQ(currentLanguageCode(), QStringLiteral("en"));
}

}  // namespace
}  // namespace savdix
