/*
 * Checks that product pictures are fetched once over HTTP, cached on disk in the environment's
 * cache folder and read back from there by a later loader when the server is gone. A scripted
 * local server answers one path with a blue PNG marked no-store and another with a body that is
 * not a picture. The first test calls ProductImageLoader directly and counts server requests and
 * the loader's own network requests; the second paints a catalog tile and reads back its pixels.
 */
#include "core/net/network_manager_factory.h"
#include "product_area_fixture.h"
#include "testkit/scripted_server.h"
#include "ui/pos/catalog_item_view.h"
#include "ui/pos/product_catalog_view.h"
#include "ui/pos/product_image_loader.h"

#include <QBuffer>
#include <QImage>

namespace savdix::testkit {
namespace {

// Encodes a solid 40 by 30 image as PNG bytes in memory, for use as a reply body.
std::string pngOf(const QColor& color) {
    QImage image(40, 30, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes.toStdString();
}

ScriptedReply picture(const QColor& color) {
    ScriptedReply reply = ScriptedReply::text(pngOf(color), 200, "image/png");
    // The server forbids caching; the till keeps the picture anyway.
    reply.headers.emplace_back("Cache-Control", "no-store");
    return reply;
}

class ImagesTest : public ProductAreaTest {
protected:
    ImagesTest() {
        server->on("GET", "/img/blue.png", picture(Qt::blue));
        // Claims to be image/png but cannot be decoded, so a failed decode can be told apart from
        // a failed fetch.
        server->on("GET", "/img/broken.png", ScriptedReply::text("not a picture", 200, "image/png"));
    }

    QString cacheDir() const { return env.environment().cacheDir; }

    std::unique_ptr<ScriptedServer> server = std::make_unique<ScriptedServer>();
};

TEST_F(ImagesTest, APictureIsAskedForOnceAndComesFromTheDiskWhenTheServerIsGone) {
    const QString blue = server->url("/img/blue.png");
    const QString broken = server->url("/img/broken.png");
    {
        ProductImageLoader loader(makeDirectNetworkManager(), cacheDir());
        // A null image is what the caller paints as the placeholder while the fetch is under way.
        EXPECT_TRUE(loader.picture(blue).isNull());  // the placeholder meanwhile
        for (int i = 0; i < 20; ++i) {
            loader.picture(blue);  // tiles painted again while it loads
        }
        ASSERT_TRUE(waitUntil([&] { return !loader.picture(blue).isNull(); }));
        EXPECT_EQ(loader.picture(blue).pixelColor(5, 5), QColor(Qt::blue));

        // A body that is no picture stays the placeholder and is not asked for at every paint.
        loader.picture(broken);
        // Exactly one request is made, then twenty more calls must neither decode anything nor ask
        // again.
        ASSERT_TRUE(waitUntil([&] { return server->requests("GET", "/img/broken.png").size() == 1; }));
        settle(10);
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(loader.picture(broken).isNull());
        }
        settle(10);
        EXPECT_EQ(server->requests("GET", "/img/broken.png").size(), 1u);
        EXPECT_EQ(server->requests("GET", "/img/blue.png").size(), 1u);

        // Only web addresses are fetched.
        const int before = loader.networkRequests();
        // Neither a file URL nor a Qt resource path makes the network counter move.
        EXPECT_TRUE(loader.picture(QStringLiteral("file:///etc/hostname")).isNull());
        EXPECT_TRUE(loader.picture(QStringLiteral("qrc:/brand/savdix_logo.png")).isNull());
        settle();
        EXPECT_EQ(loader.networkRequests(), before);
    }

    // A new loader on the same folder gets blue with zero network requests, so the first picture
    // was written to disk despite no-store.
    server.reset();  // the server is gone, and the program starts again
    ProductImageLoader again(makeDirectNetworkManager(), cacheDir());
    again.picture(blue);
    ASSERT_TRUE(waitUntil([&] { return !again.picture(blue).isNull(); }));
    EXPECT_EQ(again.picture(blue).pixelColor(5, 5), QColor(Qt::blue));
    EXPECT_EQ(again.networkRequests(), 0);
}

TEST_F(ImagesTest, ATileShowsItsPictureAlsoOffline) {
    Product milk = product(QStringLiteral("p1"), QStringLiteral("Sut"), 9000);
    milk.imageUrl = server->url("/img/blue.png");
    const auto pictureCentre = [](CatalogItemView* grid) {
        const QRect tile = grid->entryRect(0);
        // A point horizontally centred in the first tile and 52 pixels below its top, taken as a
        // point inside the tile's picture.
        return QPoint(tile.left() + tile.width() / 2, tile.top() + 8 + 44);
    };
    const auto shown = [&](ProductCatalogView* view) {
        auto* grid = view->currentView();
        // Grabs the grid's viewport and compares that one pixel exactly with blue.
        return grid->viewport()->grab().toImage().pixelColor(pictureCentre(grid)) == QColor(Qt::blue);
    };

    auto* view = new ProductCatalogView(*container, window.get());
    view->resize(900, 700);
    view->setProducts({milk});
    showWindow();
    EXPECT_FALSE(shown(view));  // the placeholder first
    ASSERT_TRUE(waitUntil([&] { return shown(view); }));
    delete view;

    server.reset();
    // A new container gives a new loader; only the cache folder carries the picture over to the
    // offline view.
    container = env.makeContainer();  // a new start: a new loader on the same cache folder
    auto* offline = new ProductCatalogView(*container, window.get());
    offline->resize(900, 700);
    offline->setProducts({milk});
    offline->show();
    ASSERT_TRUE(waitUntil([&] { return shown(offline); }));
}

}  // namespace
}  // namespace savdix::testkit
