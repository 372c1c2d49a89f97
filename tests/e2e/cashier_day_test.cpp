// One working day at the till, from the first start to the sign-out, driven through the widgets
// as a cashier would, against the bundled back-office server. At the end the server's stored
// state and the till's database must agree, and nothing may be left in the outbox.
#include "till_fixture.h"

#include "core/auth/pin_providers.h"
#include "core/pos/cart_controller.h"
#include "core/pos/pos_providers.h"
#include "core/shift/shift_providers.h"
#include "core/shift/shift_repository.h"
#include "core/sync/sync_engine.h"
#include "core/sync/sync_providers.h"
#include "testkit/pdf_text.h"
#include "ui/auth/pin_lock_screen.h"
#include "ui/customers/customers_screen.h"
#include "ui/customers/debtor_list_model.h"
#include "ui/history/history_screen.h"
#include "ui/history/sale_list_model.h"
#include "ui/history/sale_detail_screen.h"
#include "ui/pos/cart/cart_line_tile.h"
#include "ui/pos/catalog_item_view.h"
#include "ui/pos/pos_screen.h"
#include "ui/pos/product_catalog_view.h"
#include "ui/shift/shift_report_view.h"

#include "shift_summary.h"

#include <QComboBox>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>

#include <cmath>
#include <optional>

namespace savdix {
namespace {

using testkit::RowTexts;

// A product of the downloaded catalog, as the scenario needs it.
struct Pick {
    // The product id as the till database stores it; cart, tile and SQL checks compare against
    // this text.
    std::string id;
    std::string code;  // the barcode, the scale PLU or the name searched for
    // Parsed from the selling_price text with std::stod; later steps derive cash amounts and the
    // refund total from it.
    double price = 0;
};

// The single test is a chain of steps, so the members below carry what one step learns into later
// ones; a step run alone or out of order finds them empty.
class CashierDayTest : public testkit::TillDayTest {
protected:
    PosScreen* pos() const { return find<PosScreen>(QStringLiteral("PosScreen")); }
    // Read from the container on each call, so it reflects the current cart controller.
    std::shared_ptr<CartController> cart() const { return container->read(cartProvider); }

    // Quantity of the first cart line for the product, or 0 when none, which lets waits poll for a
    // line to appear or change.
    double quantityOf(const std::string& productId) const {
        for (const CartLine& line : cart()->lines()) {
            if (line.product.id.toStdString() == productId) {
                return line.quantity;
            }
        }
        return 0;
    }

    // The query must yield columns named id, code and price. An empty result records a failure and
    // returns an empty Pick, so callers ASSERT on the id before using it.
    Pick pick(const std::string& sql) {
        const RowTexts row = testkit::row(db(), sql);
        EXPECT_FALSE(row.empty()) << "the demo catalog has no product for: " << sql;
        if (row.empty()) {
            return {};
        }
        return Pick{row.at("id"), row.at("code"), std::stod(row.at("price"))};
    }

    // The cashier's choice of terminal when the branch has two: the second one.
    void signIn(const char* loginCode) {
        // The login field must be on screen, and Return there must move focus to the password
        // field, which the check below requires before typing.
        auto* code = shown<QLineEdit>(QStringLiteral("loginCode"));
        ASSERT_NE(code, nullptr);
        retype(code, QString::fromLatin1(loginCode));
        QTest::keyClick(code, Qt::Key_Return);
        auto* secret = find<QLineEdit>(QStringLiteral("loginPassword"));
        ASSERT_EQ(QApplication::focusWidget(), secret);
        QTest::keyClicks(secret, QString::fromLatin1(password));
        QTest::keyClick(secret, Qt::Key_Return);
    }

    // A key to whatever holds the focus, as the keyboard sends it.
    static void press(Qt::Key key) { QTest::keyClick(static_cast<QWidget*>(nullptr), key); }

    // The tile of a product's cart line.
    CartLineTile* tileOf(const std::string& productId) const {
        // Only visible tiles count; the first whose line holds the product is returned, or null.
        for (CartLineTile* tile : root->findChildren<CartLineTile*>()) {
            if (tile->isVisible() && tile->line().product.id.toStdString() == productId) {
                return tile;
            }
        }
        return nullptr;
    }

    // A key of the open quantity keypad, by what it shows.
    QWidget* padKey(const QString& text) const {
        // Keys share one object name and are told apart by their keyText property.
        for (QWidget* key : root->findChildren<QWidget*>(QStringLiteral("qtyKey"))) {
            if (key->isVisible() && key->property("keyText").toString() == text) {
                return key;
            }
        }
        return nullptr;
    }

    // The product lines of the cart: product and quantity.
    std::vector<std::pair<QString, double>> cartContent() const {
        // Kept in cart order, so comparing two snapshots with == also checks that line order
        // survived.
        std::vector<std::pair<QString, double>> content;
        for (const CartLine& line : cart()->lines()) {
            content.emplace_back(line.product.id, line.quantity);
        }
        return content;
    }

    // Prints the receipt the sheet shows after a sale and closes the sheet; returns the PDF.
    QString printReceipt() {
        // The expected file is print-N.pdf, N one past the printed counter at the click. The wait
        // holds until the counter moved, the print button is enabled again and the file is
        // non-empty. The path is returned even when a wait failed, since these checks are not
        // fatal.
        EXPECT_TRUE(waitForModal(QStringLiteral("receiptSheet")));
        const int before = printed;
        clickNamed(QStringLiteral("receiptPrint"));
        const QString pdf = QDir(printedFolder).filePath(QStringLiteral("print-%1.pdf").arg(before + 1));
        EXPECT_TRUE(eventually([&] {
            auto* button = find(QStringLiteral("receiptPrint"));
            return printed > before && button && button->isEnabled() && QFile(pdf).size() > 0;
        })) << "the receipt was not printed";
        shot(QStringLiteral("receipt"));
        clickNamed(QStringLiteral("receiptClose"));
        EXPECT_TRUE(eventually([&] { return modal() == nullptr; }));
        return pdf;
    }

    // The sales recorded so far, oldest first.
    std::vector<std::string> saleIds() {
        std::vector<std::string> ids;
        // Refunds are left out and rowid order is insertion order, so the last element is the
        // newest sale.
        for (const RowTexts& row : testkit::rows(db(), "SELECT id FROM sales WHERE type = 'sale' ORDER BY rowid")) {
            ids.push_back(row.at("id"));
        }
        return ids;
    }

    // The outbox row of an entity, as texts.
    RowTexts outboxRow(const QString& entityId) {
        return testkit::row(db(), "SELECT status, attempts, next_attempt_at, last_error FROM sync_queue "
                                  "WHERE entity_id = '" + entityId.toStdString() + "'");
    }

    // Empty when no one is signed in, so it must be read before sign-out.
    QString terminalId() const {
        const auto& session = container->read(authProvider)->state().session;
        return session ? session->terminalId : QString();
    }

    Pick barcoded, weighed, searched;
    QString shiftId;
    // Must match the amount typed when the shift opens; both shift summaries at the end pass it as
    // the opening cash.
    double openingCash = 250000;
    // Set by the mixed payment step; the refund, repayment and final checks read these.
    std::string creditSaleId;
    std::string customerId;
    double creditPart = 0;
    // Whole thousands, set by the repayment step and compared with the server's customer_payments
    // text at the end.
    double repaid = 0;
    // Captured at sign-out, because after it the session and its terminal id are gone.
    QString shiftTerminal;
};

TEST_F(CashierDayTest, AWholeDayAtTheTillEndsWithServerAndTillAgreeing) {
    // Once the prompt closes, the value stored under companyInnKey must equal the seeded INN.
    step("first start asks for the company INN", [&] {
        startApp();
        ASSERT_TRUE(waitForModal(QStringLiteral("innPrompt")));
        shot(QStringLiteral("inn-prompt"));
        auto* inn = find<QLineEdit>(QStringLiteral("innField"));
        ASSERT_NE(inn, nullptr);
        QTest::keyClicks(inn, QString::fromStdString(seed.inn));
        QTest::keyClick(inn, Qt::Key_Return);
        ASSERT_TRUE(eventually([&] { return modal() == nullptr; }));
        EXPECT_EQ(env.store->values().value(QString::fromLatin1(ApiClient::companyInnKey)),
                  QString::fromStdString(seed.inn));
    });

    step("sign-in with the choice of a terminal", [&] {
        signIn("K003");
        ASSERT_TRUE(waitForModal(QStringLiteral("terminalDialog")));
        shot(QStringLiteral("terminal-choice"));
        clickNamed(QStringLiteral("terminalRow1"));
        // Allows up to sixty seconds for the home screen after the terminal is chosen.
        ASSERT_TRUE(eventually([&] { return root->screenKind() == ScreenKind::home; },
                               std::chrono::seconds(60)));
        const auto& session = container->read(authProvider)->state().session;
        ASSERT_TRUE(session.has_value());
        EXPECT_EQ(session->terminalName, QStringLiteral("Kassa 2"));
        EXPECT_EQ(session->loginCode, QStringLiteral("K003"));
        ASSERT_NE(shown(QStringLiteral("OpenShiftScreen")), nullptr) << "no shift is open yet";
        // The whole catalog is on the till.
        EXPECT_EQ(localScalar("SELECT COUNT(*) FROM products"),
                  serverScalar("SELECT COUNT(*) FROM products WHERE is_active = 1"));
    });

    step("open the shift", [&] {
        auto* field = shown<QLineEdit>(QStringLiteral("openingCashField"));
        // The cashier types once the screen has learnt that no shift is open.
        ASSERT_TRUE(eventually([&] {
            auto* button = find(QStringLiteral("openShiftButton"));
            return button && button->isEnabled() && !container->read(shiftProvider)->state().busy;
        }));
        // Typed as the same amount openingCash holds.
        retype(field, QStringLiteral("250000"));
        clickNamed(QStringLiteral("openShiftButton"));
        ASSERT_TRUE(eventually([&] { return container->read(shiftProvider)->state().hasOpen(); }));
        // Kept for the server queries and for both shift summaries at the end.
        shiftId = container->read(shiftProvider)->state().shift->id;
        // opening_cash is a real on the server, hence "250000.0", and the shift must carry the
        // session's terminal.
        EXPECT_EQ(serverScalar("SELECT status || ' ' || opening_cash || ' ' || terminal_id FROM shifts "
                               "WHERE id = ?",
                               shiftId.toStdString()),
                  "open 250000.0 " + terminalId().toStdString());
        ASSERT_NE(shown(QStringLiteral("PosScreen")), nullptr);
        // The POS screen must have its products and a focused search field before anything is
        // scanned.
        ASSERT_TRUE(eventually([&] { return !pos()->products().empty() && pos()->searchField()->hasFocus(); }));
    });

    step("scan an EAN-13 barcode", [&] {
        // A piece product with a 13-character barcode, no discount and stock of at least 20, so
        // its later one-unit refund totals exactly its price; ORDER BY id makes the choice
        // repeatable.
        barcoded = pick("SELECT id, barcode AS code, selling_price AS price FROM products WHERE is_weighted = 0 "
                        "AND track_stock = 1 AND stock >= 20 AND length(barcode) = 13 AND selling_price > 0 AND discount_percent = 0 "
                        "AND is_active = 1 ORDER BY id LIMIT 1");
        ASSERT_FALSE(barcoded.id.empty());
        // Passed true, unlike the scale label below, which is sent with no Enter.
        scan(QString::fromStdString(barcoded.code), true);
        ASSERT_TRUE(eventually([&] { return quantityOf(barcoded.id) == 1; }));
        EXPECT_TRUE(pos()->searchField()->text().isEmpty()) << "the field is ready for the next scan";
    });

    step("scan a scale label", [&] {
        // A weighed product whose four-character sku serves as the label's PLU; tracked stock of
        // at least 2 covers the 1.25 kg sold.
        weighed = pick("SELECT id, sku AS code, selling_price AS price FROM products WHERE is_weighted = 1 "
                       "AND length(sku) = 4 AND selling_price > 0 AND is_active = 1 "
                       "AND (track_stock = 0 OR stock >= 2) ORDER BY sku LIMIT 1");
        ASSERT_FALSE(weighed.id.empty());
        // Prefix 21, the PLU, 1 250 grams and a last digit the till does not check; no Enter.
        scan(QStringLiteral("21") + QString::fromStdString(weighed.code) + QStringLiteral("012505"), false);
        // Compared within 1e-9, since the weight becomes a double.
        ASSERT_TRUE(eventually([&] { return std::abs(quantityOf(weighed.id) - 1.25) < 1e-9; }));
        // The weighed product becomes a second line, not merged into the first.
        EXPECT_EQ(cart()->lines().size(), 2u);
    });

    step("search by name and tap the product", [&] {
        // Not the barcoded product, and with a name no other product shares, so the full name
        // finds it alone and a tap adds a third, separate line.
        searched = pick("SELECT id, name AS code, selling_price AS price FROM products p WHERE is_weighted = 0 "
                        "AND track_stock = 1 AND stock >= 10 AND selling_price > 0 AND is_active = 1 "
                        "AND id != '" + barcoded.id + "' AND length(name) > 8 "
                        "AND (SELECT COUNT(*) FROM products q WHERE q.name = p.name) = 1 ORDER BY name LIMIT 1");
        ASSERT_FALSE(searched.id.empty());
        QLineEdit* field = pos()->searchField();
        // Typed with a 20 ms delay per key.
        QTest::keyClicks(field, QString::fromStdString(searched.code), Qt::NoModifier, 20);
        int row = -1;
        // Records the product's position in the filtered list and waits until it is there and the
        // list holds under 20 entries, that is, once the filter has been applied.
        ASSERT_TRUE(eventually([&] {
            const auto& list = pos()->products();
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i].id.toStdString() == searched.id) {
                    row = static_cast<int>(i);
                }
            }
            return row >= 0 && list.size() < 20;
        })) << "the search did not find " << searched.code;
        shot(QStringLiteral("search"));
        CatalogItemView* view = find<ProductCatalogView>(QStringLiteral("productCatalogView"))->currentView();
        ASSERT_NE(view, nullptr);
        // Lays the items out now, so entryRect gives the rectangle the view will draw.
        view->doItemsLayout();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->entryRect(row).center());
        ASSERT_TRUE(eventually([&] { return quantityOf(searched.id) == 1; }));
        EXPECT_EQ(cart()->lines().size(), 3u);
    });

    step("a quantity typed on the keypad", [&] {
        CartLineTile* tile = nullptr;
        // Polls until the barcoded product's tile exists, keeping it for the click.
        ASSERT_TRUE(eventually([&] { return (tile = tileOf(barcoded.id)) != nullptr; }));
        // A tap on the line's name, away from its stepper.
        QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(20, tile->height() / 2));
        ASSERT_TRUE(waitForModal(QStringLiteral("qtyPad")));
        // Key 3 and Enter set the quantity to 3 rather than adding 3 to the scanned 1, as the wait
        // below checks.
        click(padKey(QStringLiteral("3")));
        shot(QStringLiteral("keypad"));
        clickNamed(QStringLiteral("qtyPadEnter"));
        ASSERT_TRUE(eventually([&] { return quantityOf(barcoded.id) == 3 && modal() == nullptr; }));
        // F7 in the next step goes to the focused widget, so focus must be back on the search
        // field first.
        ASSERT_TRUE(eventually([&] { return pos()->searchField()->hasFocus(); }));
    });

    step("the cart is held and resumed", [&] {
        // Products and quantities in order, compared after the resume.
        const auto before = cartContent();
        press(Qt::Key_F7);
        ASSERT_TRUE(waitForModal(QStringLiteral("parkLabelDialog")));
        QTest::keyClicks(shown(QStringLiteral("parkLabelField")), QStringLiteral("Aziza opa"));
        clickNamed(QStringLiteral("parkLabelSave"));
        // Holding empties the cart and closes the dialog.
        ASSERT_TRUE(eventually([&] { return cart()->lines().empty() && modal() == nullptr; }));
        shot(QStringLiteral("held"));
        ASSERT_TRUE(eventually([&] { return pos()->searchField()->hasFocus(); }));
        // F8 opens the held carts; the card's label must show the text saved with it.
        press(Qt::Key_F8);
        ASSERT_TRUE(waitForModal(QStringLiteral("parkSheet")));
        QWidget* resume = shown(QStringLiteral("parkResume"));
        ASSERT_NE(resume, nullptr);
        auto* label = find<QLabel>(QStringLiteral("parkCardLabel"));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), QStringLiteral("Aziza opa"));
        click(resume);
        // Resuming must restore the same lines in the same order and close the sheet.
        ASSERT_TRUE(eventually([&] { return cartContent() == before && modal() == nullptr; }));
    });

    step("mixed payment with a credit part for a new customer", [&] {
        const double total = cart()->total();
        // Half the total rounded down to whole thousands goes in cash, the rest on credit: 87 650
        // gives 43 000 in cash and 44 650 on credit.
        const double inCash = std::floor(total / 2000) * 1000;
        ASSERT_TRUE(eventually([&] { return pos()->searchField()->hasFocus(); }));
        press(Qt::Key_F9);
        ASSERT_TRUE(waitForModal(QStringLiteral("paymentSheet")));
        clickNamed(QStringLiteral("method_mixed"));
        retype(shown(QStringLiteral("mixedAmount0")), QString::number(inCash, 'f', 0));
        // The second row, the rest, goes on credit: chosen in its drop-down with the keyboard.
        auto* rest = shown<QComboBox>(QStringLiteral("mixedMethod1"));
        ASSERT_NE(rest, nullptr);
        const int credit = rest->findData(QStringLiteral("credit"));
        ASSERT_GE(credit, 0);
        rest->setFocus(Qt::TabFocusReason);
        // Each arrow key moves one entry toward credit's index until the box shows it.
        while (rest->currentIndex() != credit) {
            QTest::keyClick(rest, rest->currentIndex() < credit ? Qt::Key_Down : Qt::Key_Up);
        }
        // A credit part needs its customer: a new one, made from the picker.
        clickNamed(QStringLiteral("customerTile"));
        ASSERT_TRUE(waitForModal(QStringLiteral("customerPicker")));
        clickNamed(QStringLiteral("customerPickerNew"));
        ASSERT_TRUE(waitForModal(QStringLiteral("addCustomerDialog")));
        QTest::keyClicks(shown(QStringLiteral("newCustomerName")), QStringLiteral("Aziza Toshmatova"));
        QTest::keyClicks(find(QStringLiteral("newCustomerPhone")), QStringLiteral("+998901112233"));
        shot(QStringLiteral("new-customer"));
        clickNamed(QStringLiteral("newCustomerSave"));
        // After saving, the payment sheet must be the modal again.
        ASSERT_TRUE(waitForModal(QStringLiteral("paymentSheet")));
        // The customer tile must name the new customer and the add dialog be hidden before
        // confirming.
        ASSERT_TRUE(eventually([&] {
            auto* name = find<QLabel>(QStringLiteral("customerTileName"));
            auto* dialog = find(QStringLiteral("addCustomerContent"));
            return name && name->text() == QStringLiteral("Aziza Toshmatova") && !(dialog && dialog->isVisible());
        }));
        shot(QStringLiteral("payment"));
        clickNamed(QStringLiteral("paymentConfirm"));
        // The sale is recorded and its receipt shown.
        ASSERT_TRUE(waitForModal(QStringLiteral("receiptSheet")));
        EXPECT_TRUE(cart()->lines().empty());
        const std::vector<std::string> sales = saleIds();
        // Exactly one sale so far: holding and resuming recorded none.
        ASSERT_EQ(sales.size(), 1u);
        creditSaleId = sales.front();
        const std::string sale = "'" + creditSaleId + "'";
        EXPECT_NEAR(std::stod(localScalar("SELECT total FROM sales WHERE id = " + sale)), total, 1e-6);
        const auto payments =
            testkit::rows(db(), "SELECT method, amount FROM payments WHERE sale_id = " + sale + " ORDER BY method");
        ASSERT_EQ(payments.size(), 2u);
        EXPECT_EQ(payments[0].at("method"), "cash");
        EXPECT_DOUBLE_EQ(std::stod(payments[0].at("amount")), inCash);
        EXPECT_EQ(payments[1].at("method"), "credit");
        EXPECT_DOUBLE_EQ(std::stod(payments[1].at("amount")), total - inCash);
        // The sale must be linked to the customer made from the picker.
        customerId = localScalar("SELECT customer_id FROM sales WHERE id = " + sale);
        EXPECT_EQ(localScalar("SELECT name || ' ' || phone FROM customers WHERE id = '" + customerId + "'"),
                  "Aziza Toshmatova +998901112233");
        // The credit part becomes the new customer's whole debt.
        creditPart = total - inCash;
        EXPECT_DOUBLE_EQ(std::stod(localScalar("SELECT debt_balance FROM customers WHERE id = '" + customerId + "'")),
                         creditPart);
    });

    step("the receipt is printed to PDF", [&] {
        const QString pdf = printReceipt();
        // Without pdftotext the PDF is not read back, and the step records that instead of
        // failing.
        if (!testkit::havePdfToText()) {
            RecordProperty("receipt_pdf", "not read back: pdftotext is not installed");
            return;
        }
        // What was printed is the text the till keeps of it, line by line.
        QStringList kept;
        // The till keeps a text copy of each receipt as chek-*.txt in its temp folder; exactly one
        // receipt has been printed so far.
        QDirIterator texts(QDir(env.environment().tempDir).filePath(QStringLiteral("savdix_receipts")),
                           {QStringLiteral("chek-*.txt")});
        while (texts.hasNext()) {
            QFile file(texts.next());
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            kept << QString::fromUtf8(file.readAll());
        }
        ASSERT_EQ(kept.size(), 1);
        // Both sides go through comparableLines before the PDF pages are compared with the kept
        // text.
        EXPECT_EQ(testkit::comparableLines(testkit::pdfPages(pdf)), testkit::comparableLines(kept));
    });

    step("part of the sale comes back", [&] {
        clickNamed(QStringLiteral("navSales"));
        auto* history = shown<HistoryScreen>(QStringLiteral("HistoryScreen"));
        ASSERT_NE(history, nullptr);
        // History lists only the one sale so far.
        ASSERT_TRUE(eventually([&] { return history->model()->rowCount() == 1; }));
        auto* list = find<QListView>(QStringLiteral("historyList"));
        ASSERT_NE(list, nullptr);
        shot(QStringLiteral("history"));
        // A click in the centre of the first row opens the sale detail.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(0, 0)).center());
        ASSERT_TRUE(waitForModal(QStringLiteral("saleDetail")));
        SaleDetailScreen* detail = nullptr;
        // The detail screen must finish loading before its line labels are read.
        ASSERT_TRUE(eventually([&] {
            detail = find<SaleDetailScreen>(QStringLiteral("SaleDetailScreen"));
            return detail && !detail->isLoading();
        }));
        // One of the three scanned and keyed in goes back.
        const QString name = QString::fromStdString(localScalar("SELECT name FROM products WHERE id = '" + barcoded.id + "'"));
        int line = -1;
        // Of the sale's three lines, the one whose name label matches the barcoded product is the
        // one to reduce.
        for (int i = 0; i < 3; ++i) {
            auto* label = find<QLabel>(QStringLiteral("lineName%1").arg(i));
            if (label && label->text() == name) {
                line = i;
            }
        }
        ASSERT_GE(line, 0) << "no line of " << name.toStdString();
        // One press of minus marks one unit of the three to come back.
        clickNamed(QStringLiteral("lineMinus%1").arg(line));
        shot(QStringLiteral("refund"));
        clickNamed(QStringLiteral("refundButton"));
        ASSERT_TRUE(waitForModal(QStringLiteral("confirmRefund")));
        clickNamed(QStringLiteral("confirmRefundAccept"));
        ASSERT_TRUE(eventually([&] { return modal() == nullptr; }));
        const RowTexts refund =
            testkit::row(db(), "SELECT id, total FROM sales WHERE refund_of = '" + creditSaleId + "'");
        ASSERT_FALSE(refund.empty()) << "no refund recorded";
        // One unit of a product without discount, so the refund total equals its selling price.
        EXPECT_DOUBLE_EQ(std::stod(refund.at("total")), barcoded.price);
        // Quantities read back as real text, hence "1.0".
        EXPECT_EQ(localScalar("SELECT quantity FROM sale_items WHERE sale_id = '" + refund.at("id") + "'"), "1.0");
        // History then lists the sale and its refund.
        ASSERT_TRUE(eventually([&] { return history->model()->rowCount() == 2; }));
        clickNamed(QStringLiteral("navCash"));
    });

    step("the new customer repays part of the debt", [&] {
        clickNamed(QStringLiteral("navCustomers"));
        auto* customers = shown<CustomersScreen>(QStringLiteral("CustomersScreen"));
        ASSERT_NE(customers, nullptr);
        int row = -1;
        // Polls the customer list until the new customer appears, keeping its row.
        ASSERT_TRUE(eventually([&] {
            const auto& list = customers->model()->customers();
            for (std::size_t i = 0; i < list.size(); ++i) {
                if (list[i].id.toStdString() == customerId) {
                    row = static_cast<int>(i);
                }
            }
            return row >= 0;
        })) << "the new customer is not among the debtors";
        auto* list = find<QListView>(QStringLiteral("customerList"));
        ASSERT_NE(list, nullptr);
        // Scrolled into view first, so visualRect points at a visible row to click.
        list->scrollTo(list->model()->index(row, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(row, 0)).center());
        ASSERT_TRUE(waitForModal(QStringLiteral("repaySheet")));
        // Half the credit part rounded down to thousands: 44 650 gives 22 000.
        repaid = std::floor(creditPart / 2000) * 1000;
        retype(shown(QStringLiteral("repayAmount")), QString::number(repaid, 'f', 0));
        shot(QStringLiteral("repay"));
        clickNamed(QStringLiteral("repayAccept"));
        ASSERT_TRUE(eventually([&] { return modal() == nullptr; }));
        // Waits until the local balance has dropped by the repaid amount, within 1e-6.
        ASSERT_TRUE(eventually([&] {
            return std::abs(std::stod(localScalar("SELECT debt_balance FROM customers WHERE id = '" + customerId + "'")) -
                            (creditPart - repaid)) < 1e-6;
        }));
        // The repayment is queued as exactly one outbox entry of type customer_payment.
        EXPECT_EQ(localScalar("SELECT COUNT(*) FROM sync_queue WHERE entity_type = 'customer_payment'"), "1");
        clickNamed(QStringLiteral("navCash"));
        ASSERT_NE(shown(QStringLiteral("PosScreen")), nullptr);
    });

    step("the X report shows the shift so far", [&] {
        menuEntry("menu_xreport");
        ASSERT_TRUE(waitForModal(QStringLiteral("xReportSheet")));
        auto* report = shown<ShiftReportView>(QStringLiteral("ShiftReportView"));
        ASSERT_NE(report, nullptr);
        // Report rows are found by their label text; the two checked here must read 1, for the one
        // sale and the one refund recorded so far.
        ASSERT_NE(report->valueOf(QStringLiteral("Cheklar soni")), nullptr);
        EXPECT_EQ(report->valueOf(QStringLiteral("Cheklar soni"))->text(), QStringLiteral("1"));
        ASSERT_NE(report->valueOf(QStringLiteral("Qaytarishlar")), nullptr);
        EXPECT_EQ(report->valueOf(QStringLiteral("Qaytarishlar"))->text(), QStringLiteral("1"));
        shot(QStringLiteral("x-report"));
        clickNamed(QStringLiteral("closeReportButton"));
        ASSERT_TRUE(eventually([&] { return modal() == nullptr; }));
    });

    // Fatal assertions inside the lambda only leave the lambda, so callers wrap it in
    // ASSERT_NO_FATAL_FAILURE to stop the step.
    const auto unlock = [&] {
        ASSERT_TRUE(eventually([&] { return root->screenKind() == ScreenKind::pinLock; }));
        auto* lock = qobject_cast<PinLockScreen*>(root->screen());
        ASSERT_NE(lock, nullptr);
        // Each PIN digit is sent as the key code Key_0 plus its value.
        for (const char digit : std::string(pin)) {
            QTest::keyClick(lock, static_cast<Qt::Key>(Qt::Key_0 + (digit - '0')));
        }
        QTest::keyClick(lock, Qt::Key_Return);
        // On failure the lock screen's message is printed when it is still showing.
        ASSERT_TRUE(eventually([&] { return root->screenKind() == ScreenKind::home; }))
            << (root->screenKind() == ScreenKind::pinLock ? lock->message().toStdString() : std::string());
        // Unlocking must return to the POS screen, not the open-shift screen, because the shift
        // stays open.
        ASSERT_NE(shown(QStringLiteral("PosScreen")), nullptr) << "the shift is still open";
    };

    step("lock and unlock while the server answers", [&] {
        menuEntry("menu_lock");
        ASSERT_NO_FATAL_FAILURE(unlock());
    });

    step("lock and unlock with the server stopped", [&] {
        // The server is stopped only once the lock screen is up, so the unlock itself must work
        // without it.
        menuEntry("menu_lock");
        ASSERT_TRUE(eventually([&] { return root->screenKind() == ScreenKind::pinLock; }));
        stopServer();
        shot(QStringLiteral("pin-lock"));
        ASSERT_NO_FATAL_FAILURE(unlock());
    });

    // Declared outside the steps so the next step can find the offline sale's outbox row.
    QString offlineSaleId;
    step("with the server stopped a sale is still recorded", [&] {
        ASSERT_TRUE(eventually([&] { return pos() && pos()->searchField()->hasFocus(); }));
        scan(QString::fromStdString(barcoded.code), true);
        ASSERT_TRUE(eventually([&] { return quantityOf(barcoded.id) == 1; }));
        press(Qt::Key_F9);
        ASSERT_TRUE(waitForModal(QStringLiteral("paymentSheet")));
        // Digits go straight into the money handed over; Enter confirms.
        const QString given = QString::number(std::ceil(barcoded.price / 1000) * 1000 + 1000, 'f', 0);
        for (const QChar c : given) {
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        ASSERT_TRUE(waitForModal(QStringLiteral("receiptSheet")));
        clickNamed(QStringLiteral("receiptClose"));
        ASSERT_TRUE(eventually([&] { return modal() == nullptr; }));
        const std::vector<std::string> sales = saleIds();
        // The offline sale is the second and newest sale.
        ASSERT_EQ(sales.size(), 2u);
        offlineSaleId = QString::fromStdString(sales.back());
        // The push after the sale failed and was put off.
        ASSERT_TRUE(eventually([&] { return outboxRow(offlineSaleId)["attempts"] == "1"; }));
        const RowTexts row = outboxRow(offlineSaleId);
        // Still pending with a retry time set; the text "<null>" stands for a NULL column.
        EXPECT_EQ(row.at("status"), "pending");
        EXPECT_NE(row.at("next_attempt_at"), "<null>");
        // The sale stays local until a push succeeds.
        EXPECT_EQ(localScalar("SELECT sync_status FROM sales WHERE id = '" + offlineSaleId.toStdString() + "'"),
                  "local");
        shot(QStringLiteral("offline-sale"));
    });

    step("the server comes back and gets the sale within one retry period", [&] {
        ASSERT_FALSE(offlineSaleId.isEmpty());
        // Restarted before the clock moves, so the retry that falls due meets a running server.
        startServer();
        const RowTexts before = outboxRow(offlineSaleId);
        ASSERT_EQ(before.at("status"), "pending");
        // Time moves to the moment the failed push asked to be tried again, and no further.
        QDateTime due = QDateTime::fromString(QString::fromStdString(before.at("next_attempt_at")), Qt::ISODateWithMs);
        ASSERT_TRUE(due.isValid()) << before.at("next_attempt_at");
        clock()->set(due);
        ASSERT_TRUE(eventually([&] { return outboxRow(offlineSaleId)["status"] == "acked"; }))
            << "not pushed once it was due: " << outboxRow(offlineSaleId)["last_error"];
        // The check expects attempts to stay at 1: the failed try counts, the delivery does not.
        EXPECT_EQ(outboxRow(offlineSaleId).at("attempts"), "1") << "one failed try, then delivered";
        // The server holds exactly one copy of the sale.
        EXPECT_EQ(serverScalar("SELECT COUNT(*) FROM sales WHERE id = ?", offlineSaleId.toStdString()), "1");
    });

    step("close the shift with the Z report", [&] {
        menuEntry("menu_close_shift");
        ASSERT_TRUE(waitForModal(QStringLiteral("closeShiftSheet")));
        auto* report = shown<ShiftReportView>(QStringLiteral("ShiftReportView"));
        ASSERT_NE(report, nullptr);
        // Expected cash from the till's own summary of the shift, with the same opening cash.
        const ShiftSummary local = testkit::await(
            container->read(shiftRepoProvider)->localSummary(shiftId, openingCash));
        auto* counted = shown<QLineEdit>(QStringLiteral("countedCashField"));
        ASSERT_NE(counted, nullptr);
        // Counting exactly the expected cash makes the Farq row read "+0 soʻm".
        QTest::keyClicks(counted, QString::number(local.expectedCash, 'f', 0));
        clickNamed(QStringLiteral("closeShiftButton"));
        ASSERT_TRUE(eventually([&] { return !container->read(shiftProvider)->state().hasOpen(); }));
        // The Farq row appears only after the close, so the check waits for it.
        ASSERT_TRUE(eventually([&] { return report->valueOf(QStringLiteral("Farq")) != nullptr; }));
        EXPECT_EQ(report->valueOf(QStringLiteral("Farq"))->text(), QStringLiteral("+0 soʻm"));
        shot(QStringLiteral("z-report"));
        clickNamed(QStringLiteral("closeReportButton"));
        ASSERT_TRUE(eventually([&] { return modal() == nullptr; }));
        // counted_cash is a real on the server, so the rounded expected cash is compared with ".0"
        // appended.
        EXPECT_EQ(serverScalar("SELECT status || ' ' || counted_cash FROM shifts WHERE id = ?", shiftId.toStdString()),
                  "closed " + std::to_string(static_cast<long long>(std::round(local.expectedCash))) + ".0");
        // With the shift closed the open-shift screen comes back.
        EXPECT_NE(shown(QStringLiteral("OpenShiftScreen")), nullptr);
    });

    step("sign out", [&] {
        // Read before logout clears the session.
        const QString terminal = terminalId();
        menuEntry("menu_logout");
        ASSERT_TRUE(eventually([&] { return root->screenKind() == ScreenKind::login; }));
        // Logout removes the access token but keeps the last login code.
        EXPECT_FALSE(env.store->values().contains(QString::fromLatin1(ApiClient::accessTokenKey)));
        EXPECT_EQ(env.store->values().value(QStringLiteral("last_login_code")), QStringLiteral("K003"));
        shiftTerminal = terminal;
    });

    step("the server and the till agree", [&] {
        // Nothing may remain unacknowledged in the outbox, and every sale must be synced.
        EXPECT_EQ(localScalar("SELECT COUNT(*) FROM sync_queue WHERE status != 'acked'"), "0");
        EXPECT_EQ(localScalar("SELECT COUNT(*) FROM sales WHERE sync_status != 'synced'"), "0");
        std::vector<std::string> differences;
        const std::string terminal = shiftTerminal.toStdString();
        // Each comparison appends its mismatches to differences; server rows are limited to this
        // terminal, the till's are taken whole.
        testkit::compareTables("event", testkit::tillTable(db(), "SELECT event_uid, entity_type, entity_id FROM sync_queue"),
                               serverTable("SELECT event_uid, entity_type, entity_id FROM sync_events WHERE terminal_id = ?",
                                           terminal),
                               differences);
        const std::string sales =
            "SELECT id, type, refund_of, customer_id, shift_id, subtotal, discount_total, vat_total, total FROM sales";
        testkit::compareTables("sale", testkit::tillTable(db(), sales),
                               serverTable(sales + " WHERE terminal_id = ?", terminal), differences);
        const std::string items =
            "SELECT id, sale_id, product_id, quantity, unit_price, discount, vat_amount, line_total FROM sale_items";
        testkit::compareTables("sale line", testkit::tillTable(db(), items),
                               serverTable(items + " WHERE sale_id IN (SELECT id FROM sales WHERE terminal_id = ?)",
                                           terminal),
                               differences);
        const std::string payments = "SELECT id, sale_id, method, amount, provider FROM payments";
        testkit::compareTables("payment", testkit::tillTable(db(), payments),
                               serverTable(payments + " WHERE sale_id IN (SELECT id FROM sales WHERE terminal_id = ?)",
                                           terminal),
                               differences);
        const std::string customers = "SELECT id, name, phone, debt_balance FROM customers";
        // Customers are compared unfiltered on both sides, so the server may hold no customer the
        // till lacks.
        testkit::compareTables("customer", testkit::tillTable(db(), customers), serverTable(customers), differences);
        // The server keeps exactly one repayment for the customer, as the amount with ".0" and the
        // method.
        EXPECT_EQ(serverScalar("SELECT group_concat(amount || ' ' || method) FROM customer_payments WHERE customer_id = ?",
                               customerId),
                  std::to_string(static_cast<long long>(repaid)) + ".0 cash");
        // Every product the till sold from: the stock each side holds now.
        const std::string sold = "SELECT DISTINCT product_id FROM sale_items";
        testkit::Table tillStock = testkit::tillTable(
            db(), "SELECT id, stock FROM products WHERE id IN (" + sold + ")");
        testkit::Table serverStock = serverTable(
            "SELECT id, stock FROM products WHERE id IN (SELECT product_id FROM sale_items WHERE sale_id IN "
            "(SELECT id FROM sales WHERE terminal_id = ?))",
            terminal);
        // Three products were sold: the barcoded, the weighed and the searched one.
        EXPECT_EQ(tillStock.size(), 3u);
        testkit::compareTables("stock of product", tillStock, serverStock, differences);
        // Every difference is printed, one per line, in the failure message.
        EXPECT_TRUE(differences.empty()) << [&] {
            std::string text;
            for (const auto& d : differences) {
                text += d + "\n";
            }
            return text;
        }();

        // The shift's totals as the server computes them from what it stored, and as the till
        // computes them from its own rows.
        const ShiftSummary local =
            testkit::await(container->read(shiftRepoProvider)->localSummary(shiftId, openingCash));
        // The server's summary is computed from its own database with the same opening cash.
        const auto remoteJson = server->database().use([&](SQLite::Database& connection) {
            return backoffice::shiftSummary(connection, shiftId.toStdString(), openingCash);
        });
        // The JSON is dumped and parsed as ordered_json, so the same fromApi parser used for API
        // answers reads it.
        const ShiftSummary remote = ShiftSummary::fromApi(nlohmann::ordered_json::parse(remoteJson.dump()));
        // Two sales, the credit sale and the offline one, and one refund.
        EXPECT_EQ(local.salesCount, 2);
        EXPECT_EQ(local.refundCount, 1);
        EXPECT_EQ(local.salesCount, remote.salesCount);
        // Sums must agree within 0.005, half of the smallest hundredth.
        EXPECT_NEAR(local.totalSales, remote.totalSales, 0.005);
        EXPECT_EQ(local.refundCount, remote.refundCount);
        EXPECT_NEAR(local.refundTotal, remote.refundTotal, 0.005);
        EXPECT_NEAR(local.cashSales, remote.cashSales, 0.005);
        EXPECT_NEAR(local.expectedCash, remote.expectedCash, 0.005);
        // Payment breakdowns are compared entry by entry, so both sides must list methods in the
        // same order.
        ASSERT_EQ(local.byPayment.size(), remote.byPayment.size());
        for (std::size_t i = 0; i < local.byPayment.size(); ++i) {
            EXPECT_EQ(local.byPayment[i].first, remote.byPayment[i].first);
            EXPECT_NEAR(local.byPayment[i].second, remote.byPayment[i].second, 0.005);
        }
    });
}

}  // namespace
}  // namespace savdix
