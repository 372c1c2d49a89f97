// Pictures of the selling screen for people to judge: wide (1920×1080), a common till (1024×768) and narrow (700 wide),
// grid and list, favorites, the keyboard panel with its suggestions, in both themes and both
// languages of the standard looks. Written to build/screens/.
#include "pos_screen_fixture.h"

#include "core/catalog/catalog_providers.h"
#include "support/catalog_generator.h"

#include <QFile>
#include <QToolButton>

namespace savdix {
namespace {

using testkit::PosScreenTest;
using testkit::waitUntil;

class PosScreenLookTest : public PosScreenTest {
protected:
    // Adds 120 generated products, with every ninth one at 15% off (i = 0, 9, …, 117, so 14
    // products). Also adds the generator's categories and four favorites in branch b1.
    void SetUp() override {
        PosScreenTest::SetUp();
        // A shop's worth of generated goods, without pictures: tests reach no outside server.
        const bench::CatalogGenerator generator(11);
        std::vector<Product> products;
        for (std::size_t i = 0; i < 120; ++i) {
            Product p = generator.product(i);
            p.imageUrl.reset();
            if (i % 9 == 0) {
                p.discountPercent = 15;
            }
            products.push_back(p);
        }
        writeProducts(products);
        const auto categories = generator.categories();
        testkit::await(container->read(dbProvider)->run([categories](SQLite::Database& connection) {
            // One statement is reused, reset after each exec before the next bind.
            SQLite::Statement insert(connection, "INSERT OR REPLACE INTO categories (id, name) VALUES (?, ?)");
            for (const auto& category : categories) {
                insert.bind(1, category.id.toStdString());
                insert.bind(2, category.name.toStdString());
                insert.exec();
                insert.reset();
            }
        }));
        const auto repo = container->read(productRepoProvider);
        for (const char* id : {"milk", "bread", "cheese", "sutli"}) {
            testkit::await(repo->addFavorite(QString::fromLatin1(id), QStringLiteral("b1")));
        }
    }

    // Clicks a tool button by object name and lets the screen update before the next picture.
    void click(const char* name) {
        QTest::mouseClick(window->findChild<QToolButton*>(QString::fromLatin1(name)), Qt::LeftButton);
        QApplication::processEvents();
    }

    // Takes one picture per standard look and checks that each file exists.
    void shoot(const QString& name) {
        for (const testkit::Look& look : testkit::standardLooks()) {
            const QString path = testkit::saveScreenshot(window.get(), look, name, testkit::Shot::window);
            EXPECT_TRUE(QFile::exists(path)) << name.toStdString();
        }
    }
};

TEST_F(PosScreenLookTest, WideAndNarrow) {
    show({1920, 1080});
    // Waits for the categories and all four favorites before the first picture.
    ASSERT_TRUE(waitUntil([&] { return screen->categories().size() > 2 && screen->favorites().size() == 4; }));
    for (const QSize size : {QSize(1920, 1080), QSize(1024, 768), QSize(700, 1000)}) {
        window->resize(size);
        const QString prefix = QStringLiteral("pos-") + testkit::sizeName(size);
        shoot(prefix + QStringLiteral("-grid"));
        // Each mode button is clicked twice per size, so the next size starts from the plain grid
        // again.
        click("viewModeButton");
        shoot(prefix + QStringLiteral("-list"));
        click("favoritesButton");
        shoot(prefix + QStringLiteral("-favorites-list"));
        click("viewModeButton");
        shoot(prefix + QStringLiteral("-favorites-grid"));
        click("favoritesButton");

        click("kbToggleButton");
        QTest::keyClicks(field(), QStringLiteral("sut"));
        // Fewer than 60 products means the "sut" filter has applied before the keyboard picture.
        ASSERT_TRUE(waitUntil([&] { return screen->products().size() < 60; }));
        shoot(prefix + QStringLiteral("-keyboard"));
        // The field is cleared and the panel closed, so the next size starts without text or
        // keyboard.
        field()->clear();
        click("kbToggleButton");
    }
}

}  // namespace
}  // namespace savdix
