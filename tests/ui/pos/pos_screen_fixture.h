/*
 * Builds the selling screen for UI tests on a real database. SetUp signs a cashier in through an
 * overriding auth provider and writes the small shop's products. show() places a PosScreen alone
 * in a fresh window and waits for its product list and search focus. TearDown destroys that window
 * before resetting the look. The helpers read the cart through the container's cart provider, type
 * like a scanner into whatever has focus, and read the current snack. Anything that touches screen
 * or window needs show() first, since both are empty until then.
 */
#pragma once
// The selling screen on a real database in a temporary folder, signed in as a cashier of
// branch "b1", in a window of its own.

#include "core/auth/auth_providers.h"
#include "core/pos/cart_controller.h"
#include "core/pos/pos_providers.h"
#include "core/providers/app_providers.h"
#include "support/catalog_generator.h"
#include "testkit/await.h"
#include "testkit/signed_in_cashier.h"
#include "testkit/test_environment.h"
#include "testkit/ui/screenshot.h"
#include "testkit/ui/snacks.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/dialog_providers.h"
#include "ui/pos/pos_screen.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <memory>
#include <vector>

namespace savdix::testkit {

// The unit defaults to "dona" and stock tracking to on.
inline Product shopProduct(const QString& id, const QString& name, std::optional<QString> barcode,
                           std::optional<QString> sku, double price, double stock,
                           QString unit = QStringLiteral("dona"), bool tracked = true) {
    Product p;
    p.id = id;
    p.name = name;
    p.barcode = std::move(barcode);
    p.sku = std::move(sku);
    p.sellingPrice = price;
    p.stock = stock;
    p.unit = std::move(unit);
    p.trackStock = tracked;
    return p;
}

// A small shop: milk and bread by barcode, cheese by the scale's PLU 42, two tracked yoghurts
// left, and a few names that start alike for the search.
inline std::vector<Product> smallShop() {
    // Tests address these by index (0 milk, 1 bread, 3 yoghurt, 5 salt), so the order must stay as
    // it is. The yoghurt's stock of 2 lets tests go past the stock.
    return {
        shopProduct("milk", QStringLiteral("Sut 1 l"), QStringLiteral("4780000000017"), std::nullopt, 12000, 40),
        shopProduct("bread", QStringLiteral("Non"), QStringLiteral("4780000000024"), std::nullopt, 4000, 80),
        shopProduct("cheese", QStringLiteral("Pishloq"), std::nullopt, QStringLiteral("42"), 98000, 12.5,
                    QStringLiteral("kg")),
        shopProduct("yoghurt", QStringLiteral("Qatiq"), QStringLiteral("4780000000031"), std::nullopt, 9000, 2),
        shopProduct("sutli", QStringLiteral("Sutli shokolad"), QStringLiteral("4780000000048"), std::nullopt, 15000, 30),
        shopProduct("salt", QStringLiteral("Tuz"), QStringLiteral("4780000000055"), std::nullopt, 3000, 50),
        shopProduct("sugar", QStringLiteral("Shakar"), QStringLiteral("4780000000062"), std::nullopt, 14000, 20,
                    QStringLiteral("kg")),
        shopProduct("oq", QStringLiteral("O\u02BBq non"), QStringLiteral("4780000000079"), std::nullopt, 5000, 9),
    };
}

class PosScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The look is reset here and again in TearDown, so one test's theme or language doesn't
        // carry into the next.
        resetLook();
        container = env.makeContainer();
        // The override comes before signIn, so the container's auth provider is this signed-in
        // cashier.
        container->overrideWith(authProvider, auth);
        auth->signIn(SignedInCashier::cashier(QStringLiteral("1001"), QStringLiteral("Chilonzor filiali")));
        writeProducts(smallShop());
    }

    void TearDown() override {
        // Destroying the window also destroys the screen, its child. processEvents then runs any
        // deferred deletions before the look is reset.
        window.reset();
        QApplication::processEvents();
        resetLook();
    }

    void writeProducts(const std::vector<Product>& products) {
        await(container->read(dbProvider)->run([products](SQLite::Database& connection) {
            bench::ProductWriter writer(connection);
            for (const Product& p : products) {
                writer.write(p);
            }
        }));
    }

    // The screen alone in a window of that size, shown, its first lists loaded.
    void show(QSize size = {1280, 800}) {
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // The window owns the screen, so this raw pointer is valid until window is reset.
        screen = new PosScreen(*container, window.get());
        layout->addWidget(screen);
        window->resize(size);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        QApplication::setActiveWindow(window.get());
        // Waits until the first product list has loaded and the search field has focus, which the
        // key-driven tests depend on.
        ASSERT_TRUE(waitUntil([&] { return !screen->products().empty(); }));
        ASSERT_TRUE(waitUntil([&] { return field()->hasFocus(); }));
    }

    QLineEdit* field() const { return screen->searchField(); }
    std::shared_ptr<CartController> cart() const { return container->read(cartProvider); }

    // Keys 5 ms apart, as a keyboard-wedge scanner types them, to whatever has the focus.
    static void typeLikeScanner(const QString& text, bool enter) {
        for (const QChar c : text) {
            // A null widget sends the key to the focused widget. toLatin1 limits the text to
            // Latin-1 characters, which covers barcodes.
            QTest::keyClick(static_cast<QWidget*>(nullptr), c.toLatin1(), Qt::NoModifier, 5);
        }
        if (enter) {
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return, Qt::NoModifier, 5);
        }
    }

    // Returns the quantity of the first line with that product id, or 0 when the product isn't in
    // the cart.
    double quantityOf(const QString& productId) const {
        for (const CartLine& line : cart()->lines()) {
            if (line.product.id == productId) {
                return line.quantity;
            }
        }
        return 0;
    }

    QString snackText() const {
        const AppSnack* snack = shownSnack(window.get());
        // Returns an empty string when no snack is showing.
        return snack ? snack->message() : QString();
    }

    TestEnvironment env;
    std::unique_ptr<ProviderContainer> container;
    // Shared, so the same object serves both the container's auth provider and the tests.
    std::shared_ptr<SignedInCashier> auth = std::make_shared<SignedInCashier>();
    std::unique_ptr<QWidget> window;
    PosScreen* screen = nullptr;
};

}  // namespace savdix::testkit
