// One sale from the first scan to the printed receipt, on the real selling screen, payment sheet,
// customer picker and receipt sheet over a real database: what the cashier does, and what the
// till has recorded at the end.
#include "cart_fixture.h"

#include "core/receipt/receipt_providers.h"
#include "platform/print/receipt_printer.h"
#include "testkit/pdf_text.h"
#include "ui/pos/catalog_item_view.h"
#include "ui/pos/catalog_product_model.h"
#include "ui/pos/product_catalog_view.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPageSize>
#include <QPrinter>
#include <QPushButton>

namespace savdix {
namespace {

using testkit::await;
using testkit::CartTest;
using testkit::waitUntil;

class WholeSaleTest : public CartTest {
protected:
    // Sends receipts to a PDF on an A6 page in the test folder. Adds customer c1 in branch b1 with
    // a debt of 5000, which the credit part of the payment raises.
    void SetUp() override {
        CartTest::SetUp();
        pdf = env.dir.file(QStringLiteral("receipt.pdf"));
        // The path is copied so the factory lambda captures it by value rather than through the
        // fixture.
        const QString path = pdf;
        // The receipt printer prints onto a PDF page instead of paper.
        auto printer = std::make_shared<ReceiptPrinter>(env.dir.path(), env.clock, [path] {
            // The factory builds a new printer each time it is called.
            auto target = std::make_unique<QPrinter>(QPrinter::HighResolution);
            target->setOutputFormat(QPrinter::PdfFormat);
            target->setOutputFileName(path);
            target->setPageSize(QPageSize(QPageSize::A6));
            return target;
        });
        // Replaces the provider's printer so the screens print through this one.
        container->overrideWith(receiptPrinterProvider, std::shared_ptr<ReceiptPrintTarget>(printer));
        await(container->read(dbProvider)->run([](SQLite::Database& connection) {
            connection.exec("INSERT INTO customers (id, name, phone, branch_id, debt_balance) "
                            "VALUES ('c1', 'Jasur Olimov', '+998901234567', 'b1', 5000)");
        }));
    }

    // A tap on the product's tile in the catalog grid.
    void tapProduct(const QString& productId) {
        // Finds the product's row in the current grid and clicks the centre of its tile.
        // doItemsLayout forces a layout so entryRect returns real geometry.
        CatalogItemView* grid = find<ProductCatalogView>(QStringLiteral("productCatalogView"))->currentView();
        ASSERT_NE(grid, nullptr);
        grid->doItemsLayout();
        const auto& products = grid->productModel()->products();
        const auto it = std::find_if(products.begin(), products.end(),
                                     [&](const Product& p) { return p.id == productId; });
        ASSERT_NE(it, products.end());
        // When the model shows an add entry, that entry takes row 0, so product i sits at row i +
        // 1.
        const int row = static_cast<int>(it - products.begin()) + (grid->productModel()->hasAddEntry() ? 1 : 0);
        // The tile is scrolled into view first, so the click lands on it and not outside the
        // viewport.
        grid->scrollTo(grid->model()->index(row, 0));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->entryRect(row).center());
        QApplication::processEvents();
    }

    template <typename W = QWidget>
    static W* in(ModalOverlay* modal, const QString& name) {
        return modal ? modal->findChild<W*>(name) : nullptr;
    }

    QString pdf;
};

TEST_F(WholeSaleTest, ScanTapKeypadPayMixedWithCreditPrintAndFindItAllRecorded) {
    show();
    // Scan the milk (12 000), tap the bread (4 000), make it 2 on the keypad.
    scan(QStringLiteral("4780000000017"), QStringLiteral("milk"), 1);
    tapProduct(QStringLiteral("bread"));
    ASSERT_EQ(quantityOf(QStringLiteral("bread")), 1);
    CartLineTile* bread = tileOf(QStringLiteral("bread"));
    ASSERT_NE(bread, nullptr);
    // A click near the tile's left edge at mid height opens the quantity pad the test waits for.
    QTest::mouseClick(bread, Qt::LeftButton, Qt::NoModifier, QPoint(20, bread->height() / 2));
    ModalOverlay* pad = waitForModal(QStringLiteral("qtyPad"));
    ASSERT_NE(pad, nullptr);
    // Clicks every key whose keyText is "2", which sets the pad to 2.
    for (QPushButton* key : pad->findChildren<QPushButton*>(QStringLiteral("qtyKey"))) {
        if (key->property("keyText").toString() == QStringLiteral("2")) {
            click(key);
        }
    }
    click(in(pad, QStringLiteral("qtyPadEnter")));
    ASSERT_TRUE(waitForNoModal());
    ASSERT_EQ(quantityOf(QStringLiteral("bread")), 2);
    // 12 000 for the milk plus 2 × 4 000 for the bread gives 20 000.
    ASSERT_EQ(cart()->total(), 20000);

    // Pay 10 000 in cash and the rest on credit to Jasur.
    click(find<QWidget>(QStringLiteral("checkoutButton")));
    ModalOverlay* sheet = waitForModal(QStringLiteral("paymentSheet"));
    ASSERT_NE(sheet, nullptr);
    // Mixed payment shows rows: row 0's amount is the cash, and row 1's method takes the rest.
    click(in(sheet, QStringLiteral("method_mixed")));
    auto* cashAmount = in<QLineEdit>(sheet, QStringLiteral("mixedAmount0"));
    ASSERT_NE(cashAmount, nullptr);
    cashAmount->setFocus();
    QTest::keyClicks(cashAmount, QStringLiteral("10000"));
    auto* restMethod = in<QComboBox>(sheet, QStringLiteral("mixedMethod1"));
    ASSERT_NE(restMethod, nullptr);
    restMethod->setCurrentIndex(restMethod->findData(QStringLiteral("credit")));
    Q_EMIT restMethod->activated(restMethod->currentIndex());  // as the drop-down's choice does
    click(in(sheet, QStringLiteral("customerTile")));
    ModalOverlay* picker = waitForModal(QStringLiteral("customerPicker"));
    ASSERT_NE(picker, nullptr);
    auto* customers = in<QListView>(picker, QStringLiteral("customerPickerList"));
    ASSERT_NE(customers, nullptr);
    // Only c1 exists, so the list settles at one row.
    ASSERT_TRUE(waitUntil([&] { return customers->model()->rowCount() == 1; }));
    customers->doItemsLayout();
    QTest::mouseClick(customers->viewport(), Qt::LeftButton, {},
                      customers->visualRect(customers->model()->index(0, 0)).center());
    // Picking a customer closes the picker and brings back the same payment sheet.
    ASSERT_EQ(waitForModal(QStringLiteral("paymentSheet")), sheet);
    ASSERT_TRUE(waitUntil([&] {
        auto* name = in<QLabel>(sheet, QStringLiteral("customerTileName"));
        return name && name->text().contains(QStringLiteral("Jasur"));
    }));
    click(in(sheet, QStringLiteral("paymentConfirm")));

    // The receipt, printed.
    ModalOverlay* receipt = waitForModal(QStringLiteral("receiptSheet"));
    ASSERT_NE(receipt, nullptr);
    EXPECT_EQ(snackText(), QStringLiteral("Chek saqlandi va yuborildi"));
    click(in(receipt, QStringLiteral("receiptPrint")));
    // The PDF is written after the click, and the wait allows up to 20 seconds for it to appear.
    ASSERT_TRUE(waitUntil([&] { return QFile(pdf).size() > 0; }, std::chrono::seconds(20)));
    // The printed text is checked only where the PDF-to-text tool is available.
    if (testkit::havePdfToText()) {
        const QString printed = testkit::comparableLines(testkit::pdfPages(pdf)).join(QLatin1Char('\n'));
        EXPECT_TRUE(printed.contains(QStringLiteral("Non"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("Sut 1 l"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("20 000"))) << printed.toStdString();
    }
    click(in(receipt, QStringLiteral("receiptClose")));
    ASSERT_TRUE(waitForNoModal());

    // Recorded: the sale with both payments, its event for the server, the raised debt.
    EXPECT_TRUE(cart()->lines().empty());
    EXPECT_EQ(number("SELECT COUNT(*) FROM sales"), 1);
    EXPECT_EQ(number("SELECT total FROM sales WHERE customer_id = 'c1'"), 20000);
    // 1 milk + 2 bread = 3 units across the sale's items.
    EXPECT_EQ(number("SELECT SUM(quantity) FROM sale_items"), 3);
    EXPECT_EQ(number("SELECT amount FROM payments WHERE method = 'cash'"), 10000);
    // Credit takes the rest: 20 000 − 10 000 = 10 000.
    EXPECT_EQ(number("SELECT amount FROM payments WHERE method = 'credit'"), 10000);
    EXPECT_EQ(number("SELECT COUNT(*) FROM sync_queue q JOIN sales s ON q.entity_id = s.id "
                     "WHERE q.entity_type = 'sale'"),
              1);
    // 5 000 owed before, plus 10 000 on credit.
    EXPECT_EQ(number("SELECT debt_balance FROM customers WHERE id = 'c1'"), 15000);
    // 80 in stock minus the 2 breads sold.
    EXPECT_EQ(number("SELECT stock FROM products WHERE id = 'bread'"), 78);
}

}  // namespace
}  // namespace savdix
