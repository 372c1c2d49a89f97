/*
 * ScreenTest builds the whole cashier app against a ScriptedServer. The constructor resets the
 * look, stores the server's URL as the API base (marked as already migrated) and scripts default
 * replies: a successful login and session, one terminal, an empty catalog, categories and
 * customers, no open shift, and a sync push that fails with 503. Tests may add or replace replies
 * and store values first, then call start() to build the container and root, and signIn() when a
 * session is needed. The destructor tears the root down before the environment and server members
 * go.
 */
#pragma once
// The whole application in a test: a container on temporary folders and an in-memory store, the
// scripted loopback server as the back office, and the real application root in a window.

#include "core/auth/auth_providers.h"
#include "core/net/api_client.h"
#include "core/providers/app_providers.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/test_environment.h"
#include "testkit/ui/screenshot.h"
#include "ui/kit/dialog_providers.h"
#include "ui/shell/savdix_cashier_app.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include <memory>

namespace savdix::testkit {

using json = nlohmann::ordered_json;

// The same user object answers login and /auth/me, so the session after login and after a refresh
// match.
inline json cashierUser() {
    return json{{"id", "u1"},          {"tenant_id", "ten1"}, {"name", "Dilnoza Karimova"},
                {"login_code", "K001"}, {"branch_id", "b1"},   {"branch", {{"name", "Chilonzor"}}}};
}

class ScreenTest : public ::testing::Test {
protected:
    ScreenTest() {
        resetLook();
        env.store->put(QString::fromLatin1(ApiClient::baseUrlKey), server.url("/api/v1"));
        env.store->put(QString::fromLatin1(ApiClient::baseUrlMigratedKey), QStringLiteral("1"));
        server.on("POST", "/api/v1/auth/login",
                  ScriptedReply::json({{"access_token", "tok"}, {"user", cashierUser()}}));
        server.on("GET", "/api/v1/auth/me", ScriptedReply::json(cashierUser()));
        server.on("GET", "/api/v1/terminals",
                  ScriptedReply::json(json::array({{{"id", "t1"}, {"name", "Kassa 1"}}})));
        server.on("GET", "/api/v1/products",
                  ScriptedReply::json({{"data", json::array()}, {"meta", {{"last_page", 1}}}}));
        server.on("GET", "/api/v1/categories", ScriptedReply::json({{"data", json::array()}}));
        server.on("GET", "/api/v1/customers", ScriptedReply::json({{"data", json::array()}}));
        server.on("GET", "/api/v1/shifts/current", ScriptedReply::json({{"shift", nullptr}}));
        server.on("POST", "/api/v1/sync/push", ScriptedReply::json({{"message", "down"}}, 503));
    }

    // The root is released first and pending events run so its deferred deletions finish while the
    // container, server and environment still exist. resetLook then restores the global look for
    // the next test.
    ~ScreenTest() override {
        root.reset();
        QApplication::processEvents();
        resetLook();
    }

    void storeInn() { env.store->put(QString::fromLatin1(ApiClient::companyInnKey), QStringLiteral("123456789")); }

    // Shows the application root at the given size and lets its first frame pass.
    void start(QSize size = {1024, 768}) {
        // The container is made here rather than in the constructor, so values put in the store
        // and extra server replies take effect from the first read.
        container = env.makeContainer();
        root = std::make_unique<SavdixCashierApp>(*container);
        root->resize(size);
        root->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(root.get()));
        // Makes the root the active window so that key events and focus reach it.
        QApplication::setActiveWindow(root.get());
        settle();
    }

    static void settle(int rounds = 5) { testkit::settle(rounds); }

    void signIn() {
        const auto auth = container->read(authProvider);
        await(auth->login(QStringLiteral("K001"), QStringLiteral("secret")));
        // On failure the auth error text is printed, or an empty string when there is none.
        ASSERT_EQ(auth->state().status, AuthStatus::loggedIn) << auth->state().error.value_or(QString()).toStdString();
        settle();
    }

    DialogService& dialogs() { return *container->read(dialogServiceProvider); }
    ModalOverlay* modal() const { return DialogService::topModal(root.get()); }

    template <typename W = QWidget>
    W* find(const QString& name) const {
        return root->findChild<W*>(name);
    }

    TestEnvironment env;
    ScriptedServer server;
    std::unique_ptr<ProviderContainer> container;
    std::unique_ptr<SavdixCashierApp> root;
};

}  // namespace savdix::testkit
