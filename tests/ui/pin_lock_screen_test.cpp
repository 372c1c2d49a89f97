/*
 * Exercises the PIN lock screen end to end against a scripted server, a fake store and a fake
 * clock. SetUp signs a cashier in and raises the lock, so every test starts on the pinLock screen.
 * The helpers type digits as key presses, and `enter` also waits for the screen's busy check to
 * finish. The tests cover the local length rules and dots, and a first unlock decided by the
 * server's verify-pin reply and then stored only as an argon2id hash for the owner. They also
 * cover offline unlock from that hash, the strict reading of the reply, the upgrade of a plain
 * stored PIN, the lockout timer and signing out.
 */
#include "screen_fixture.h"

#include "core/auth/pin_service.h"
#include "ui/auth/pin_lock_screen.h"

#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>

#include <chrono>

namespace savdix {
namespace {

using namespace std::chrono_literals;
using testkit::json;
using testkit::ScriptedReply;

class PinLockScreenTest : public testkit::ScreenTest {
protected:
    // The order matters. The INN is stored before the app starts and the cashier is signed in
    // before the lock provider is set. The final assert stops a test early if the lock screen did
    // not appear.
    void SetUp() override {
        storeInn();
        start();
        signIn();
        container->read(lockProvider)->set(true);
        settle();
        ASSERT_EQ(root->screenKind(), ScreenKind::pinLock);
    }

    // The cast gives null once the root shows another screen, such as home after an unlock.
    // Callers must allow for that.
    PinLockScreen* lock() const { return qobject_cast<PinLockScreen*>(root->screen()); }
    void type(const QString& digits) {
        for (const QChar c : digits) {
            // Digit keys have consecutive codes, so '4' maps to Qt::Key_0 + 4, which is Qt::Key_4.
            // The keys go to the lock widget, not to a button.
            QTest::keyClick(lock(), static_cast<Qt::Key>(Qt::Key_0 + c.digitValue()));
        }
    }
    // Types the PIN, presses Enter and waits for the check to finish.
    void enter(const QString& digits) {
        type(digits);
        QTest::keyClick(lock(), Qt::Key_Return);
        // The wait ends either when the lock screen is gone (the unlock succeeded) or when its
        // asynchronous check is no longer busy.
        ASSERT_TRUE(testkit::waitUntil([&] { return !lock() || !lock()->isBusy(); }));
        settle();
    }
    // The default owner K001 is the signed-in cashier, as the server-unlock test confirms. Passing
    // another owner stores a PIN that belongs to someone else.
    void storePin(const QString& value, const QString& owner = QStringLiteral("K001")) {
        env.store->put(QString::fromLatin1(PinService::pinKey), value);
        env.store->put(QString::fromLatin1(PinService::ownerKey), owner);
    }
    QString storedPin() const { return env.store->values().value(QString::fromLatin1(PinService::pinKey)); }
    // Counts only POST verify-pin calls, so tests can prove whether a check stayed offline.
    std::size_t pinRequests() const { return server.requests("POST", "/api/v1/auth/verify-pin").size(); }
};

// Three digits are refused locally with a length message and kept. One more digit clears the
// message, and six digits fill all six dots. No request is sent at any point.
TEST_F(PinLockScreenTest, ShortPinsAskForMoreAndASeventhDigitIsIgnored) {
    EXPECT_EQ(find<QLabel>(QStringLiteral("pinCashier"))->text(), "Dilnoza Karimova");
    type(QStringLiteral("123"));
    QTest::mouseClick(find<QPushButton>(QStringLiteral("pinConfirm")), Qt::LeftButton);
    EXPECT_EQ(lock()->message(), "PIN kamida 4 raqam");
    EXPECT_EQ(lock()->enteredCount(), 3);
    QTest::mouseClick(find<QPushButton>(QStringLiteral("pinKey4")), Qt::LeftButton);
    EXPECT_EQ(lock()->message(), QString());
    type(QStringLiteral("567"));
    EXPECT_EQ(lock()->enteredCount(), 6);
    const auto dots = root->findChildren<QWidget*>(QRegularExpression(QStringLiteral("^pinDot")));
    ASSERT_EQ(dots.size(), 6);
    for (QWidget* dot : dots) {
        EXPECT_TRUE(dot->property("filled").toBool()) << dot->objectName().toStdString();
    }
    QTest::keyClick(lock(), Qt::Key_Backspace);
    EXPECT_EQ(lock()->enteredCount(), 5);
    // Dots are numbered from zero, so after Backspace takes the count from 6 to 5, pinDot5 (the
    // sixth) must be empty.
    EXPECT_FALSE(root->findChild<QWidget*>(QStringLiteral("pinDot5"))->property("filled").toBool());
    EXPECT_EQ(pinRequests(), 0u);
    // Saves a screenshot of the lock for every standard window size in every standard look.
    for (const auto& size : testkit::standardSizes()) {
        root->resize(size);
        for (const auto& look : testkit::standardLooks()) {
            testkit::saveScreenshot(root.get(), look, QStringLiteral("pin-lock-") + testkit::sizeName(size),
                                    testkit::Shot::window);
        }
    }
}

TEST_F(PinLockScreenTest, TheServerDecidesTheFirstTimeAndTheTillKeepsOnlyAHash) {
    server.on("POST", "/api/v1/auth/verify-pin", ScriptedReply::json({{"valid", true}}));
    enter(QStringLiteral("4321"));
    ASSERT_EQ(root->screenKind(), ScreenKind::home);
    ASSERT_EQ(pinRequests(), 1u);
    // The request body carries the typed PIN and nothing else.
    EXPECT_EQ(server.requests("POST", "/api/v1/auth/verify-pin")[0].json(), (json{{"pin", "4321"}}));
    const QString stored = storedPin();
    // After the server accepts, the store holds an argon2id hash and not the digits. The hash
    // verifies 4321 and rejects 4322.
    EXPECT_TRUE(stored.startsWith(QStringLiteral("$argon2id$"))) << stored.toStdString();
    EXPECT_FALSE(stored.contains(QStringLiteral("4321")));
    EXPECT_EQ(env.store->values().value(QString::fromLatin1(PinService::ownerKey)), "K001");
    EXPECT_TRUE(PinService::matchesHash(stored, QStringLiteral("4321")));
    EXPECT_FALSE(PinService::matchesHash(stored, QStringLiteral("4322")));
}

TEST_F(PinLockScreenTest, AStoredPinUnlocksOfflineWithoutAnyRequest) {
    storePin(PinService::hashPin(QStringLiteral("2580")));
    // A dropped reply would make any network check fail, so unlocking here proves the stored hash
    // alone decided both attempts.
    server.on("POST", "/api/v1/auth/verify-pin", ScriptedReply::drop());
    enter(QStringLiteral("1111"));
    EXPECT_EQ(lock()->message(), "Notoʻgʻri PIN");
    // A wrong PIN clears the entry so the next attempt starts from zero.
    EXPECT_EQ(lock()->enteredCount(), 0);
    enter(QStringLiteral("2580"));
    EXPECT_EQ(root->screenKind(), ScreenKind::home);
    EXPECT_EQ(pinRequests(), 0u);
}

TEST_F(PinLockScreenTest, OnlyTheBooleanTrueIsAnAcceptance) {
    struct Case {
        const char* label;
        ScriptedReply reply;
        const char* message;
    };
    // Only a JSON boolean true unlocks. The string "true", the number 1 and a missing field read
    // as a wrong PIN. A dropped reply or a 500 status gives the first-time internet message. A
    // non-object body gives the retry message.
    const Case cases[] = {
        {"a string", ScriptedReply::json({{"valid", "true"}}), "Notoʻgʻri PIN"},
        {"a number", ScriptedReply::json({{"valid", 1}}), "Notoʻgʻri PIN"},
        {"no field", ScriptedReply::json(json::object()), "Notoʻgʻri PIN"},
        {"no answer", ScriptedReply::drop(), "Birinchi marta internet kerak"},
        {"an error status", ScriptedReply::json({{"message", "down"}}, 500), "Birinchi marta internet kerak"},
        {"not an object", ScriptedReply::json(json::array({true})), "PIN tekshirib boʻlmadi. Qayta urinib koʻring"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        server.on("POST", "/api/v1/auth/verify-pin", c.reply);
        enter(QStringLiteral("4321"));
        EXPECT_EQ(root->screenKind(), ScreenKind::pinLock);
        EXPECT_EQ(lock()->message(), QString::fromUtf8(c.message));
        EXPECT_EQ(lock()->enteredCount(), 0);
        EXPECT_FALSE(lock()->isBusy());
        // No failure path writes a PIN to the store.
        EXPECT_FALSE(env.store->values().contains(QString::fromLatin1(PinService::pinKey)));
    }
}

TEST_F(PinLockScreenTest, AnotherCashiersPinIsNotUsedAndAnOldPlainPinIsReplacedByItsHash) {
    // The previous cashier's PIN: the server decides for this one.
    storePin(QStringLiteral("2580"), QStringLiteral("K009"));
    // The stored PIN belongs to K009, so it is not checked locally. The server's false decides,
    // and one request is made.
    server.on("POST", "/api/v1/auth/verify-pin", ScriptedReply::json({{"valid", false}}));
    enter(QStringLiteral("2580"));
    EXPECT_EQ(lock()->message(), "Notoʻgʻri PIN");
    EXPECT_EQ(pinRequests(), 1u);

    // A PIN stored by an older version as its digits: a wrong one leaves it, the right one is
    // accepted once, offline, and replaced by its hash.
    storePin(QStringLiteral("2580"));
    enter(QStringLiteral("2581"));
    EXPECT_EQ(lock()->message(), "Notoʻgʻri PIN");
    // A wrong attempt leaves the plain value untouched rather than hashing or clearing it.
    EXPECT_EQ(storedPin(), "2580");
    enter(QStringLiteral("2580"));
    EXPECT_EQ(root->screenKind(), ScreenKind::home);
    // The count is still 1, the request from the first half, so the plain-PIN unlock made no
    // request.
    EXPECT_EQ(pinRequests(), 1u);
    EXPECT_TRUE(storedPin().startsWith(QStringLiteral("$argon2id$")));
    EXPECT_TRUE(PinService::matchesHash(storedPin(), QStringLiteral("2580")));
}

TEST_F(PinLockScreenTest, FiveMissesInARowMakeTheLockWaitThirtySeconds) {
    storePin(PinService::hashPin(QStringLiteral("2580")));
    for (int miss = 1; miss <= 4; ++miss) {
        enter(QStringLiteral("1111"));
        EXPECT_EQ(lock()->message(), "Notoʻgʻri PIN") << miss;
    }
    // The fifth miss in a row starts a 30-second wait.
    enter(QStringLiteral("1111"));
    EXPECT_EQ(lock()->message(), "Notoʻgʻri PIN koʻp marta kiritildi. 30 soniyadan keyin qayta urining");
    // Nothing can be typed or tried while it waits, not even the right PIN.
    type(QStringLiteral("2580"));
    // During the wait typed digits are dropped, so the entered count stays at 0.
    EXPECT_EQ(lock()->enteredCount(), 0);

    env.clock->advance(10s);
    // A key press refreshes the message with the remaining time: 30 seconds minus the 10 already
    // passed gives 20.
    type(QStringLiteral("2"));
    EXPECT_EQ(lock()->message(), "Notoʻgʻri PIN koʻp marta kiritildi. 20 soniyadan keyin qayta urining");
    EXPECT_EQ(lock()->enteredCount(), 0);

    // Another 20 seconds makes 30 in all, so the wait is over and the right PIN unlocks.
    env.clock->advance(20s);
    enter(QStringLiteral("2580"));
    EXPECT_EQ(root->screenKind(), ScreenKind::home);
}

TEST_F(PinLockScreenTest, SigningOutFromTheLockForgetsThePinAndShowsTheLogin) {
    storePin(PinService::hashPin(QStringLiteral("2580")));
    // Logging out from the lock must clear the lock flag and remove both stored PIN keys before
    // the login screen shows.
    QTest::mouseClick(find<QPushButton>(QStringLiteral("pinLogout")), Qt::LeftButton);
    ASSERT_TRUE(testkit::waitUntil([&] { return root->screenKind() == ScreenKind::login; }));
    EXPECT_FALSE(container->read(lockProvider)->state());
    EXPECT_FALSE(env.store->values().contains(QString::fromLatin1(PinService::pinKey)));
    EXPECT_FALSE(env.store->values().contains(QString::fromLatin1(PinService::ownerKey)));
}

}  // namespace
}  // namespace savdix
