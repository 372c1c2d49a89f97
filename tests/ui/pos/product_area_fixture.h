/*
 * Gives product-area tests a plain 900 by 700 window on a fresh test container, with the look
 * reset before and after, and builders for products with a default stock of 10 that is tracked.
 */
#pragma once
// The product area's widgets in a plain window on a test container (temporary folders, an
// in-memory store), with small builders for products.

#include "core/models/product.h"
#include "core/providers/provider_container.h"
#include "testkit/await.h"
#include "testkit/test_environment.h"
#include "testkit/ui/screenshot.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QWidget>

#include <memory>

namespace savdix::testkit {

class ProductAreaTest : public ::testing::Test {
protected:
    ProductAreaTest() {
        resetLook();
        window->resize(900, 700);
    }

    ~ProductAreaTest() override {
        // The window goes first and its pending events run before the look is reset; the members
        // are then destroyed in reverse order, so the container outlives the window and the
        // environment outlives the container.
        window.reset();
        QApplication::processEvents();
        resetLook();
    }

    void showWindow() {
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        settle();
    }

    static void settle(int rounds = 5) { testkit::settle(rounds); }

    static Product product(const QString& id, const QString& name, double price, double stock = 10,
                           bool tracked = true) {
        Product p;
        p.id = id;
        p.name = name;
        p.sellingPrice = price;
        p.stock = stock;
        p.trackStock = tracked;
        return p;
    }

    static Product discounted(Product p, double percent) {
        p.discountPercent = percent;
        return p;
    }

    // Declared before container, which is made from it and must therefore be built after it.
    TestEnvironment env;
    std::unique_ptr<ProviderContainer> container = env.makeContainer();
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
};

}  // namespace savdix::testkit
