// Scanning into the selling screen as a keyboard-wedge scanner does: keys 5 ms apart, with or
// without Enter, into the search field or while another control of the screen has the focus.
#include "pos_screen_fixture.h"

#include "ui/pos/catalog_item_view.h"
#include "ui/pos/product_catalog_view.h"

#include <QAbstractItemView>

#include <semaphore>

namespace savdix {
namespace {

using testkit::PosScreenTest;
using testkit::waitUntil;

TEST_F(PosScreenTest, AnEanScannedTwiceRaisesItsLineAndMovesItToTheTop) {
    show();
    typeLikeScanner(QStringLiteral("4780000000017"), true);
    ASSERT_TRUE(waitUntil([&] { return quantityOf("milk") == 1; }));
    EXPECT_EQ(field()->text(), QString());
    ASSERT_TRUE(waitUntil([&] { return screen->products().size() == testkit::smallShop().size(); }));

    typeLikeScanner(QStringLiteral("4780000000024"), true);
    ASSERT_TRUE(waitUntil([&] { return quantityOf("bread") == 1; }));
    EXPECT_EQ(cart()->lines().front().product.id, QStringLiteral("bread"));

    typeLikeScanner(QStringLiteral("4780000000017"), true);
    ASSERT_TRUE(waitUntil([&] { return quantityOf("milk") == 2; }));
    EXPECT_EQ(cart()->lines().size(), 2u);
    EXPECT_EQ(cart()->lines().front().product.id, QStringLiteral("milk"));
    EXPECT_EQ(field()->text(), QString());
}

TEST_F(PosScreenTest, AScaleLabelRingsUpOnceWithOrWithoutEnter) {
    show();
    for (const bool enter : {false, true}) {
        SCOPED_TRACE(enter ? "with Enter" : "without Enter");
        cart()->clear();
        typeLikeScanner(QStringLiteral("21004201250"), false);
        // The database worker is held while the last digit and Enter arrive, so the scan of the
        // twelfth digit is still waiting for its lookups when Enter submits the same code.
        auto held = std::make_shared<std::binary_semaphore>(0);
        auto hold = container->read(dbProvider)->run([held](SQLite::Database&) { held->acquire(); });
        typeLikeScanner(QStringLiteral("7"), enter);
        held->release();
        testkit::await(std::move(hold));
        ASSERT_TRUE(waitUntil([&] { return quantityOf("cheese") > 0 && field()->text().isEmpty(); }));
        QTest::qWait(100);  // whatever a second scan would do, it has done by now
        EXPECT_DOUBLE_EQ(quantityOf("cheese"), 1.25);
        EXPECT_EQ(cart()->lines().size(), 1u);
        EXPECT_EQ(snackText(), QStringLiteral("Pishloq: 1.25 kg"));
    }
}

TEST_F(PosScreenTest, AnUnknownPluLeavesTheCodeAndSearchesForIt) {
    show();
    typeLikeScanner(QStringLiteral("210099012507"), true);
    ASSERT_TRUE(waitUntil([&] { return screen->products().empty(); }));
    QTest::qWait(50);
    EXPECT_EQ(field()->text(), QStringLiteral("210099012507"));
    EXPECT_TRUE(cart()->lines().empty());
}

TEST_F(PosScreenTest, StockReachedSaysWhatIsAvailableAndStillClearsTheField) {
    show();
    for (int i = 0; i < 2; ++i) {
        typeLikeScanner(QStringLiteral("4780000000031"), true);
        ASSERT_TRUE(waitUntil([&] { return quantityOf("yoghurt") == i + 1; }));
    }
    typeLikeScanner(QStringLiteral("4780000000031"), true);
    ASSERT_TRUE(waitUntil([&] { return !snackText().isEmpty(); }));
    EXPECT_EQ(snackText(), QStringLiteral("Qoldiq yetarli emas \u2014 Qatiq (mavjud: 2 dona)"));
    EXPECT_DOUBLE_EQ(quantityOf("yoghurt"), 2);
    EXPECT_TRUE(waitUntil([&] { return field()->text().isEmpty(); }));
}

TEST_F(PosScreenTest, AScannerTypingWhileAnotherControlHasTheFocusStillRingsUp) {
    show();
    auto* catalog = window->findChild<ProductCatalogView*>();
    ASSERT_NE(catalog, nullptr);
    QWidget* other = catalog->currentView();
    ASSERT_NE(other, nullptr);
    other->setFocusPolicy(Qt::StrongFocus);
    other->setFocus();
    ASSERT_TRUE(other->hasFocus());

    typeLikeScanner(QStringLiteral("4780000000024"), true);
    ASSERT_TRUE(waitUntil([&] { return quantityOf("bread") == 1; }));
    EXPECT_EQ(cart()->lines().size(), 1u);
    EXPECT_TRUE(field()->hasFocus());
}

}  // namespace
}  // namespace savdix
