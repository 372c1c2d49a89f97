/*
 * Tests the on-screen keyboard layouts and the controller that remembers which one was chosen. The
 * free functions are checked directly: the order of the layout list, with row lengths and labels;
 * the fallback to Uzbek Latin for unknown ids; the key size taken from the widest row and the
 * available width within fixed bounds; and backspace removing a letter together with its trailing
 * apostrophe. KbLayoutController runs over a MemorySecureStore: a selection is written under
 * "kb_layout" and read back by a new controller, and a selection made while a delayed startup read
 * is pending must survive that read.
 */
#include "core/pos/kb_layout.h"
#include "core/pos/kb_layout_controller.h"
#include "platform/store/memory_secure_store.h"
#include "testkit/await.h"

#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <memory>

namespace savdix {
namespace {

using testkit::await;
using testkit::waitUntil;

TEST(KbLayout, LayoutsHaveTheirRowsInChipOrder) {
    struct Case {
        const char* id;
        QString label;
        std::vector<qsizetype> rowLengths;
    };
    const std::vector<Case> cases = {
        {"uz", QStringLiteral("uz"), {10, 10, 9}},
        {"uzcyr", QStringLiteral("ўз"), {11, 11, 11}},
        {"ru", QStringLiteral("рус"), {12, 11, 10}},
    };
    // The list is compared by position, so its order (uz, uzcyr, ru) matters as well as its
    // contents.
    ASSERT_EQ(kbLayouts().size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const KbLayoutDef& layout = kbLayouts()[i];
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(layout.id, QString::fromLatin1(cases[i].id));
        EXPECT_EQ(layout.label, cases[i].label);
        ASSERT_EQ(layout.rows.size(), cases[i].rowLengths.size());
        for (std::size_t r = 0; r < layout.rows.size(); ++r) {
            EXPECT_EQ(layout.rows[r].size(), cases[i].rowLengths[r]) << "row " << r;
        }
    }
    // The Uzbek letters that take two characters, and the apostrophe key.
    const KbLayoutDef& uz = kbLayoutById(QStringLiteral("uz"));
    // "o" followed by U+02BB is one key, so the row length above counts it once.
    EXPECT_EQ(uz.rows[1].last(), QStringLiteral("o\u02BB"));
    EXPECT_EQ(uz.rows[2].at(7), QStringLiteral("g\u02BB"));
    // The last key of the third row is the U+02BC apostrophe on its own.
    EXPECT_EQ(uz.rows[2].last(), QString(QChar(0x02BC)));
    EXPECT_EQ(kbDigitRow().join(QString()), QStringLiteral("1234567890"));
}

TEST(KbLayout, UnknownIdsGiveUzbekLatin) {
    for (const QString& id : {QStringLiteral("en"), QString(), QStringLiteral("RU")}) {
        EXPECT_EQ(kbLayoutById(id).id, QStringLiteral("uz")) << id.toStdString();
    }
    EXPECT_EQ(kbLayoutById(QStringLiteral("uzcyr")).label, QStringLiteral("ўз"));
}

TEST(KbLayout, KeySizeFollowsTheWidestRowWithinItsLimits) {
    struct Case {
        const char* name;
        const char* layout;
        double width;
        double keyWidth;
        double keyHeight;
    };
    // The expected figures fit width = (available − 5·(n−1)) / n and height = 0.86·width, for n
    // keys in the widest row. For uz at 800: (800 − 45) / 10 = 75.5, and 0.86 · 75.5 ≈ 64.9,
    // capped to 62. The bounds are 34–92 for width and 40–62 for height.
    const Case cases[] = {
        {"800 uz: n = 10, height capped", "uz", 800, 75.5, 62},
        {"800 ru: n = 12", "ru", 800, (800.0 - 55) / 12, 0.86 * (800.0 - 55) / 12},
        {"800 uzcyr: n = 11", "uzcyr", 800, (800.0 - 50) / 11, 0.86 * (800.0 - 50) / 11},
        {"300: both lower limits", "uz", 300, 34, 40},
        {"2000: both upper limits", "ru", 2000, 92, 62},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const KbKeySize size = kbKeySize(kbLayoutById(QString::fromLatin1(c.layout)), c.width);
        EXPECT_NEAR(size.width, c.keyWidth, 1e-9);
        EXPECT_NEAR(size.height, c.keyHeight, 1e-9);
    }
    // The same ru case as rounded numbers: 745 / 12 ≈ 62.08 and 0.86 times that ≈ 53.39.
    EXPECT_NEAR(kbKeySize(kbLayoutById(QStringLiteral("ru")), 800).width, 62.08, 0.005);
    EXPECT_NEAR(kbKeySize(kbLayoutById(QStringLiteral("ru")), 800).height, 53.39, 0.005);
}

TEST(KbLayout, BackspaceTakesALetterWithItsApostrophe) {
    struct Case {
        QString before;
        QString after;
    };
    const Case cases[] = {
        {QStringLiteral("oo\u02BB"), QStringLiteral("o")},
        {QStringLiteral("sut"), QStringLiteral("su")},
        {QStringLiteral("a\u02BC"), QString()},
        {QStringLiteral("\u02BB"), QString()},  // alone: only itself
        {QStringLiteral("x"), QString()},
        {QString(), QString()},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(withoutLastKey(c.before), c.after) << c.before.toStdString();
    }
}

TEST(KbLayoutController, ChoiceIsStoredAndRestoredAtTheNextStart) {
    auto store = std::make_shared<MemorySecureStore>();
    {
        // Destroyed at the end of the block, so the next controller can only learn the choice from
        // the store.
        KbLayoutController first(store);
        await(first.select(kbLayoutById(QStringLiteral("ru"))));
        EXPECT_EQ(first.state().id, QStringLiteral("ru"));
    }
    // The choice is stored under the "kb_layout" key.
    EXPECT_EQ(await(store->read(QStringLiteral("kb_layout"))), QStringLiteral("ru"));

    KbLayoutController next(store);
    // The new controller reads the store asynchronously, so the test waits for its state instead
    // of checking at once.
    EXPECT_TRUE(waitUntil([&] { return next.state().id == QStringLiteral("ru"); }));
}

TEST(KbLayoutController, AChoiceMadeWhileTheStoreIsReadIsKept) {
    auto store = std::make_shared<MemorySecureStore>();
    await(store->write(QStringLiteral("kb_layout"), QStringLiteral("ru")));
    // The 60 ms delay keeps the startup read of "ru" pending while select runs.
    store->setReadDelay(std::chrono::milliseconds(60));
    KbLayoutController controller(store);
    await(controller.select(kbLayoutById(QStringLiteral("uzcyr"))));
    // The slow read of "ru" comes back now and must not undo the cashier's choice.
    QEventLoop wait;
    // 150 ms is past the 60 ms delay, so the late read has certainly arrived before the check.
    QTimer::singleShot(150, &wait, &QEventLoop::quit);
    wait.exec();
    EXPECT_EQ(controller.state().id, QStringLiteral("uzcyr"));
}

}  // namespace
}  // namespace savdix
