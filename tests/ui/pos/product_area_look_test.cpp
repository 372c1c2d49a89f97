// Pictures of the product area for people to judge: the grid, the list, the favorites and the
// picker, in the standard looks (light and dark, Uzbek Latin and Russian). Written to
// build/screens/.
#include "core/catalog/catalog_providers.h"
#include "core/providers/app_providers.h"
#include "product_area_fixture.h"
#include "testkit/db_rows.h"
#include "testkit/scripted_server.h"
#include "ui/kit/dialog_service.h"
#include "ui/pos/catalog_item_view.h"
#include "ui/pos/category_sidebar.h"
#include "ui/pos/favorite_picker.h"
#include "ui/pos/product_catalog_view.h"
#include "ui/pos/stock_filter_chips.h"

#include <QBuffer>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListView>
#include <QPainter>
#include <QVBoxLayout>

namespace savdix::testkit {
namespace {

// A 120 by 120 transparent PNG with a filled circle in the given colour and a small green ellipse
// above it.
std::string fruitPng(const QColor& color) {
    QImage image(120, 120, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(color);
    p.setPen(Qt::NoPen);
    p.drawEllipse(QRectF(14, 20, 92, 92));
    p.setBrush(QColor(0x3f, 0x8f, 0x3a));
    p.drawEllipse(QRectF(58, 6, 26, 16));
    p.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

class ProductAreaLook : public ProductAreaTest {
protected:
    ProductAreaLook() {
        // p6 points at /img/missing.png, for which no reply is set up here, so its tile is shown
        // without a picture.
        server.on("GET", "/img/orange.png", ScriptedReply::text(fruitPng(QColor(0xf5, 0x8a, 0x1f)), 200, "image/png"));
        server.on("GET", "/img/apple.png", ScriptedReply::text(fruitPng(QColor(0xd9, 0x2b, 0x2b)), 200, "image/png"));

        // The product area as the cashier screen lays it out, without its search bar.
        auto* row = new QHBoxLayout(window.get());
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(0);
        sidebar = new CategorySidebar(*container, window.get());
        row->addWidget(sidebar);
        auto* main = new QWidget(window.get());
        auto* column = new QVBoxLayout(main);
        column->setContentsMargins(12, 8, 12, 0);
        column->setSpacing(6);
        chips = new StockFilterChips(main);
        column->addWidget(chips);
        view = new ProductCatalogView(*container, main);
        column->addWidget(view, 1);
        row->addWidget(main, 1);

        // The first entry has no id, and the last one has a count of 0, so both of these cases
        // appear in the shots.
        sidebar->setCategories({{std::nullopt, QStringLiteral("Barchasi"), 1284},
                                {QStringLiteral("c1"), QStringLiteral("Ichimliklar"), 214},
                                {QStringLiteral("c2"), QStringLiteral("Meva va sabzavotlar"), 96},
                                {QStringLiteral("c3"), QStringLiteral("Non va un mahsulotlari"), 41},
                                {QStringLiteral("c4"), QStringLiteral("Sut mahsulotlari, pishloq va qatiq"), 133},
                                {QStringLiteral("c5"), QStringLiteral("Maishiy kimyo"), 0}});
        sidebar->setSelected(QStringLiteral("c2"));
        chips->setFilter(QStringLiteral("all"));
        view->setProducts(catalog());
        // The favorites come in an order different from the catalog's, so the favorites view can
        // be told apart from the full list.
        view->setFavorites({catalog()[0], catalog()[3], catalog()[5], catalog()[1]});
    }

    // Built again on each call with the same content: discounted items, kg units, negative stock
    // that is not tracked, zero stock that is tracked, long names and a price in the millions.
    // Nineteen filler products follow; p14, for example, has stock 14 % 7 = 0 and price 14000.
    std::vector<Product> catalog() const {
        std::vector<Product> list;
        Product orange = discounted(product("p1", "Apelsin Misr", 10000, 42.5), 15);
        orange.unit = QStringLiteral("kg");
        orange.imageUrl = server.url("/img/orange.png");
        list.push_back(orange);
        Product apple = product("p2", "Olma Semerenko", 18500, 3.25);
        apple.unit = QStringLiteral("kg");
        apple.imageUrl = server.url("/img/apple.png");
        list.push_back(apple);
        list.push_back(product("p3", "Non «Toshkent» issiq, 500 g", 4000, -3, false));
        list.push_back(product("p4", "Coca-Cola 1,5 l plastik idishda", 14000, 0, true));
        list.push_back(discounted(product("p5", "Sut 3,2 % 1 l", 12900, 18), 10));
        Product missing = product("p6", "Qatiq 0,5 l", 8900, 2);
        missing.imageUrl = server.url("/img/missing.png");
        list.push_back(missing);
        list.push_back(product("p7", "Shakar 1 kg", 16500, 140));
        list.push_back(product("p8", "Guruch Lazer 1 kg", 28000, 0, true));
        list.push_back(product("p9", "Choy Ahmad Tea qora, 100 paket", 36500, 11));
        list.push_back(discounted(product("p10", "Televizor Samsung 55\" 4K UHD Smart", 7450000, 2), 7.5));
        for (int i = 11; i < 30; ++i) {
            list.push_back(product(QStringLiteral("p%1").arg(i), QStringLiteral("Mahsulot %1").arg(i), 1000.0 * i, i % 7));
        }
        return list;
    }

    // Lets the pictures arrive and be painted.
    void letPicturesArrive() {
        // Waits up to three seconds for the three picture requests; the result is not checked, so
        // the shots are taken either way.
        waitUntil([&] { return server.requests().size() >= 3; }, std::chrono::seconds(3));
        settle(20);
    }

    // Saves one shot per standard look after letting the look apply, checks that each file was
    // written, and then restores the default look for the next shot or test.
    void shoot(const QString& name, Shot shot = Shot::widget) {
        for (const Look& look : standardLooks()) {
            applyLook(look);
            settle();
            const QString path = saveScreenshot(window.get(), look, name, shot);
            EXPECT_TRUE(QFileInfo::exists(path)) << name.toStdString();
        }
        resetLook();
    }

    ScriptedServer server;
    CategorySidebar* sidebar = nullptr;
    StockFilterChips* chips = nullptr;
    ProductCatalogView* view = nullptr;
};

TEST_F(ProductAreaLook, GridAndList) {
    window->resize(1024, 640);
    showWindow();
    letPicturesArrive();
    shoot(QStringLiteral("product-area-grid"));
    window->resize(1920, 1080);
    shoot(QStringLiteral("product-area-grid-1920x1080"));
    window->resize(1024, 640);
    // The same products shown as a list at the grid's size.
    view->setListMode(true);
    shoot(QStringLiteral("product-area-list"));
    // An empty product list, shot to show how the view looks with nothing in it.
    view->setProducts({});
    shoot(QStringLiteral("product-area-empty"));
}

TEST_F(ProductAreaLook, FavoritesAndSidebarHidden) {
    window->resize(1024, 640);
    showWindow();
    view->setFavoritesMode(true);
    chips->hide();
    letPicturesArrive();
    shoot(QStringLiteral("product-area-favorites-grid"));
    view->setListMode(true);
    shoot(QStringLiteral("product-area-favorites-list"));
    view->setListMode(false);
    // The sidebar is hidden through its setting rather than by hiding the widget; the wait on a
    // width of 0 lets its collapse finish before the narrower shot.
    container->read(posSidebarProvider)->set(false);
    ASSERT_TRUE(waitUntil([&] { return sidebar->width() == 0; }));
    window->resize(700, 640);
    shoot(QStringLiteral("product-area-no-sidebar-700"));
}

TEST_F(ProductAreaLook, PickerAndRemoveQuestion) {
    // The picker reads products from the database, not from the view, so rows are inserted here;
    // the ids p1 and p4 are shown as marked.
    exec(*container->read(dbProvider),
         "INSERT INTO products (id, name, barcode, selling_price) VALUES "
         "('p1', 'Apelsin Misr', '4780001112223', 10000), ('p2', 'Olma Semerenko', NULL, 18500), "
         "('p3', 'Non «Toshkent» issiq, 500 g', '4780009990001', 4000), ('p4', 'Coca-Cola 1,5 l', '5449000000996', 14000), "
         "('p7', 'Shakar 1 kg', NULL, 16500), ('p9', 'Choy Ahmad Tea qora, 100 paket', '054881005012', 36500)");
    window->resize(1024, 768);
    showWindow();
    std::set<QString> ids{QStringLiteral("p1"), QStringLiteral("p4")};
    QCoro::Task<void> picker = openFavoritePicker(
        window.get(), *container, QStringLiteral("b1"), [&ids] { return ids; },
        []() -> QCoro::Task<void> { co_return; });
    // One row for each of the six inserted products.
    ASSERT_TRUE(waitUntil([&] {
        auto* list = window->findChild<QListView*>(QStringLiteral("favoritePickerList"));
        return list && list->model()->rowCount() == 6;
    }));
    shoot(QStringLiteral("favorite-picker"), Shot::window);
    DialogService::topModal(window.get())->close();
    await(std::move(picker));
    ASSERT_TRUE(waitUntil([&] { return DialogService::topModal(window.get()) == nullptr; }));

    QCoro::Task<bool> question = confirmRemoveFavorite(window.get(), *container, catalog()[3]);
    ASSERT_TRUE(waitUntil([&] { return DialogService::topModal(window.get()) != nullptr; }));
    shoot(QStringLiteral("remove-favorite"), Shot::window);
    DialogService::topModal(window.get())->close();
    // Closing the dialog without an answer gives false, so nothing would be removed.
    EXPECT_FALSE(await(std::move(question)));
}

}  // namespace
}  // namespace savdix::testkit
