// Pictures of the sales history, a sale's detail with a refund being prepared, its
// confirmation, the customers list, its new-customer dialog and the repayment sheet, in the
// standard looks at the till sizes. Written to build/screens/.
#include "records_fixture.h"

#include "ui/customers/customers_screen.h"
#include "ui/customers/repay_sheet.h"
#include "ui/history/history_screen.h"
#include "ui/history/sale_detail_screen.h"
#include "ui/history/sale_list_model.h"

#include <QFile>
#include <QLineEdit>
#include <QListView>

namespace savdix {
namespace {

using testkit::await;
using testkit::waitUntil;

class RecordsLookTest : public testkit::RecordsScreenTest {
protected:
    // Calls shoot once for each standard look and each standard size; the window is resized and
    // settled before every shot so the layout has caught up.
    template <typename Shoot>
    void inEveryLook(Shoot shoot) {
        for (const testkit::Look& look : testkit::standardLooks()) {
            testkit::applyLook(look);
            for (const QSize& size : testkit::standardSizes()) {
                window->resize(size);
                settle();
                shoot(look, testkit::sizeName(size));
            }
        }
    }
    // The check passes only when a path came back and the file exists there; the shot's name is
    // added to the failure message.
    void picture(const testkit::Look& look, const QString& name) {
        const QString path = testkit::saveScreenshot(window.get(), look, name, testkit::Shot::window);
        EXPECT_TRUE(!path.isEmpty() && QFile::exists(path)) << name.toStdString();
    }

    // A morning of sales: cash, card, mixed, a weighed line, one refund already made.
    void morningSales() {
        insertProducts({{"milk", 40}, {"bread", 60}, {"cheese", 12}, {"tea", 20}, {"sugar", 30}});
        commit(sale(QStringLiteral("s1"),
                    {{"milk", 2, 12000, "Sut 1 l Musaffo"}, {"bread", 3, 4000, "Non (buxanka)"},
                     {"cheese", 1.5, 86000, "Pishloq Gollandskiy (kg)"}},
                    QStringLiteral("2026-03-14T04:12:00.000Z"), {{"cash", 100000}, {"card", 53000}}));
        commit(sale(QStringLiteral("s2"), {{"tea", 1, 28500, "Choy Ahmad 100 g"}}, QStringLiteral("2026-03-14T05:40:00.000Z"),
                    {{"card", 28500}}));
        commit(sale(QStringLiteral("s3"), {{"sugar", 5, 13900, "Shakar 1 kg"}, {"bread", 2, 4000, "Non (buxanka)"}},
                    QStringLiteral("2026-03-14T06:05:00.000Z")));
        // Fourteen one-line bread sales, m0 to m13, with quantities cycling 1, 2, 3 and minutes 10
        // to 23, make the list long enough to scroll.
        for (int i = 0; i < 14; ++i) {
            commit(sale(QStringLiteral("m%1").arg(i), {{"bread", 1.0 + i % 3, 4000, "Non (buxanka)"}},
                        QStringLiteral("2026-03-14T03:%1:00.000Z").arg(10 + i, 2, 10, QLatin1Char('0'))));
        }
        const auto repository = container->read(saleRepoProvider);
        const auto lines = await(repository->saleItems(QStringLiteral("s1")));
        StoredSale s1;
        // refund takes s1 as the repository stores it, so the record is picked out of the recent
        // list.
        for (const StoredSale& record : await(repository->recentSales(std::nullopt, std::nullopt)).records) {
            if (record.id() == QLatin1String("s1")) {
                s1 = record;
            }
        }
        // Returns one unit of s1's second line, the bread.
        await(repository->refund(QStringLiteral("b1"), QStringLiteral("K001"), QStringLiteral("u1"), s1,
                                 {RefundLine{lines.records[1], 1}}, std::nullopt, QStringLiteral("t1")));
    }
};

TEST_F(RecordsLookTest, HistoryDetailAndRefundConfirmation) {
    morningSales();
    auto* history = show(new HistoryScreen(*container));
    // 18 rows = three named sales + fourteen filler sales + one refund.
    ASSERT_TRUE(waitUntil([&] { return history->model()->rowCount() == 18; }));
    inEveryLook([&](const testkit::Look& look, const QString& size) { picture(look, QStringLiteral("history-") + size); });

    auto* list = history->findChild<QListView*>(QStringLiteral("historyList"));
    int row = 0;
    // s1's position depends on the list's ordering among the fillers, so the test searches for it
    // instead of assuming a row.
    while (history->model()->saleAt(row)->id() != QLatin1String("s1")) {
        ++row;
    }
    // Scrolling first puts the row's visualRect inside the viewport, so the click lands on it.
    list->scrollTo(list->model()->index(row, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
    SaleDetailScreen* detail = nullptr;
    // detail is reassigned on every poll until the dialog exists and has finished loading.
    ASSERT_TRUE(waitUntil([&] {
        detail = find<SaleDetailScreen>(QStringLiteral("SaleDetailScreen"));
        return detail && !detail->isLoading();
    }));
    QTest::mouseClick(find<QWidget>(QStringLiteral("lineMinus2")), Qt::LeftButton);  // 1 kg of cheese back
    // One unit of bread is selected too, so the pictures show two lines with a selection.
    QTest::mouseClick(find<QWidget>(QStringLiteral("lineMinus1")), Qt::LeftButton);
    inEveryLook([&](const testkit::Look& look, const QString& size) { picture(look, QStringLiteral("sale-detail-") + size); });

    QTest::mouseClick(find<QWidget>(QStringLiteral("refundButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(QStringLiteral("confirmRefundContent")) != nullptr; }));
    inEveryLook([&](const testkit::Look& look, const QString& size) { picture(look, QStringLiteral("refund-confirm-") + size); });
    // Cancelling the confirmation leaves no refund recorded after the pictures.
    QTest::mouseClick(find<QWidget>(QStringLiteral("confirmRefundCancel")), Qt::LeftButton);
}

TEST_F(RecordsLookTest, CustomersAndRepayment) {
    // Each row holds id, name, phone (empty for none) and debt balance, as text.
    const char* rows[][4] = {{"c1", "Abdullayev Sardor", "+998 90 123 45 67", "1250000"},
                             {"c2", "Karimova Dilnoza", "+998 93 765 43 21", "86500"},
                             {"c3", "Olimov Jasur", "", "0"},
                             {"c4", "Rahimova Malika", "+998 97 111 22 33", "0"},
                             {"c5", "Toshmatov Bekzod", "+998 99 555 66 77", "320000"},
                             {"c6", "Yusupova Nodira", "", "0"}};
    for (const auto& r : rows) {
        // The rows go straight into the local table; an empty phone is written as SQL NULL rather
        // than as an empty string.
        testkit::exec(db(), QStringLiteral("INSERT INTO customers (id, name, phone, branch_id, debt_balance, updated_at) "
                                           "VALUES ('%1', '%2', %3, 'b1', %4, '2026-03-14T09:00:00')")
                                .arg(QString::fromLatin1(r[0]), QString::fromUtf8(r[1]),
                                     *r[2] ? QStringLiteral("'%1'").arg(QString::fromUtf8(r[2])) : QStringLiteral("NULL"),
                                     QString::fromLatin1(r[3]))
                                .toStdString());
    }
    auto* screen = show(new CustomersScreen(*container));
    // Waits until the screen has loaded and asked the server for customers once; the fixture
    // answers that request with an empty list.
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading() && server.requests("GET", "/api/v1/customers").size() == 1; }));
    ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    inEveryLook([&](const testkit::Look& look, const QString& size) { picture(look, QStringLiteral("customers-") + size); });

    QTest::mouseClick(find<QWidget>(QStringLiteral("newCustomerButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(QStringLiteral("newCustomerContent")) != nullptr; }));
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("newCustomerName")), QStringLiteral("Qodirov Anvar"));
    inEveryLook([&](const testkit::Look& look, const QString& size) { picture(look, QStringLiteral("customers-new-") + size); });
    QTest::mouseClick(find<QWidget>(QStringLiteral("newCustomerCancel")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(QStringLiteral("newCustomerContent")) == nullptr; }));

    // showRepaySheet returns a task that completes when the sheet closes; it is kept so its result
    // can be checked after Escape.
    auto repaying = showRepaySheet(*container, screen, Customer{QStringLiteral("c1"), QStringLiteral("Abdullayev Sardor"),
                                                                QStringLiteral("+998 90 123 45 67"), std::nullopt, 1250000,
                                                                QStringLiteral("b1")});
    ASSERT_TRUE(waitUntil([&] { return find<QWidget>(QStringLiteral("repaySheetContent")) != nullptr; }));
    auto* field = find<QLineEdit>(QStringLiteral("repayAmount"));
    // selectAll makes the typed amount replace whatever the field already holds.
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("500000"));
    QTest::mouseClick(find<QWidget>(QStringLiteral("repayCard")), Qt::LeftButton);
    inEveryLook([&](const testkit::Look& look, const QString& size) { picture(look, QStringLiteral("repay-sheet-") + size); });
    QTest::keyClick(field, Qt::Key_Escape);
    // A sheet dismissed with Escape yields false.
    EXPECT_FALSE(await(std::move(repaying)));
}

}  // namespace
}  // namespace savdix
