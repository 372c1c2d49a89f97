/*
 * Tests how PrinterController keeps the paper width and auto-print flag in a secure store, using
 * MemorySecureStore, which can delay or fail reads and writes. The static readers accept stored
 * text exactly: only "58" and "80" set a width and only "1" turns auto-print on, and anything else
 * falls back to 80 and off. A controller starts at {80, false}, loads the stored values
 * asynchronously (isLoaded turns true afterwards) and writes each change as text under
 * "printer_width" and "printer_auto". A failed read leaves the defaults. A failed write is
 * reported to the caller while the new value stays in use. A value set before loading finishes is
 * not overwritten by the load.
 */
#include "core/net/secure_store.h"
#include "core/receipt/printer_controller.h"
#include "platform/store/memory_secure_store.h"
#include "testkit/await.h"
#include "testkit/outcome_checks.h"

#include <QCoroTimer>

#include <gtest/gtest.h>

#include <chrono>

#include <memory>

namespace savdix {
namespace {

using testkit::await;
using testkit::waitUntil;

TEST(PrinterSettings, StoredTextsReadExactlyOrFallBack) {
    struct Case {
        std::optional<QString> stored;
        int width;
        bool autoPrint;
    };
    // Each stored text goes to both readers, so "1" gives width 80 because it is not a valid
    // width, and auto-print on. " 58" falls back because nothing is trimmed, and "true" is not
    // taken as on.
    const Case cases[] = {
        {std::nullopt, 80, false},
        {QStringLiteral("58"), 58, false},
        {QStringLiteral("80"), 80, false},
        {QStringLiteral("57"), 80, false},
        {QStringLiteral(" 58"), 80, false},
        {QStringLiteral("1"), 80, true},
        {QStringLiteral("true"), 80, false},
        {QString(), 80, false},
    };
    for (const auto& test : cases) {
        // Printed with a failing check so the message shows which stored text it was.
        const std::string shown = test.stored.value_or(QStringLiteral("<none>")).toStdString();
        EXPECT_EQ(PrinterController::readWidth(test.stored), test.width) << shown;
        EXPECT_EQ(PrinterController::readAuto(test.stored), test.autoPrint) << shown;
    }
}

// The first controller lives in its own block and is destroyed before the second is built, so the
// second sees only what reached the store.
TEST(PrinterSettings, StartAtTheDefaultsThenLoadWhatIsStored) {
    auto store = std::make_shared<MemorySecureStore>();
    {
        PrinterController fresh(store);
        // ASSERT ends the test if loading has not finished within waitUntil's wait, since the
        // checks below need the loaded state.
        ASSERT_TRUE(waitUntil([&] { return fresh.isLoaded(); }));
        EXPECT_EQ(fresh.state(), (PrinterConfig{80, false}));
        await(fresh.setWidth(58));
        await(fresh.setAuto(true));
    }
    // Both settings are stored as text: the width as its digits and the flag as "1" or "0".
    EXPECT_EQ(store->values().value(QStringLiteral("printer_width")), "58");
    EXPECT_EQ(store->values().value(QStringLiteral("printer_auto")), "1");

    PrinterController restarted(store);
    ASSERT_TRUE(waitUntil([&] { return restarted.isLoaded(); }));
    EXPECT_EQ(restarted.state(), (PrinterConfig{58, true}));
    await(restarted.setAuto(false));
    EXPECT_EQ(store->values().value(QStringLiteral("printer_auto")), "0");
}

TEST(PrinterSettings, AnUnreadableStoreGivesTheDefaults) {
    auto store = std::make_shared<MemorySecureStore>();
    // The value is put in before reads are made to fail, so a stored 58 exists but cannot be read,
    // and the result must be the defaults rather than 58.
    store->put(QStringLiteral("printer_width"), QStringLiteral("58"));
    store->setFailReads(true);
    PrinterController controller(store);
    ASSERT_TRUE(waitUntil([&] { return controller.isLoaded(); }));
    EXPECT_EQ(controller.state(), (PrinterConfig{80, false}));
}

TEST(PrinterSettings, AFailedWriteReachesTheCallerWhileTheNewValueStaysInUse) {
    auto store = std::make_shared<MemorySecureStore>();
    PrinterController controller(store);
    ASSERT_TRUE(waitUntil([&] { return controller.isLoaded(); }));
    store->setFailWrites(true);
    // setWidth's outcome carries the SecureStoreError from the store.
    EXPECT_TRUE(testkit::failedWith<SecureStoreError>(await(controller.setWidth(58))));
    // The in-memory state already holds 58 even though nothing was written, as the next check
    // shows.
    EXPECT_EQ(controller.state().paperWidth, 58);
    EXPECT_FALSE(store->values().contains(QStringLiteral("printer_width")));
}

TEST(PrinterSettings, AChoiceMadeWhileLoadingIsNotUndoneByTheLoad) {
    auto store = std::make_shared<MemorySecureStore>();
    // The 30 ms delay lets setWidth finish before the load returns; the ASSERT_FALSE below
    // confirms that order actually happened.
    store->setReadDelay(std::chrono::milliseconds(30));
    store->put(QStringLiteral("printer_width"), QStringLiteral("80"));
    store->put(QStringLiteral("printer_auto"), QStringLiteral("1"));
    PrinterController controller(store);
    await(controller.setWidth(58));
    ASSERT_FALSE(controller.isLoaded());
    ASSERT_TRUE(waitUntil([&] { return controller.isLoaded(); }));
    // The width comes from the caller's 58 and the flag from the stored "1": the load fills in
    // only what was not chosen meanwhile.
    EXPECT_EQ(controller.state(), (PrinterConfig{58, true}));
}

}  // namespace
}  // namespace savdix
