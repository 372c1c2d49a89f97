/*
 * Tests that the app root shows the screen that sign-in status and the lock flag call for. A table
 * checks screenFor on its own. Fixture tests run a real container whose authProvider is swapped in
 * SetUp for ScriptedAuth, then drive its status and the lock provider. They check which screen
 * widget the root shows, and that a change of kind builds a new widget while a change that keeps
 * the kind keeps the same one. Start-up tests check that building the root creates no database,
 * data folder or stored setting.
 */
#include "core/auth/auth_providers.h"
#include "core/providers/app_providers.h"
#include "testkit/test_environment.h"
#include "ui/shell/savdix_cashier_app.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

using namespace savdix;

namespace {

// Drives the sign-in state directly, the way the real controller's steps would.
class ScriptedAuth : public AuthController {
public:
    // Keeps the current state apart from its status. A session is attached only for loggedIn, and
    // every other status clears it.
    void go(AuthStatus status) {
        AuthState next = state().copyWith(status);
        if (status == AuthStatus::loggedIn) {
            next.session = PosSession{"u1", "Kassir", "1001", "b1", std::nullopt, "t1", "Kassa"};
        } else {
            next.session.reset();
        }
        setState(next);
    }
};

class AppRootTest : public ::testing::Test {
protected:
    testkit::TestEnvironment env;
    // Built when the fixture is constructed, from this test's own env, so folders, clock and store
    // are fresh for each test.
    std::unique_ptr<ProviderContainer> container = env.makeContainer();
    std::shared_ptr<ScriptedAuth> auth = std::make_shared<ScriptedAuth>();

    // Runs before each test body builds its root, so the root reads the scripted controller
    // instead of the real one.
    void SetUp() override { container->overrideWith(authProvider, auth); }
    void lock(bool locked) { container->read(lockProvider)->set(locked); }
};

// Only loggedIn leads to home or the pin lock. Every other status maps to login, whether locked or
// not.
TEST(ScreenChoiceTest, LockMattersOnlyWhenSignedIn) {
    struct Case {
        AuthStatus status;
        bool locked;
        ScreenKind expected;
    };
    const Case cases[] = {
        {AuthStatus::loggedOut, false, ScreenKind::login},
        {AuthStatus::loggedOut, true, ScreenKind::login},
        {AuthStatus::loading, true, ScreenKind::login},
        {AuthStatus::selectTerminal, false, ScreenKind::login},
        {AuthStatus::error, false, ScreenKind::login},
        {AuthStatus::error, true, ScreenKind::login},
        {AuthStatus::loggedIn, false, ScreenKind::home},
        {AuthStatus::loggedIn, true, ScreenKind::pinLock},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(screenFor(c.status, c.locked), c.expected)
            << static_cast<int>(c.status) << " locked=" << c.locked;
    }
}

TEST_F(AppRootTest, StartsOnTheLoginScreenWithTheVendorTitleAndTouchesNothing) {
    SavdixCashierApp root(*container);
    EXPECT_EQ(root.screenKind(), ScreenKind::login);
    ASSERT_NE(root.screen(), nullptr);
    EXPECT_EQ(root.screen()->objectName(), "LoginScreen");
    EXPECT_TRUE(root.windowTitle().endsWith(" Cashier"));
    EXPECT_GT(root.windowTitle().size(), QString(" Cashier").size());
    // No database, store or network before a screen asks for them.
    EXPECT_FALSE(container->isBuilt(dbProvider));
    EXPECT_FALSE(container->isBuilt(storageProvider));
    // dataDir comes from the same env the container was built from, so an absent folder shows that
    // nothing created files there.
    EXPECT_FALSE(QDir(env.environment().dataDir).exists());
    EXPECT_TRUE(env.store->values().isEmpty());
}

TEST(AppRootStartTest, TheRealSignInControllerTouchesNoFileOrSettingAtStart) {
    testkit::TestEnvironment env;
    auto container = env.makeContainer();
    SavdixCashierApp root(*container);
    EXPECT_EQ(root.screenKind(), ScreenKind::login);
    EXPECT_EQ(container->read(authProvider)->state().status, AuthStatus::loggedOut);
    // Lets any work queued at start-up run before checking that nothing was written.
    QCoreApplication::processEvents();
    EXPECT_FALSE(QDir(env.environment().dataDir).exists());
    EXPECT_TRUE(env.store->values().isEmpty());
}

TEST_F(AppRootTest, FollowsSignInLockAndSignOut) {
    SavdixCashierApp root(*container);
    auth->go(AuthStatus::loading);
    EXPECT_EQ(root.screenKind(), ScreenKind::login);
    auth->go(AuthStatus::loggedIn);
    EXPECT_EQ(root.screen()->objectName(), "HomeScaffold");
    QPointer<QWidget> home = root.screen();

    lock(true);
    EXPECT_EQ(root.screen()->objectName(), "PinLockScreen");
    lock(false);
    // Unlocking builds a new home frame, which runs its opening steps again.
    EXPECT_EQ(root.screenKind(), ScreenKind::home);
    // QPointer comparison: the home widget from before the lock is not the one shown after
    // unlocking.
    EXPECT_NE(root.screen(), home.data());

    auth->go(AuthStatus::loggedOut);
    EXPECT_EQ(root.screen()->objectName(), "LoginScreen");
}

TEST_F(AppRootTest, AChangeThatKeepsTheKindKeepsTheScreenItself) {
    SavdixCashierApp root(*container);
    QPointer<QWidget> login = root.screen();
    auth->go(AuthStatus::loading);
    auth->go(AuthStatus::error);
    lock(true);  // locked while signed out still shows the login screen
    EXPECT_EQ(root.screen(), login.data());
    auth->go(AuthStatus::loggedIn);
    // The lock set earlier is still on, so signing in lands on the pin lock, not home.
    EXPECT_EQ(root.screenKind(), ScreenKind::pinLock);
}

}  // namespace
