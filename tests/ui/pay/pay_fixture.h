#pragma once
// A signed-in till with a cart ready to pay: the real providers and database on temporary
// folders, the loopback server as the back office (its push refuses, so nothing is acknowledged
// behind a test's back), and a window for the sheets to open in.

#include "core/auth/auth_providers.h"
#include "core/models/product.h"
#include "core/net/api_client.h"
#include "core/pos/cart_controller.h"
#include "core/pos/pos_providers.h"
#include "core/providers/app_providers.h"
#include "core/theme/app_colors.h"
#include "core/theme/app_theme_def.h"
#include "testkit/await.h"
#include "testkit/scripted_server.h"
#include "testkit/signed_in_cashier.h"
#include "testkit/test_environment.h"
#include "testkit/ui/screenshot.h"
#include "testkit/ui/test_window.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"

#include <SQLiteCpp/Statement.h>

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <optional>
#include <string>

namespace savdix::testkit {

class PayTest : public ::testing::Test {
public:  // table cases drive the sheets through the fixture
    PayTest() {
        resetLook();
        env.useServer(server.url("/api/v1"));
        server.on("POST", "/api/v1/sync/push", ScriptedReply::json({{"message", "down"}}, 503));
        container = env.makeContainer();
        container->overrideWith(authProvider, auth);
        auth->signIn();
        window = makeTestWindow();
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
    }
    ~PayTest() override {
        window.reset();
        QApplication::processEvents();
        resetLook();
    }

    void exec(const std::string& sql) {
        await(container->read(dbProvider)->run([sql](SQLite::Database& connection) { connection.exec(sql); }));
    }
    double number(const std::string& sql) {
        return await(container->read(dbProvider)->run([sql](SQLite::Database& connection) {
            SQLite::Statement query(connection, sql);
            return query.executeStep() && !query.getColumn(0).isNull() ? query.getColumn(0).getDouble() : -1.0;
        }));
    }
    int salesCount() { return static_cast<int>(number("SELECT COUNT(*) FROM sales")); }

    // Puts `quantity` of a product of this price in the cart (the cart total is then the
    // amount the sheet is opened for).
    void ringUp(const QString& id, double price, double quantity = 1) {
        Product p;
        p.id = id;
        p.name = id;
        p.sellingPrice = price;
        p.stock = 500;
        p.trackStock = true;
        p.vatRate = 12;
        exec("INSERT OR IGNORE INTO products (id, name, selling_price, stock, track_stock, vat_rate) VALUES ('" +
             id.toStdString() + "', '" + id.toStdString() + "', " + std::to_string(price) + ", 500, 1, 12)");
        ASSERT_TRUE(container->read(cartProvider)->addProduct(p, quantity));
    }

    static void settle(int rounds = 5) { testkit::settle(rounds); }

    DialogService& dialogs() { return *container->read(dialogServiceProvider); }
    ModalOverlay* modal() const { return DialogService::topModal(window.get()); }

    template <typename W = QWidget>
    W* find(const QString& name) const {
        return window->findChild<W*>(name);
    }

    TestEnvironment env;
    ScriptedServer server;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<SignedInCashier> auth = std::make_shared<SignedInCashier>();
    std::unique_ptr<QWidget> window;
};

// Runs a sheet's task without blocking the test; `result` is filled once it completes.
template <typename T>
struct Running {
    bool done = false;
    T result{};
};

template <>
struct Running<void> {
    bool done = false;
};

template <typename T>
QCoro::Task<void> runInto(QCoro::Task<T> task, std::shared_ptr<Running<T>> into) {
    if constexpr (std::is_void_v<T>) {
        co_await std::move(task);
    } else {
        into->result = co_await std::move(task);
    }
    into->done = true;
}

template <typename T>
std::shared_ptr<Running<T>> start(QCoro::Task<T> task) {
    auto into = std::make_shared<Running<T>>();
    runInto<T>(std::move(task), into);
    return into;
}

}  // namespace savdix::testkit
