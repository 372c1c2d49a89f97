/*
 * Drives the login screen as a cashier meets it, through the ScreenTest fixture and a scripted
 * server that answers the auth and terminal routes. Each test scripts the replies it needs and
 * then calls start() to build the screen. It then works widgets found by object name with real key
 * and mouse events, and checks both what the screen shows and which requests the server recorded.
 * The INN prompt and the terminal dialog are reached as modals. The screenshot loops put the
 * default look back with resetLook before any further check.
 */
#include "screen_fixture.h"

#include "ui/auth/inn_prompt.h"
#include "ui/auth/login_screen.h"
#include "ui/auth/terminal_dialog.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/brand_button.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace savdix {
namespace {

using testkit::json;
using testkit::ScriptedReply;

// Every helper finds its widget by object name, so these names are part of what the screen must
// keep.
class LoginScreenTest : public testkit::ScreenTest {
protected:
    QLineEdit* field(const char* name) const { return find<QLineEdit>(QString::fromLatin1(name)); }

    // Clearing first lets one call follow another in a loop without appending to the earlier text;
    // the ASSERT ends only this helper, so the calling test goes on.
    void typeInnAndConfirm(const QString& text) {
        QLineEdit* inn = field("innField");
        ASSERT_NE(inn, nullptr);
        inn->clear();
        QTest::keyClicks(inn, text);
        QTest::keyClick(inn, Qt::Key_Return);
    }
    // Returns empty when the label is missing or hidden, so a hidden leftover error counts as no
    // error.
    QString innError() const {
        const auto* label = find<QLabel>(QStringLiteral("innError"));
        return label && label->isVisible() ? label->text() : QString();
    }
    // Visibility is read from the loginError box while the text comes from its loginErrorText
    // label; an empty result means no error is on show.
    QString errorBox() const {
        const auto* box = find<QWidget>(QStringLiteral("loginError"));
        return box && box->isVisible() ? find<QLabel>(QStringLiteral("loginErrorText"))->text() : QString();
    }
    // Only the code field is cleared here. Enter in it must move focus to the password, and Enter
    // there submits, so a whole sign-in needs no mouse click.
    void signInWithKeys(const QString& code, const QString& password) {
        field("loginCode")->clear();
        QTest::keyClicks(field("loginCode"), code);
        QTest::keyClick(field("loginCode"), Qt::Key_Return);
        EXPECT_EQ(QApplication::focusWidget(), field("loginPassword"));
        QTest::keyClicks(field("loginPassword"), password);
        QTest::keyClick(field("loginPassword"), Qt::Key_Return);
    }
};

TEST_F(LoginScreenTest, FirstStartAsksForTheInnOverTheFormAndTakesDigitsWithBlanksAndDashes) {
    server.on("POST", "/api/v1/auth/check-inn",
              ScriptedReply::json({{"found", true}, {"company", "Baraka Savdo MChJ"}, {"inn", "123456789"}}));
    start();
    ASSERT_NE(modal(), nullptr);
    EXPECT_EQ(modal()->panel()->objectName(), "innPrompt");
    // The prompt is opened as not dismissible, so the form stays behind it until an INN is
    // accepted.
    EXPECT_FALSE(modal()->options().dismissible);
    // The focus is in the prompt's field; Escape does not close it.
    EXPECT_EQ(QApplication::focusWidget(), field("innField"));
    QTest::keyClick(field("innField"), Qt::Key_Escape);
    ASSERT_NE(modal(), nullptr);
    // Each standard size is saved in each standard look; resetLook afterwards returns to the
    // default look for the checks that follow.
    for (const auto& size : testkit::standardSizes()) {
        root->resize(size);
        for (const auto& look : testkit::standardLooks()) {
            testkit::saveScreenshot(root.get(), look, QStringLiteral("login-inn-") + testkit::sizeName(size),
                                    testkit::Shot::window);
        }
    }
    testkit::resetLook();

    // Blanks and a dash are allowed here: "123 456-789" holds nine digits.
    typeInnAndConfirm(QStringLiteral("123 456-789"));
    // The prompt closes only after the server's reply, so the test waits instead of checking at
    // once.
    ASSERT_TRUE(testkit::waitUntil([&] { return modal() == nullptr; }));
    const auto requests = server.requests("POST", "/api/v1/auth/check-inn");
    ASSERT_EQ(requests.size(), 1u);
    // The separators are stripped, so the body carries nine bare digits.
    EXPECT_EQ(requests[0].json()["inn"], "123456789");
    EXPECT_EQ(env.store->values().value(QStringLiteral("company_inn")), "123456789");
    // The snack appears only after the reply is handled, hence the wait; its text is built from
    // the reply's company field.
    ASSERT_TRUE(testkit::waitUntil([&] { return root->findChild<AppSnack*>() != nullptr; }));
    EXPECT_EQ(root->findChild<AppSnack*>()->message(), "Kompaniya: Baraka Savdo MChJ");
    // The cashier goes on where the form needs them.
    EXPECT_EQ(QApplication::focusWidget(), field("loginCode"));
}

TEST_F(LoginScreenTest, AnInnOfTheWrongLengthIsRefusedWithoutAskingTheServer) {
    server.on("POST", "/api/v1/auth/check-inn", ScriptedReply::json({{"found", false}, {"message", "Topilmadi"}}));
    start();
    // None of these holds nine or fourteen digits: eight, ten, eight with dashes, none, and
    // letters only.
    const char* const wrong[] = {"12345678", "1234567890", "12-34-56-78", "", "abc"};
    for (const char* text : wrong) {
        typeInnAndConfirm(QString::fromLatin1(text));
        // Streaming the text names the failing input in the gtest output.
        EXPECT_EQ(innError(), "STIR 9 yoki 14 raqamli boʻlishi kerak") << text;
    }
    // Each refusal was decided on the screen: the check-inn route was never called.
    EXPECT_TRUE(server.requests("POST", "/api/v1/auth/check-inn").empty());

    // Fourteen digits go to the server; an unknown company keeps the prompt open with its own
    // words, not the server's.
    typeInnAndConfirm(QStringLiteral("12345678901234"));
    // The found:false reply arrives asynchronously, so the test waits for the inline error to
    // appear.
    ASSERT_TRUE(testkit::waitUntil([&] { return !innError().isEmpty(); }));
    EXPECT_EQ(innError(), "Bunday STIR bilan kompaniya topilmadi");
    EXPECT_EQ(server.requests("POST", "/api/v1/auth/check-inn").size(), 1u);
    ASSERT_NE(modal(), nullptr);
    // The confirm button is enabled again after the reply, so the cashier can try another INN.
    EXPECT_TRUE(find<QPushButton>(QStringLiteral("innConfirm"))->isEnabled());
    // No INN is stored while the company is unknown.
    EXPECT_FALSE(env.store->values().contains(QStringLiteral("company_inn")));
}

TEST_F(LoginScreenTest, AStoredInnAsksNothingAndTheLastLoginCodeIsFilledIn) {
    // With an INN already stored, the prompt is never opened (openedCount 0).
    storeInn();
    env.store->put(QStringLiteral("last_login_code"), QStringLiteral("K007"));
    start();
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("innPrompt")), 0);
    EXPECT_EQ(field("loginCode")->text(), "K007");
    // With the code already filled in, focus goes straight to the password.
    EXPECT_EQ(QApplication::focusWidget(), field("loginPassword"));
    EXPECT_EQ(field("loginCode")->placeholderText(), "K001");
}

TEST_F(LoginScreenTest, TabGoesThroughTheFormAndSpaceShowsThePassword) {
    storeInn();
    start();
    field("loginCode")->setFocus();
    QStringList order;
    // Five Tabs from the code field; the name is taken before each press, so the list starts with
    // loginCode.
    for (int i = 0; i < 5; ++i) {
        order << QApplication::focusWidget()->objectName();
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    }
    EXPECT_EQ(order, QStringList({"loginCode", "loginPassword", "passwordEyeButton", "loginButton",
                                  "serverSettingsButton"}));
    EXPECT_EQ(field("loginPassword")->echoMode(), QLineEdit::Password);
    // Space on the focused eye button acts like a click and switches the echo mode from Password
    // to Normal.
    find<QWidget>(QStringLiteral("passwordEyeButton"))->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    EXPECT_EQ(field("loginPassword")->echoMode(), QLineEdit::Normal);
}

TEST_F(LoginScreenTest, TheCodeIsTrimmedThePasswordSentAsTypedAndEnterSignsIn) {
    storeInn();
    start();
    // The code has blanks around it; the password has blanks inside and around it.
    signInWithKeys(QStringLiteral("  K001 "), QStringLiteral(" pa ss "));
    // Reaching the home screen shows the sign-in went through; the request is read only after
    // that.
    ASSERT_TRUE(testkit::waitUntil([&] { return root->screenKind() == ScreenKind::home; }));
    const auto requests = server.requests("POST", "/api/v1/auth/login");
    ASSERT_EQ(requests.size(), 1u);
    // Blanks around the code are trimmed, while the password is sent exactly as typed, blanks
    // included.
    EXPECT_EQ(requests[0].json()["login_code"], "K001");
    EXPECT_EQ(requests[0].json()["password"], " pa ss ");
}

TEST_F(LoginScreenTest, ARejectedSignInIsShownInTheErrorBox) {
    struct Case {
        const char* label;
        json body;
        const char* shown;
    };
    // With a message, the server's words are shown; with an empty body, the screen falls back to
    // its own text.
    const Case cases[] = {
        {"with the server's message", {{"message", "Parol eskirgan"}}, "Parol eskirgan"},
        {"without a message", json::object(), "Login yoki parol noto'g'ri."},
    };
    storeInn();
    start();
    EXPECT_EQ(errorBox(), QString());
    int shot = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Scripting the route again in each case replaces the login reply with a 401 carrying this
        // case's body.
        server.on("POST", "/api/v1/auth/login", ScriptedReply::json(c.body, 401));
        signInWithKeys(QStringLiteral("K001"), QStringLiteral("wrong"));
        // The error box shows only after the reply, hence the wait.
        ASSERT_TRUE(testkit::waitUntil([&] { return !errorBox().isEmpty(); }));
        EXPECT_EQ(errorBox(), QString::fromUtf8(c.shown));
        EXPECT_EQ(root->screenKind(), ScreenKind::login);
        // The button must leave its loading state after a refusal, or the cashier could not try
        // again.
        EXPECT_FALSE(find<BrandButton>(QStringLiteral("loginButton"))->isLoading());
        // Pictures are taken for the first case only; shot counts the cases, so the second one
        // skips them.
        if (shot++ == 0) {
            for (const auto& size : testkit::standardSizes()) {
                root->resize(size);
                for (const auto& look : testkit::standardLooks()) {
                    testkit::saveScreenshot(root.get(), look, QStringLiteral("login-error-") + testkit::sizeName(size),
                                            testkit::Shot::window);
                }
            }
            testkit::resetLook();
        }
        // The next try clears the old error first.
        field("loginPassword")->clear();
    }
}

TEST_F(LoginScreenTest, TheTerminalDialogOpensOncePerChoiceAndNeverForAKnownTerminal) {
    storeInn();
    // Two terminals, the second without a name, so its display name has to fall back.
    const json two = json::array({{{"id", "t1"}, {"name", "Kassa 1"}}, {{"id", "t2"}}});
    server.on("GET", "/api/v1/terminals", ScriptedReply::json(two));
    start();
    // The answer is queued: the second terminal, which has no name.
    dialogs().queueAnswer<int>(QString::fromLatin1(TerminalList::dialogName), 1);
    signInWithKeys(QStringLiteral("K001"), QStringLiteral("secret"));
    ASSERT_TRUE(testkit::waitUntil([&] { return root->screenKind() == ScreenKind::home; }));
    // The dialog opened exactly once for the two-terminal list.
    EXPECT_EQ(dialogs().openedCount(QString::fromLatin1(TerminalList::dialogName)), 1);
    // Index 1 of the list became terminal id t2 in the session.
    EXPECT_EQ(container->read(authProvider)->state().session->terminalId, "t2");
    // A row without a name is shown as "Kassa".
    EXPECT_EQ(TerminalList::displayName(two[1]), "Kassa");

    // Signed out and in again with one terminal: no dialog.
    testkit::await(container->read(authProvider)->logout());
    server.on("GET", "/api/v1/terminals", ScriptedReply::json(json::array({two[0]})));
    settle();
    signInWithKeys(QStringLiteral("K001"), QStringLiteral("secret"));
    ASSERT_TRUE(testkit::waitUntil([&] { return root->screenKind() == ScreenKind::home; }));
    // The count is still one: with a single terminal, the second sign-in showed no dialog.
    EXPECT_EQ(dialogs().openedCount(QString::fromLatin1(TerminalList::dialogName)), 1);
}

TEST_F(LoginScreenTest, TheTerminalDialogListsTheRowsAndTheKeyboardChoosesOne) {
    storeInn();
    server.on("GET", "/api/v1/terminals",
              ScriptedReply::json(json::array({{{"id", "t1"}, {"name", "Kassa 1"}}, {{"id", "t2"}, {"name", "Kassa 2"}}})));
    start();
    signInWithKeys(QStringLiteral("K001"), QStringLiteral("secret"));
    // The dialog opens only after the login and terminal replies, hence the wait for a modal.
    ASSERT_TRUE(testkit::waitUntil([&] { return modal() != nullptr; }));
    EXPECT_EQ(modal()->panel()->objectName(), "terminalDialog");
    EXPECT_EQ(find<QPushButton>(QStringLiteral("terminalRow0"))->text(), "Kassa 1");
    // Not dismissible: Escape and a click beside it change nothing.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    QTest::mouseClick(modal(), Qt::LeftButton, {}, QPoint(5, 5));
    ASSERT_NE(modal(), nullptr);
    // From the row that has focus, one Tab and Return choose the second terminal, t2, as checked
    // below.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(testkit::waitUntil([&] { return root->screenKind() == ScreenKind::home; }));
    EXPECT_EQ(container->read(authProvider)->state().session->terminalId, "t2");
}

}  // namespace
}  // namespace savdix
