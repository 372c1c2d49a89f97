/*
 * Checks how catalog products turn into text, how the grid is sized and how tiles are painted.
 * tileTexts and rowTexts are pure functions from a Product to strings, and a table of products is
 * checked against them. CatalogItemView::columnsFor and tileFor compute the grid from a width
 * alone. CatalogViewTest places a ProductCatalogView at 900x700. Its current() settles events and
 * forces layout on whichever item view is showing (grid, list, a favorites variant, or none when
 * empty) before any entryRect is read. Painting is checked by sampling single pixels of a viewport
 * grab against the current theme's colours.
 */
#include "core/theme/app_colors.h"
#include "product_area_fixture.h"
#include "ui/kit/qt_colors.h"
#include "ui/pos/catalog_item_view.h"
#include "ui/pos/catalog_texts.h"
#include "ui/pos/product_catalog_view.h"

#include <QContextMenuEvent>
#include <QLabel>
#include <QSignalSpy>

#include <vector>

namespace savdix::testkit {
namespace {

// Prices group thousands with a non-breaking space, e.g. 10000 becomes "10", nbsp, "000".
const QString nbsp = QString(QChar(0x00A0));

// The tiles and rows say the same things whatever the theme; the texts are checked here, the
// painting below.
TEST(ProductAreaTexts, TilesAndRowsDescribeDiscountAndStock) {
    // The texts depend on the global language, so it is reset before the expected strings are
    // compared.
    resetLook();  // Uzbek (Latin)
    // The tile and row fields below are listed in declaration order of TileTexts (discountBadge,
    // stockBadge, soldOut, regularPrice, price) and RowTexts (title, subtitle, price, enabled).
    struct Case {
        const char* label;
        Product product;
        TileTexts tile;
        RowTexts row;
    };
    Product milk;
    milk.id = QStringLiteral("p1");
    milk.name = QStringLiteral("Sut 1 l");
    milk.sellingPrice = 10000;
    milk.discountPercent = 15;
    milk.stock = 5;
    // No discount, untracked and below zero. The tile shows no stock badge, and the row stays
    // enabled and shows only the unit, pcs, because no unit was set.
    Product untracked = milk;
    untracked.discountPercent = 0;
    untracked.trackStock = false;
    untracked.stock = -3;
    // Tracked at exactly zero: the sold-out text replaces the stock count, the tile's soldOut is
    // true and the row is disabled.
    Product soldOut = untracked;
    soldOut.trackStock = true;
    soldOut.stock = 0;
    // Fractional stock, a kg unit and a fractional discount. 1 234 567 at 12.5 % off is 1 234 567
    // × 0.875 = 1 080 246.125, which the tile prints with a comma before the decimals.
    Product weighed = untracked;
    weighed.trackStock = true;
    weighed.stock = 2.5;
    weighed.unit = QStringLiteral("kg");
    weighed.discountPercent = 12.5;
    weighed.sellingPrice = 1234567;
    const QString tenThousand = QStringLiteral("10") + nbsp + QStringLiteral("000");
    // Tile prices end with a plain apostrophe and row prices with a modifier-letter apostrophe, so
    // the two suffixes are spelled separately. In the first case 10000 at 15 % off gives 8 500 on
    // the tile, with 10 000 as the struck regular price.
    const std::vector<Case> cases = {
        {"15 % off 10000",
         milk,
         {QStringLiteral("-15%"), QStringLiteral("Qoldiq: 5"), false, tenThousand,
          QStringLiteral("8") + nbsp + QStringLiteral("500 so'm")},
         {milk.name, QStringLiteral("Qoldiq: 5 pcs"), tenThousand + QStringLiteral(" soʻm"), true}},
        {"untracked at -3",
         untracked,
         {QString(), QString(), false, QString(), tenThousand + QStringLiteral(" so'm")},
         {milk.name, QStringLiteral("pcs"), tenThousand + QStringLiteral(" soʻm"), true}},
        {"tracked at 0",
         soldOut,
         {QString(), QStringLiteral("Qolmagan"), true, QString(), tenThousand + QStringLiteral(" so'm")},
         {milk.name, QStringLiteral("Qolmagan"), tenThousand + QStringLiteral(" soʻm"), false}},
        {"weighed, 12.5 % off",
         weighed,
         {QStringLiteral("-12.5%"), QStringLiteral("Qoldiq: 2.5"), false,
          QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567"),
          QStringLiteral("1") + nbsp + QStringLiteral("080") + nbsp + QStringLiteral("246,125 so'm")},
         {milk.name, QStringLiteral("Qoldiq: 2.5 kg"),
          QStringLiteral("1") + nbsp + QStringLiteral("234") + nbsp + QStringLiteral("567 soʻm"), true}},
    };
    for (const Case& c : cases) {
        // Tags each failure with the case label, since one loop checks every product.
        SCOPED_TRACE(c.label);
        const TileTexts tile = tileTexts(c.product);
        EXPECT_EQ(tile.discountBadge, c.tile.discountBadge);
        EXPECT_EQ(tile.stockBadge, c.tile.stockBadge);
        EXPECT_EQ(tile.soldOut, c.tile.soldOut);
        EXPECT_EQ(tile.regularPrice, c.tile.regularPrice);
        EXPECT_EQ(tile.price, c.tile.price);
        const RowTexts row = rowTexts(c.product);
        EXPECT_EQ(row.title, c.row.title);
        EXPECT_EQ(row.subtitle, c.row.subtitle);
        EXPECT_EQ(row.price, c.row.price);
        EXPECT_EQ(row.enabled, c.row.enabled);
    }
}

// Covers widths near the column breakpoints and the extremes. The assertions state the sizing
// rules rather than fixed column counts.
TEST(ProductAreaGrid, TilesAreAtMost180WideAndFillTheWidth) {
    for (const int width : {120, 200, 201, 390, 400, 781, 1200, 1910}) {
        SCOPED_TRACE(width);
        const int columns = CatalogItemView::columnsFor(width);
        const QSize tile = CatalogItemView::tileFor(width);
        EXPECT_LE(tile.width(), CatalogItemView::maxTileWidth);
        // One column fewer would need tiles wider than 180.
        if (columns > 1) {
            // Proves the column count is the smallest that fits. At width 400, for example, three
            // columns pass because two would need (390 / 2) - 10 = 185 > 180.
            EXPECT_GT((width - 10) / (columns - 1) - 10, CatalogItemView::maxTileWidth);
        }
        // Columns, gaps and both margins fit the width.
        EXPECT_LE(columns * tile.width() + (columns + 1) * 10, width + columns);
        // Every tile keeps a width-to-height ratio of about 0.82, whatever the width.
        EXPECT_NEAR(static_cast<double>(tile.width()) / tile.height(), 0.82, 0.01);
    }
}

class CatalogViewTest : public ProductAreaTest {
protected:
    CatalogViewTest() {
        view = new ProductCatalogView(*container, window.get());
        // A fixed size keeps the column count the same on every run.
        view->setGeometry(0, 0, 900, 700);
    }

    // Settles first so a pending switch between grid, list or empty state has landed. Then it
    // forces layout on the shown view so entryRect is valid at once. Returns nullptr when the
    // empty state is showing.
    CatalogItemView* current() {
        settle();
        CatalogItemView* shown = view->currentView();
        if (shown) {
            shown->doItemsLayout();
        }
        return shown;
    }

    static void tap(CatalogItemView* v, int row) {
        QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, v->entryRect(row).center());
    }

    // The long-press threshold is cut to 1 ms and the press is held 30 ms, so the timer has surely
    // fired before the release. The setting stays on that view for later clicks.
    static void hold(CatalogItemView* v, int row) {
        v->setLongPressMs(1);
        const QPoint at = v->entryRect(row).center();
        QTest::mousePress(v->viewport(), Qt::LeftButton, {}, at);
        QTest::qWait(30);
        QTest::mouseRelease(v->viewport(), Qt::LeftButton, {}, at);
    }

    ProductCatalogView* view = nullptr;
};

QColor pixel(const QImage& image, QPointF at) { return image.pixelColor(at.toPoint()); }

// Compares only the RGB channels, each within the tolerance; alpha is ignored.
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

TEST_F(CatalogViewTest, TilesShowTheDiscountTheRedBadgeAndDimOnlyTrackedProductsWithoutStock) {
    // Tile 0 is 15 % off, tile 1 is untracked at -3 and tile 2 is tracked at 0, matching the three
    // text cases above.
    view->setProducts({discounted(product("a", "Sut", 10000), 15), product("b", "Non", 10000, -3, false),
                       product("c", "Tuz", 10000, 0, true)});
    showWindow();
    CatalogItemView* grid = current();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->objectName(), QStringLiteral("catalogGrid"));
    const QImage image = grid->viewport()->grab().toImage();
    const AppColors& c = AppColors::current();
    const QColor red = qColor(c.danger);
    const QColor brand = qColor(c.brand);

    // Left of the picture's top: the discount badge on the first tile only.
    const auto discountSpot = [&](int row) {
        const QRect t = grid->entryRect(row);
        return QPointF(t.left() + 8 + 6 + 3, t.top() + 8 + 6 + 8);
    };
    // Right of the picture's top: the stock badge.
    const auto stockSpot = [&](int row) {
        const QRect t = grid->entryRect(row);
        return QPointF(t.right() - 8 - 6 - 3, t.top() + 8 + 6 + 8);
    };
    // The corner of the "+" mark.
    const auto markSpot = [&](int row) {
        const QRect t = grid->entryRect(row);
        return QPointF(t.right() - 8 - 24 + 5, t.bottom() - 8 - 24 + 5);
    };
    EXPECT_TRUE(near(pixel(image, discountSpot(0)), red));
    EXPECT_FALSE(near(pixel(image, discountSpot(1)), red, 30));
    EXPECT_TRUE(near(pixel(image, stockSpot(0)), Qt::white, 8));  // tracked, in stock: white badge
    // An untracked tile has no badge, so the sampled spot shows the picture background colour.
    EXPECT_TRUE(near(pixel(image, stockSpot(1)), qColor(c.brandSoft)));  // untracked: no badge
    // Tracked at 0: a red badge, and the whole tile at 55 %, so its marks are paler.
    EXPECT_TRUE(near(pixel(image, markSpot(0)), brand));
    EXPECT_TRUE(near(pixel(image, markSpot(1)), brand));
    // The sold-out tile is painted at reduced opacity, so its mark drifts more than 12 per channel
    // from brand.
    EXPECT_FALSE(near(pixel(image, markSpot(2)), brand, 12));
    const QColor soldOutBadge = pixel(image, stockSpot(2));
    // The sold-out badge is reddish but blended by the tile's opacity, so it is not the pure
    // danger colour.
    EXPECT_GT(soldOutBadge.red(), soldOutBadge.green() + 40) << soldOutBadge.name().toStdString();
    EXPECT_FALSE(near(soldOutBadge, red, 12));
}

TEST_F(CatalogViewTest, TilesAreTenApartInBothDirections) {
    std::vector<Product> many;
    // Forty products guarantee a second row for the vertical gap check.
    for (int i = 0; i < 40; ++i) {
        many.push_back(product(QStringLiteral("p%1").arg(i), QStringLiteral("Mahsulot %1").arg(i), 1000 + i));
    }
    view->setProducts(many);
    showWindow();
    CatalogItemView* grid = current();
    ASSERT_NE(grid, nullptr);
    const int columns = grid->columns();
    ASSERT_GT(columns, 1);
    const QRect first = grid->entryRect(0);
    const QRect right = grid->entryRect(1);
    const QRect below = grid->entryRect(columns);
    EXPECT_EQ(first.left(), 10);
    // QRect::right() is left + width - 1, hence the extra -1 when measuring the 10 pixel gap.
    EXPECT_EQ(right.left() - first.right() - 1, 10);
    EXPECT_EQ(below.top() - first.bottom() - 1, 10);
    EXPECT_EQ(below.left(), first.left());
    EXPECT_LE(first.width(), 180);
    EXPECT_NEAR(static_cast<double>(first.width()) / first.height(), 0.82, 0.01);
    // The last column keeps a margin on the right.
    EXPECT_LE(grid->entryRect(columns - 1).right(), grid->viewport()->width() - 10);
}

TEST_F(CatalogViewTest, ATrackedProductWithoutStockIsTappableOnItsTileButNotInTheList) {
    view->setProducts({product("b", "Non", 5000, -3, false), product("c", "Tuz", 3000, 0, true)});
    QSignalSpy tapped(view, &ProductCatalogView::productTapped);
    showWindow();
    // Row 1 is the tracked product at 0; on the grid it still emits productTapped.
    tap(current(), 1);
    ASSERT_EQ(tapped.count(), 1);
    EXPECT_EQ(tapped.takeFirst().at(0).value<Product>().id, QStringLiteral("c"));

    view->setListMode(true);
    CatalogItemView* list = current();
    ASSERT_EQ(list->objectName(), QStringLiteral("catalogList"));
    tap(list, 1);  // tracked at 0: the row is disabled
    EXPECT_EQ(tapped.count(), 0);
    tap(list, 0);  // untracked at -3: enabled
    ASSERT_EQ(tapped.count(), 1);
    EXPECT_EQ(tapped.takeFirst().at(0).value<Product>().id, QStringLiteral("b"));
}

// With no products current() is nullptr and the empty-state widget shows. Favorites mode always
// adds an entry that asks to add a favorite, so it has one row in both grid and list, and tapping
// it emits addFavoriteRequested once per mode.
TEST_F(CatalogViewTest, AnEmptyListShowsTheEmptyStateButFavoritesKeepTheAddEntry) {
    showWindow();
    EXPECT_EQ(current(), nullptr);
    auto* empty = window->findChild<QWidget*>(QStringLiteral("catalogEmpty"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
    auto* title = window->findChild<QLabel*>(QStringLiteral("catalogEmptyTitle"));
    auto* hint = window->findChild<QLabel*>(QStringLiteral("catalogEmptyHint"));
    EXPECT_EQ(title->text(), QStringLiteral("Katalog boʻsh"));
    EXPECT_EQ(hint->text(), QStringLiteral("Katalogni yangilash"));

    view->setProducts({product("a", "Sut", 9000)});
    ASSERT_NE(current(), nullptr);
    view->setProducts({});
    EXPECT_EQ(current(), nullptr);

    QSignalSpy add(view, &ProductCatalogView::addFavoriteRequested);
    view->setFavoritesMode(true);
    for (const bool list : {false, true}) {
        view->setListMode(list);
        CatalogItemView* favorites = current();
        ASSERT_NE(favorites, nullptr);
        EXPECT_EQ(favorites->objectName(), list ? QStringLiteral("favoritesList") : QStringLiteral("favoritesGrid"));
        EXPECT_EQ(favorites->model()->rowCount(), 1);
        tap(favorites, 0);
    }
    EXPECT_EQ(add.count(), 2);
}

TEST_F(CatalogViewTest, ALongPressOnAFavoriteAsksToRemoveItAndATapAddsIt) {
    // In favorites mode the add entry takes row 0, so "a" sits at row 1 and "c" at row 2.
    view->setFavorites({product("a", "Sut", 9000), product("c", "Tuz", 3000, 0, true)});
    view->setFavoritesMode(true);
    QSignalSpy tapped(view, &ProductCatalogView::productTapped);
    QSignalSpy remove(view, &ProductCatalogView::removeFavoriteRequested);
    QSignalSpy add(view, &ProductCatalogView::addFavoriteRequested);
    showWindow();
    CatalogItemView* grid = current();
    ASSERT_EQ(grid->objectName(), QStringLiteral("favoritesGrid"));

    hold(grid, 1);
    ASSERT_EQ(remove.count(), 1);
    EXPECT_EQ(remove.takeFirst().at(0).value<Product>().id, QStringLiteral("a"));
    EXPECT_EQ(tapped.count(), 0);  // the release after a long press is not a tap
    hold(grid, 2);                 // sold out: removable from the grid
    ASSERT_EQ(remove.count(), 1);
    EXPECT_EQ(remove.takeFirst().at(0).value<Product>().id, QStringLiteral("c"));
    hold(grid, 0);  // the add tile has nothing to remove
    EXPECT_EQ(remove.count(), 0);
    EXPECT_EQ(add.count(), 0);

    tap(grid, 1);
    ASSERT_EQ(tapped.count(), 1);
    EXPECT_EQ(tapped.takeFirst().at(0).value<Product>().id, QStringLiteral("a"));

    // A right click is the mouse's long press.
    const QPoint at = grid->entryRect(1).center();
    // A mouse context-menu event sent to the viewport takes the same path as a long press.
    QContextMenuEvent menu(QContextMenuEvent::Mouse, at, grid->viewport()->mapToGlobal(at));
    QApplication::sendEvent(grid->viewport(), &menu);
    EXPECT_EQ(remove.count(), 1);
    // Cleared so that the list checks below count from zero.
    remove.clear();

    // In the list a sold-out favorite is disabled, so it can not be removed there.
    view->setListMode(true);
    CatalogItemView* list = current();
    // Row 2 is the sold-out favorite, disabled in the list, so holding it asks nothing.
    hold(list, 2);
    EXPECT_EQ(remove.count(), 0);
    hold(list, 1);
    EXPECT_EQ(remove.count(), 1);
    EXPECT_EQ(tapped.count(), 0);
}

}  // namespace
}  // namespace savdix::testkit
