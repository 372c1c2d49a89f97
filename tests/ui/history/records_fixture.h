/*
 * Base fixture for the records screen tests. SetUp scripts the server routes, builds the provider
 * container with the signed-in cashier in place of the auth provider, and creates the host window.
 * The helpers seed products, build sales with sale(), write them with commit() and embed screens
 * in the window with show(). stored() turns a Sale into the StoredSale form for calls that take an
 * already stored record. Members are destroyed in reverse order of declaration, so the window goes
 * first and the server last.
 */
#pragma once
// The sales and customers screens on a real database in a temporary folder, signed in as
// cashier "u1" (login code "K001") of branch "b1" at terminal "t1", with the scripted loopback
// server as the back office (pushes refused with 503 unless a test answers them).

#include "core/auth/auth_providers.h"
#include "core/customers/customer_providers.h"
#include "core/net/api_client.h"
#include "core/pos/pos_providers.h"
#include "core/providers/app_providers.h"
#include "support/catalog_generator.h"
#include "testkit/await.h"
#include "testkit/db_rows.h"
#include "testkit/scripted_server.h"
#include "testkit/signed_in_cashier.h"
#include "testkit/test_environment.h"
#include "testkit/ui/screenshot.h"
#include "testkit/ui/snacks.h"
#include "testkit/ui/test_window.h"
#include "ui/kit/dialog_providers.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace savdix::testkit {

// One line of a sale to build: product, quantity, unit price.
struct LineSpec {
    const char* product;
    double quantity;
    double price;
    const char* name = nullptr;  // "Mahsulot <product>" when not given
};

class RecordsScreenTest : public ::testing::Test {
protected:
    using json = nlohmann::ordered_json;

    // The server URL and routes are set before the container is made, and the auth override is
    // installed before signIn, so the container works with the signed-in cashier.
    void SetUp() override {
        resetLook();
        env.useServer(server.url("/api/v1"));
        server.on("GET", "/api/v1/customers", ScriptedReply::json({{"data", json::array()}}));
        server.on("GET", "/api/v1/shifts/current", ScriptedReply::json({{"shift", nullptr}}));
        server.on("POST", "/api/v1/sync/push", ScriptedReply::json({{"message", "down"}}, 503));
        container = env.makeContainer();
        container->overrideWith(authProvider, auth);
        auth->signIn(SignedInCashier::cashier(QStringLiteral("K001"), QStringLiteral("Chilonzor filiali")));
        window = makeTestWindow();
    }
    void TearDown() override {
        // The window is dropped first and pending events are processed, so work queued by the
        // closing screens runs before the look is reset for the next test.
        window.reset();
        QApplication::processEvents();
        resetLook();
    }

    template <typename W>
    W* show(W* screen) {
        window->layout()->addWidget(screen);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        settle();
        return screen;
    }
    static void settle(int rounds = 5) { testkit::settle(rounds); }

    AppDatabase& db() { return *container->read(dbProvider); }
    DialogService& dialogs() { return *container->read(dialogServiceProvider); }
    template <typename W = QWidget>
    W* find(const QString& name) const {
        return window->findChild<W*>(name);
    }

    // Every product sells at 1000 and tracks stock, so a refund's effect on stock can be read back
    // from the products table.
    void insertProducts(const std::vector<std::pair<const char*, double>>& stockById) {
        std::vector<Product> products;
        for (const auto& [id, stock] : stockById) {
            Product p;
            p.id = QString::fromLatin1(id);
            p.name = QStringLiteral("Mahsulot ") + p.id;
            p.sellingPrice = 1000;
            p.stock = stock;
            p.trackStock = true;
            products.push_back(p);
        }
        // The vector is captured by value, so the lambda given to db().run keeps its own copy
        // while the write runs.
        await(db().run([products](SQLite::Database& connection) {
            bench::ProductWriter writer(connection);
            for (const auto& product : products) {
                writer.write(product);
            }
        }));
    }

    // A sale of the signed-in cashier (or another), paid by the given payments (cash for the
    // whole total when none are given), sold at the given UTC moment.
    Sale sale(const QString& id, const std::vector<LineSpec>& lines, const QString& soldAt,
              std::vector<std::pair<const char*, double>> payments = {},
              const QString& cashierId = QStringLiteral("u1")) {
        // Worked example: a line of 2 × 57500 gives lineTotal 115000 and vatAmount 115000 × 12 /
        // 112 ≈ 12321.43, the VAT inside a 12% inclusive price. Subtotal and total both sum the
        // line totals, with no discount.
        Sale s;
        s.id = id;
        s.branchId = QStringLiteral("b1");
        s.terminalId = QStringLiteral("t1");
        s.cashierId = cashierId;
        // Only u1 maps to K001; any other cashier id gets K002.
        s.cashierCode = cashierId == QLatin1String("u1") ? QStringLiteral("K001") : QStringLiteral("K002");
        s.soldAt = soldAt;
        int n = 0;
        for (const LineSpec& wanted : lines) {
            SaleItem item;
            // Line ids are the sale id followed by -line1, -line2 and so on, counted from one.
            item.id = id + QStringLiteral("-line%1").arg(++n);
            item.saleId = id;
            item.productId = QString::fromLatin1(wanted.product);
            item.name = wanted.name ? QString::fromUtf8(wanted.name) : QStringLiteral("Mahsulot ") + item.productId;
            item.quantity = wanted.quantity;
            item.unitPrice = wanted.price;
            item.lineTotal = wanted.quantity * wanted.price;
            item.vatRate = 12;
            item.vatAmount = item.lineTotal * 12 / 112;
            s.items.push_back(item);
            s.subtotal += item.lineTotal;
            s.total += item.lineTotal;
        }
        // With no payments given, one cash payment for the whole total is added, so payments
        // always match the total.
        if (payments.empty()) {
            payments.emplace_back("cash", s.total);
        }
        int p = 0;
        for (const auto& [method, amount] : payments) {
            SalePayment payment;
            payment.id = id + QStringLiteral("-pay%1").arg(++p);
            payment.saleId = id;
            payment.method = QString::fromLatin1(method);
            payment.amount = amount;
            s.payments.push_back(payment);
        }
        return s;
    }

    void commit(const Sale& s) { ASSERT_TRUE(await(container->read(saleRepoProvider)->commitSale(s))); }

    // Builds the record without items or payments, marked completed, local and pending, as a
    // freshly committed sale that has not been synced or fiscalised.
    StoredSale stored(const Sale& s) {
        StoredSale record;
        record.sale = s.withItems({}).withPayments({});
        record.status = QStringLiteral("completed");
        record.syncStatus = QStringLiteral("local");
        record.fiscalStatus = QStringLiteral("pending");
        return record;
    }

    // Declared first, so it is destroyed after the window and the container.
    ScriptedServer server;
    TestEnvironment env;
    std::unique_ptr<ProviderContainer> container;
    std::shared_ptr<SignedInCashier> auth = std::make_shared<SignedInCashier>();
    std::unique_ptr<QWidget> window;
};

}  // namespace savdix::testkit
