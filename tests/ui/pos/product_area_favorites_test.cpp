/*
 * Checks the favorite picker and the question before a favorite is removed, on a test container
 * whose database holds three seeded products. The fixture's reload reads branch b1's favorites
 * back into a set of ids and counts its calls. The picker reads that set through one callback to
 * mark its rows and calls reload through the other after a tap. The helpers find a picker row by
 * its shown name, read its check state and click it. The second test answers confirmRemoveFavorite
 * first with queued answers and then by closing the real dialog in each possible way.
 */
#include "core/catalog/catalog_providers.h"
#include "core/catalog/product_repository.h"
#include "core/providers/app_providers.h"
#include "product_area_fixture.h"
#include "testkit/db_rows.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/pos/favorite_picker.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

#include <set>

namespace savdix::testkit {
namespace {

class FavoritesTest : public ProductAreaTest {
protected:
    FavoritesTest() {
        // One product has a barcode, one has NULL and one has an empty one; the picker test still
        // expects all three rows, so the list does not depend on a barcode.
        exec(*container->read(dbProvider),
             "INSERT INTO products (id, name, barcode, selling_price) VALUES "
             "('p1', 'Sut 1 l', '4780001112223', 9000), ('p2', 'Non', NULL, 3000), "
             "('p3', 'Shakar 1 kg', '', 12000)");
        repo = container->read(productRepoProvider);
    }

    // What the screen does: read the favorites of its branch again.
    QCoro::Task<void> reload() {
        const std::vector<Product> found = co_await repo->favorites(QStringLiteral("b1"));
        ids.clear();
        for (const Product& p : found) {
            ids.insert(p.id);
        }
        ++reloads;
    }

    QListView* pickerList() const { return window->findChild<QListView*>(QStringLiteral("favoritePickerList")); }
    // Linear scan of the first column's display text; gives -1 when no row has the name, and an
    // index at -1 is invalid, so marked() then reads no Qt::Checked and is false.
    int rowOf(const QString& name) const {
        QAbstractItemModel* model = pickerList()->model();
        for (int row = 0; row < model->rowCount(); ++row) {
            if (model->index(row, 0).data().toString() == name) {
                return row;
            }
        }
        return -1;
    }
    bool marked(const QString& name) const {
        return pickerList()->model()->index(rowOf(name), 0).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    }
    // Clicks the centre of the row's visual rectangle, in viewport coordinates, as a finger tap
    // would.
    void tapRow(const QString& name) {
        QListView* list = pickerList();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(list->model()->index(rowOf(name), 0)).center());
    }

    std::shared_ptr<ProductRepository> repo;
    std::set<QString> ids;
    int reloads = 0;
};

TEST_F(FavoritesTest, ThePickerMarksAProductAtOnceAndATapAgainRemovesIt) {
    showWindow();
    QCoro::Task<void> picker = openFavoritePicker(
        window.get(), *container, QStringLiteral("b1"), [this] { return ids; }, [this] { return reload(); });
    // pickerList() is null until the sheet has been built, so it is tested before its model is
    // read.
    ASSERT_TRUE(waitUntil([&] { return pickerList() && pickerList()->model()->rowCount() == 3; }));
    ModalOverlay* sheet = DialogService::topModal(window.get());
    ASSERT_NE(sheet, nullptr);
    EXPECT_EQ(sheet->options().name,
              QStringLiteral("favoritePicker"));
    // With the fixture's 900 by 700 window, the panel should be about 560 pixels high, within 2.
    EXPECT_NEAR(sheet->panelRect().height(), 0.8 * window->height(), 2);
    EXPECT_EQ(window->findChild<QLabel*>(QStringLiteral("favoritePickerTitle"))->text(),
              QStringLiteral("Mahsulot tanlash"));
    auto* close = window->findChild<QPushButton*>(QStringLiteral("favoritePickerClose"));
    EXPECT_EQ(close->text(), QStringLiteral("Yopish"));
    auto* search = window->findChild<QLineEdit*>(QStringLiteral("favoritePickerSearch"));
    EXPECT_EQ(search->placeholderText(), QStringLiteral("Nomi boʻyicha qidirish..."));
    ASSERT_TRUE(waitUntil([&] { return search->hasFocus(); }));
    EXPECT_FALSE(marked(QStringLiteral("Sut 1 l")));

    tapRow(QStringLiteral("Sut 1 l"));
    ASSERT_TRUE(waitUntil([&] { return marked(QStringLiteral("Sut 1 l")); }));
    // One tap has both stored the row in the favorites table for branch b1 and run reload, which
    // is the only thing that fills ids.
    EXPECT_EQ(ids, std::set<QString>{QStringLiteral("p1")});
    EXPECT_EQ(scalar(*container->read(dbProvider), "SELECT branch_id FROM favorites WHERE product_id = 'p1'"), "b1");
    EXPECT_FALSE(marked(QStringLiteral("Non")));

    tapRow(QStringLiteral("Sut 1 l"));
    ASSERT_TRUE(waitUntil([&] { return !marked(QStringLiteral("Sut 1 l")); }));
    EXPECT_TRUE(ids.empty());
    EXPECT_EQ(scalar(*container->read(dbProvider), "SELECT COUNT(*) FROM favorites"), "0");
    // Two taps gave two reloads: one per tap, none while the picker opened.
    EXPECT_EQ(reloads, 2);

    // The search narrows the list; an empty text gives every product again.
    QTest::keyClicks(search, QStringLiteral("shak"));
    // The lowercase "shak" still finds "Shakar 1 kg", so the match ignores case.
    ASSERT_TRUE(waitUntil([&] { return pickerList()->model()->rowCount() == 1; }));
    EXPECT_EQ(rowOf(QStringLiteral("Shakar 1 kg")), 0);
    search->clear();
    ASSERT_TRUE(waitUntil([&] { return pickerList()->model()->rowCount() == 3; }));

    // Closing changes nothing more: the favorites were stored tap by tap.
    QTest::mouseClick(close, Qt::LeftButton);
    await(std::move(picker));
    // Still 2: closing stores nothing and does not reload.
    EXPECT_EQ(reloads, 2);
}

TEST_F(FavoritesTest, OnlyHaRemovesAFavorite) {
    showWindow();
    DialogService& dialogs = *container->read(dialogServiceProvider);
    const Product milk = product(QStringLiteral("p1"), QStringLiteral("Sut 1 l"), 9000);

    // Answered without being shown: yes, no, dismissed.
    dialogs.queueAnswer<bool>(QStringLiteral("removeFavoriteDialog"), true);
    EXPECT_TRUE(await(confirmRemoveFavorite(window.get(), *container, milk)));
    dialogs.queueAnswer<bool>(QStringLiteral("removeFavoriteDialog"), false);
    EXPECT_FALSE(await(confirmRemoveFavorite(window.get(), *container, milk)));
    dialogs.queueAnswer<bool>(QStringLiteral("removeFavoriteDialog"), std::nullopt);
    EXPECT_FALSE(await(confirmRemoveFavorite(window.get(), *container, milk)));

    // The real dialog, answered by a cashier: each way of closing it.
    struct Way {
        const char* label;
        std::function<void(ModalOverlay*)> close;
        bool removes;
    };
    const std::vector<Way> ways = {
        {"Ha", [](ModalOverlay* m) { QTest::mouseClick(m->findChild<QPushButton*>(QStringLiteral("removeFavoriteYes")), Qt::LeftButton); }, true},
        {"Yoʻq", [](ModalOverlay* m) { QTest::mouseClick(m->findChild<QPushButton*>(QStringLiteral("removeFavoriteNo")), Qt::LeftButton); }, false},
        {"a click outside", [](ModalOverlay* m) { QTest::mouseClick(m, Qt::LeftButton, {}, QPoint(4, 4)); }, false},
        {"Escape", [](ModalOverlay* m) { QTest::keyClick(m->focusWidget() ? m->focusWidget() : m, Qt::Key_Escape); }, false},
    };
    for (const Way& way : ways) {
        SCOPED_TRACE(way.label);
        QCoro::Task<bool> asked = confirmRemoveFavorite(window.get(), *container, milk);
        ModalOverlay* modal = nullptr;
        // A modal that is still closing from the previous round is passed over, so the one found
        // belongs to this round's question.
        ASSERT_TRUE(waitUntil([&] { return (modal = DialogService::topModal(window.get())) != nullptr && !modal->isClosing(); }));
        // Waits until the panel has reached its final rectangle, so the clicks land on buttons at
        // their laid-out places.
        ASSERT_TRUE(waitUntil([&] { return modal->panel()->geometry() == modal->panelRect(); }));
        EXPECT_EQ(modal->findChild<QLabel*>(QStringLiteral("modalTitle"))->text(),
                  QStringLiteral("Tanlanganlardan olib tashlash"));
        EXPECT_EQ(modal->findChild<QLabel*>(QStringLiteral("removeFavoriteText"))->text(),
                  QStringLiteral("\"Sut 1 l\" tanlanganlar roʻyxatidan olib tashlansinmi?"));
        EXPECT_EQ(modal->findChild<QPushButton*>(QStringLiteral("removeFavoriteYes"))->text(), QStringLiteral("Ha"));
        EXPECT_EQ(modal->findChild<QPushButton*>(QStringLiteral("removeFavoriteNo"))->text(), QStringLiteral("Yoʻq"));
        way.close(modal);
        EXPECT_EQ(await(std::move(asked)), way.removes);
        // Waits for the overlay to go before the next round opens another question.
        ASSERT_TRUE(waitUntil([&] { return DialogService::topModal(window.get()) == nullptr; }));
    }
}

}  // namespace
}  // namespace savdix::testkit
