/*
 * Exercises the point-of-sale category sidebar and the stock filter chips inside the product-area
 * fixture's window. SidebarTest puts the sidebar at the left of a horizontal layout and gives the
 * rest of the width to a filler. It loads three entries, the first of which has no id. The tests
 * drive the list by clicking row centres and read back both the emitted categoryChosen value and
 * highlightedRow(). They also flip posSidebarProvider and watch the width change over time toward
 * 0 or CategorySidebar::fullWidth. The chip test checks the labels, the filter keys emitted on
 * each click and which chip ends up checked.
 */
#include "core/providers/app_providers.h"
#include "product_area_fixture.h"
#include "ui/pos/category_sidebar.h"
#include "ui/pos/stock_filter_chips.h"

#include <QHBoxLayout>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>

namespace savdix::testkit {
namespace {

class SidebarTest : public ProductAreaTest {
protected:
    SidebarTest() {
        // Zero margins put the sidebar flush with the window's left edge, so its width is measured
        // without any layout padding.
        auto* layout = new QHBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        sidebar = new CategorySidebar(*container, window.get());
        layout->addWidget(sidebar);
        auto* rest = new QWidget(window.get());
        // Stretch factor 1 on the filler hands all spare width to it, so the sidebar is not
        // widened beyond the width it asks for.
        layout->addWidget(rest, 1);
        // Row 0 carries no id and so must emit an empty optional; rows 1 and 2 carry the ids c1
        // and c2 that the tests expect back from their row indices.
        sidebar->setCategories({{std::nullopt, QStringLiteral("Barchasi"), 12},
                                {QStringLiteral("c1"), QStringLiteral("Ichimliklar"), 7},
                                {QStringLiteral("c2"), QStringLiteral("Non mahsulotlari va shirinliklar"), 0}});
    }

    // Looks the list up by the object name categoryList, so renaming it breaks every test here.
    // The click goes to the viewport, because item views take mouse input there, at the centre of
    // the row's visual rect. The window must already be shown so that the rect is laid out.
    void tapEntry(int row) {
        auto* list = sidebar->findChild<QListView*>(QStringLiteral("categoryList"));
        const QRect rect = list->visualRect(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }

    CategorySidebar* sidebar = nullptr;
};

TEST_F(SidebarTest, TheFirstEntryStandsForNoCategory) {
    showWindow();
    QSignalSpy chosen(sidebar, &CategorySidebar::categoryChosen);
    // Before any click, the entry without an id is highlighted.
    EXPECT_EQ(sidebar->highlightedRow(), 0);

    tapEntry(2);
    ASSERT_EQ(chosen.count(), 1);
    // Exactly one emission per tap; the payload is the row's id, here c2 for row 2.
    EXPECT_EQ(chosen.takeFirst().at(0).value<std::optional<QString>>(), std::optional<QString>(QStringLiteral("c2")));
    EXPECT_EQ(sidebar->highlightedRow(), 2);

    tapEntry(0);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.takeFirst().at(0).value<std::optional<QString>>(), std::nullopt);
    EXPECT_EQ(sidebar->highlightedRow(), 0);

    // The screen's choice is drawn, also after the list is loaded again.
    sidebar->setSelected(QStringLiteral("c1"));
    // After setSelected("c1") the list is replaced with a shorter one. c1 is now row 1, so the
    // highlight follows the id rather than the old row index.
    sidebar->setCategories({{std::nullopt, QStringLiteral("Barchasi"), 13},
                            {QStringLiteral("c1"), QStringLiteral("Ichimliklar"), 8}});
    EXPECT_EQ(sidebar->highlightedRow(), 1);
    // A category that is gone highlights nothing rather than pretending to show everything.
    sidebar->setSelected(QStringLiteral("gone"));
    EXPECT_EQ(sidebar->highlightedRow(), -1);
}

TEST_F(SidebarTest, HidingSlidesToZeroWidthAndClipsTheEntriesInsteadOfSqueezingThem) {
    showWindow();
    EXPECT_EQ(sidebar->width(), CategorySidebar::fullWidth);
    auto* content = sidebar->findChild<QWidget*>(QStringLiteral("categoryContent"));
    ASSERT_NE(content, nullptr);

    // Turning the provider off makes targetWidth 0 at once, while width() only reaches it over the
    // following frames.
    container->read(posSidebarProvider)->set(false);
    EXPECT_EQ(sidebar->targetWidth(), 0);
    // Midway the sidebar is narrower and its entries keep their width.
    ASSERT_TRUE(waitUntil([&] { return sidebar->width() > 0 && sidebar->width() < CategorySidebar::fullWidth; },
                          std::chrono::seconds(2)));
    // Halfway through the slide the inner content still has the full width, so the narrowing
    // sidebar clips its entries instead of reflowing them.
    EXPECT_EQ(content->width(), CategorySidebar::fullWidth);
    ASSERT_TRUE(waitUntil([&] { return sidebar->width() == 0; }, std::chrono::seconds(2)));

    container->read(posSidebarProvider)->set(true);
    ASSERT_TRUE(waitUntil([&] { return sidebar->width() == CategorySidebar::fullWidth; }, std::chrono::seconds(2)));
    EXPECT_EQ(content->width(), CategorySidebar::fullWidth);
}

TEST_F(SidebarTest, ASidebarMadeWhileHiddenStartsClosed) {
    // The provider is switched off before the second sidebar is built, so it reads the hidden
    // state when constructed. Its width is 0 without any waiting and without being shown.
    container->read(posSidebarProvider)->set(false);
    CategorySidebar second(*container);
    EXPECT_EQ(second.width(), 0);
}

// Uses the base fixture directly, because the chips need no sidebar.
TEST_F(ProductAreaTest, StockChipsSayWhichFilterWasChosenAlsoWhenChosenAgain) {
    StockFilterChips chips(window.get());
    chips.resize(400, StockFilterChips::rowHeight);
    showWindow();
    QSignalSpy chosen(&chips, &StockFilterChips::filterChosen);
    auto chip = [&](const char* name) { return chips.findChild<QPushButton*>(QString::fromLatin1(name)); };
    EXPECT_EQ(chip("stockFilterAll")->text(), QStringLiteral("Hammasi"));
    EXPECT_EQ(chip("stockFilterOut")->text(), QStringLiteral("Tugagan"));
    EXPECT_EQ(chip("stockFilterLow")->text(), QStringLiteral("Kam qolgan"));
    // The spy was already listening here and the count after three clicks is 3, so setFilter
    // checks a chip without emitting filterChosen.
    chips.setFilter(QStringLiteral("all"));
    EXPECT_TRUE(chip("stockFilterAll")->isChecked());

    QTest::mouseClick(chip("stockFilterLow"), Qt::LeftButton);
    // Clicking the chip that is already checked emits again, which is why low is recorded twice.
    QTest::mouseClick(chip("stockFilterLow"), Qt::LeftButton);
    QTest::mouseClick(chip("stockFilterOut"), Qt::LeftButton);
    ASSERT_EQ(chosen.count(), 3);
    EXPECT_EQ(chosen.at(0).at(0).toString(), QStringLiteral("low"));
    EXPECT_EQ(chosen.at(1).at(0).toString(), QStringLiteral("low"));
    EXPECT_EQ(chosen.at(2).at(0).toString(), QStringLiteral("out"));
    // Only the last clicked chip stays checked; the chips behave exclusively.
    EXPECT_TRUE(chip("stockFilterOut")->isChecked());
    EXPECT_FALSE(chip("stockFilterLow")->isChecked());
    EXPECT_FALSE(chip("stockFilterAll")->isChecked());
    // Nothing of the product area takes the focus from the search field.
    EXPECT_EQ(chip("stockFilterOut")->focusPolicy(), Qt::NoFocus);
}

}  // namespace
}  // namespace savdix::testkit
