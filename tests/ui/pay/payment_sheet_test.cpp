// The payment sheet as the cashier uses it: every way of paying recorded through the real
// checkout, the refusals, a failed commit, and a confirmation given twice.
#include "pay_fixture.h"

#include "core/i18n/app_strings.h"
#include "testkit/ui/snacks.h"
#include "ui/kit/brand_button.h"
#include "ui/pay/customer_tile.h"
#include "ui/pay/payment_sheet.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>

#include <functional>

namespace savdix {
namespace {

using testkit::PayTest;
using testkit::shownSnack;
using testkit::waitUntil;

// Expected texts hold no-break spaces and the letter ʻ, so they are read as UTF-8.
QString nb(const char* text) { return QString::fromUtf8(text); }

// One payment entry that a case expects in the recorded sale, in order. tendered and provider stay
// empty where the method has none.
struct Entry {
    const char* method;
    double amount;
    std::optional<double> tendered;
    std::optional<QString> provider;
};

// Tests drive one sheet at a time through open, and parts are found by object name in the top
// modal's content.
class PaymentSheetTest : public PayTest {
public:  // the cases' lambdas drive the sheet through these
    // A cart worth `amount` and the sheet open for it.
    void open(double amount) {
        // Each open rings up a product id not used before in this test, priced at the amount, so
        // the cart total equals what the sheet is opened for.
        ringUp(QStringLiteral("p%1").arg(++carts_), amount);
        // running is replaced at each open, so recorded and expectKeptOpenWith look at the latest
        // sheet.
        running = testkit::start(openPaymentSheet(window.get(), *container, amount));
        settle();
        ASSERT_NE(modal(), nullptr);
        ASSERT_EQ(modal()->options().name, QStringLiteral("paymentSheet"));
    }
    QWidget* sheet() const { return modal()->content(); }
    template <typename W = QWidget>
    W* part(const QString& name) const {
        return sheet()->findChild<W*>(name);
    }
    // Two settle rounds after each click let the sheet rebuild its rows and labels before the next
    // check.
    void click(const QString& name) {
        QWidget* w = part(name);
        ASSERT_NE(w, nullptr) << name.toStdString();
        QTest::mouseClick(w, Qt::LeftButton);
        settle(2);
    }
    void pick(const char* method) { click(QStringLiteral("method_") + QString::fromLatin1(method)); }
    QLineEdit* tendered() const { return part<QLineEdit>(QStringLiteral("tenderedField")); }
    // Focus is set first so the keys reach this field and not the one that held focus before.
    void type(QLineEdit* field, const QString& text) {
        ASSERT_NE(field, nullptr);
        field->setFocus();
        QTest::keyClicks(field, text);
    }
    void typeRow(int row, const char* text) {
        type(part<QLineEdit>(QStringLiteral("mixedAmount%1").arg(row)), QString::fromLatin1(text));
    }
    // The item is found by its method key, not its position, so the order of the drop-down does
    // not matter here.
    void setRowMethod(int row, const char* method) {
        auto* combo = part<QComboBox>(QStringLiteral("mixedMethod%1").arg(row));
        ASSERT_NE(combo, nullptr);
        const int item = combo->findData(QString::fromLatin1(method));
        combo->setCurrentIndex(item);
        Q_EMIT combo->activated(item);  // what choosing it in the drop-down sends
        settle(2);
    }
    QString rowMethod(int row) const {
        return part<QComboBox>(QStringLiteral("mixedMethod%1").arg(row))->currentData().toString();
    }
    // isVisibleTo the sheet judges the part within the sheet alone; a missing part counts as not
    // shown.
    bool shown(const QString& name) const {
        QWidget* w = part(name);
        return w && w->isVisibleTo(sheet());
    }
    QString confirmText() const { return part<BrandButton>(QStringLiteral("paymentConfirm"))->text(); }
    void confirm() { click(QStringLiteral("paymentConfirm")); }
    // The sale the sheet completed with.
    Sale recorded() {
        EXPECT_TRUE(waitUntil([&] { return running->done; }));
        EXPECT_TRUE(running->done && running->result.has_value());
        return running->done && running->result ? *running->result : Sale{};
    }
    // A refusal or failure: a red snack, the sheet still open, nothing recorded.
    void expectKeptOpenWith(const QString& message) {
        ASSERT_TRUE(waitUntil([&] { return shownSnack(window.get()) != nullptr; }));
        EXPECT_EQ(shownSnack(window.get())->message(), message);
        EXPECT_EQ(shownSnack(window.get())->color(), AppColors::current().danger);
        settle();
        EXPECT_FALSE(running->done);
        EXPECT_NE(modal(), nullptr);
        EXPECT_EQ(salesCount(), 0);
    }
    // Every customer added this way is in branch b1 and has the same phone.
    void addCustomer(const char* id, const char* name, double debt) {
        exec(std::string("INSERT INTO customers (id, name, phone, branch_id, debt_balance) VALUES ('") + id + "', '" +
             name + "', '+998901234567', 'b1', " + std::to_string(debt) + ")");
    }
    // Mirrors an addCustomer row, so a queued picker answer names a customer that exists in the
    // database.
    static Customer customer(const char* id, const char* name, double debt) {
        Customer c;
        c.id = QString::fromLatin1(id);
        c.name = QString::fromUtf8(name);
        c.debtBalance = debt;
        c.branchId = QStringLiteral("b1");
        return c;
    }

    std::shared_ptr<testkit::Running<std::optional<Sale>>> running;
    // Counts the opens so that each cart gets its own product id.
    int carts_ = 0;
};

// Each case opens a sheet for its amount, drives it, confirms, and compares the recorded entries
// with the expected ones field by field, in order.
TEST_F(PaymentSheetTest, EveryWayOfPayingRecordsItsEntries) {
    struct Case {
        const char* name;
        double amount;
        std::function<void(PaymentSheetTest&)> act;
        std::vector<Entry> entries;
    };
    const Case cases[] = {
        {"cash, 50 000 typed for 42 300", 42300,
         [](PaymentSheetTest& t) {
             t.type(t.tendered(), QStringLiteral("50000"));
             // Typed money is grouped with no-break spaces.
             EXPECT_EQ(t.tendered()->text(), nb("50\u00A0000"));
             // Change is 50 000 − 42 300 = 7 700, and the change box is flagged as owing it.
             EXPECT_EQ(t.part<QLabel>(QStringLiteral("changeValue"))->text(), nb("7\u00A0700 soʻm"));
             EXPECT_TRUE(t.part(QStringLiteral("changeBox"))->property("owesChange").toBool());
         },
         {{"cash", 42300, 50000, {}}}},
        {"cash, nothing typed", 42300,
         [](PaymentSheetTest& t) {
             // With nothing typed, the cash entry takes the exact amount as tendered, so no change
             // is owed.
             EXPECT_EQ(t.part<QLabel>(QStringLiteral("changeValue"))->text(), nb("0 soʻm"));
             EXPECT_FALSE(t.part(QStringLiteral("changeBox"))->property("owesChange").toBool());
         },
         {{"cash", 42300, 42300, {}}}},
        {"cash, a quick amount", 42300,
         [](PaymentSheetTest& t) {
             // 42 300, 43 000, 45 000, 50 000
             EXPECT_EQ(t.part<QPushButton>(QStringLiteral("quickAmount3"))->text(), nb("50\u00A0000"));
             // Only four quick amounts are offered for 42 300.
             EXPECT_EQ(t.part(QStringLiteral("quickAmount4")), nullptr);
             // quickAmount2 is 45 000, and clicking it fills the tendered field.
             t.click(QStringLiteral("quickAmount2"));
             EXPECT_EQ(t.tendered()->text(), nb("45\u00A0000"));
         },
         {{"cash", 42300, 45000, {}}}},
        {"card", 42300, [](PaymentSheetTest& t) { t.pick("card"); }, {{"card", 42300, {}, {}}}},
        {"mobile through Payme", 42300,
         [](PaymentSheetTest& t) {
             t.pick("mobile");
             EXPECT_TRUE(t.shown(QStringLiteral("providerBox")));
             // The click provider is checked before any choice is made.
             EXPECT_TRUE(t.part<QPushButton>(QStringLiteral("provider_click"))->isChecked());
             t.click(QStringLiteral("provider_payme"));
         },
         {{"mobile", 42300, {}, QStringLiteral("payme")}}},
        {"mixed, cash 20 000 and the card remainder", 50000,
         [](PaymentSheetTest& t) {
             t.pick("mixed");
             t.typeRow(0, "20000");
             // The last row takes what the typed rows leave: 50 000 − 20 000 = 30 000 on card.
             EXPECT_EQ(t.part<QLabel>(QStringLiteral("mixedRemainder"))->text(), nb("30\u00A0000 soʻm"));
         },
         {{"cash", 20000, 20000, {}}, {"card", 30000, {}, {}}}},
        {"mixed, a typed 0", 50000,
         [](PaymentSheetTest& t) {
             t.pick("mixed");
             // A row of 0 is left out of the sale, so the card remainder takes all 50 000.
             t.typeRow(0, "0");
         },
         {{"card", 50000, {}, {}}}},
        {"mixed, typed rows make the whole amount", 50000,
         [](PaymentSheetTest& t) {
             t.pick("mixed");
             // When the typed rows cover the total, the remainder of 0 is left out of the sale.
             t.typeRow(0, "50000");
         },
         {{"cash", 50000, 50000, {}}}},
        {"mixed for weighed goods, 12 346 typed for 12 345.6", 12345.6,
         [](PaymentSheetTest& t) {
             t.pick("mixed");
             // 12 346 is over 12 345.6 by only 0.4, which raises no error; both amount and
             // tendered are recorded as 12 346.
             t.typeRow(0, "12346");
             EXPECT_FALSE(t.shown(QStringLiteral("mixedError0")));
         },
         {{"cash", 12346, 12346, {}}}},
        {"mixed with a credit row of 0", 50000,
         [](PaymentSheetTest& t) {
             t.pick("mixed");
             // A credit row makes the button read as a credit sale and shows the customer tile.
             // With all 50 000 typed in cash, the credit share is 0, so no customer is needed and
             // no credit entry is recorded.
             t.setRowMethod(1, "credit");
             t.typeRow(0, "50000");
             EXPECT_EQ(t.confirmText(), L::t(QStringLiteral("sell_on_credit")));
             EXPECT_TRUE(t.shown(QStringLiteral("customerTile")));
         },
         {{"cash", 50000, 50000, {}}}},
        {"mixed with a mobile row", 50000,
         [](PaymentSheetTest& t) {
             t.pick("mixed");
             t.setRowMethod(0, "mobile");
             EXPECT_TRUE(t.shown(QStringLiteral("providerBox")));
             t.click(QStringLiteral("provider_uzum"));
             // Row 0 is paid by mobile through uzum, and the card remainder takes the other 40
             // 000.
             t.typeRow(0, "10000");
         },
         {{"mobile", 10000, {}, QStringLiteral("uzum")}, {"card", 40000, {}, {}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.amount);
        c.act(*this);
        confirm();
        const Sale sale = recorded();
        // This ASSERT ends the whole test, since the indexed comparisons below need equal sizes.
        ASSERT_EQ(sale.payments.size(), c.entries.size());
        for (std::size_t i = 0; i < c.entries.size(); ++i) {
            const Entry& want = c.entries[i];
            const SalePayment& got = sale.payments[i];
            EXPECT_EQ(got.method, QString::fromLatin1(want.method)) << i;
            EXPECT_DOUBLE_EQ(got.amount, want.amount) << i;
            EXPECT_EQ(got.tendered, want.tendered) << i;
            EXPECT_EQ(got.provider, want.provider) << i;
        }
        // None of these ways of paying takes a customer.
        EXPECT_FALSE(sale.customerId.has_value());
        settle();
        // A completed sale closes the sheet.
        EXPECT_EQ(modal(), nullptr);
    }
    // One sale row per case.
    EXPECT_EQ(salesCount(), static_cast<int>(std::size(cases)));
    // No case created a customer.
    EXPECT_DOUBLE_EQ(number("SELECT COUNT(*) FROM customers"), 0);
}

// Each case must end in a red snack with the case's string, the sheet left open and no sale.
TEST_F(PaymentSheetTest, RefusalsKeepTheSheetOpenAndRecordNothing) {
    struct Case {
        const char* name;
        double amount;
        std::function<void(PaymentSheetTest&)> act;
        const char* key;
    };
    const Case cases[] = {
        {"credit without a customer", 42300, [](PaymentSheetTest& t) { t.pick("credit"); }, "select_customer_first"},
        {"12 347 typed for 12 345.6", 12345.6,
         [](PaymentSheetTest& t) {
             t.pick("mixed");
             // 12 347 is over 12 345.6 by 1.4, so the row shows over_total beneath it as well as
             // in the snack on confirm.
             t.typeRow(0, "12347");
             EXPECT_TRUE(t.shown(QStringLiteral("mixedError0")));
             EXPECT_EQ(t.part<QLabel>(QStringLiteral("mixedError0"))->text(), L::t(QStringLiteral("over_total")));
         },
         "over_total"},
        {"a remainder on credit without a customer", 50000,
         [](PaymentSheetTest& t) {
             t.pick("mixed");
             t.setRowMethod(1, "credit");
             // 20 000 in cash leaves 30 000 for the credit remainder, which needs a customer.
             t.typeRow(0, "20000");
         },
         "credit_needs_customer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.amount);
        c.act(*this);
        confirm();
        expectKeptOpenWith(L::t(QString::fromLatin1(c.key)));
        // Escape then closes the sheet with no result.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        ASSERT_TRUE(waitUntil([&] { return running->done; }));
        EXPECT_FALSE(running->result.has_value());
        // No sale took the cart, so it is cleared by hand before the next case rings up its own
        // product.
        container->read(cartProvider)->clear();
    }
}

TEST_F(PaymentSheetTest, OnCreditTheCustomerTakesTheWholeAmountAsDebt) {
    addCustomer("c1", "Anvar Qodirov", 120000);
    open(42300);
    // Credit alone shows the customer tile and the credit confirm text before any customer is
    // chosen.
    pick("credit");
    EXPECT_EQ(confirmText(), L::t(QStringLiteral("sell_on_credit")));
    auto* tile = part<CustomerTile>(QStringLiteral("customerTile"));
    ASSERT_TRUE(tile->isVisible());
    EXPECT_EQ(part<QLabel>(QStringLiteral("customerTileName"))->text(), L::t(QStringLiteral("select_customer")));

    // Dismissing the picker keeps what was chosen (nothing yet); a customer then fills the tile.
    dialogs().queueAnswer<Customer>(QStringLiteral("customerPicker"), std::nullopt);
    click(QStringLiteral("customerTile"));
    EXPECT_EQ(part<QLabel>(QStringLiteral("customerTileName"))->text(), L::t(QStringLiteral("select_customer")));
    dialogs().queueAnswer<Customer>(QStringLiteral("customerPicker"), customer("c1", "Anvar Qodirov", 120000));
    click(QStringLiteral("customerTile"));
    EXPECT_EQ(part<QLabel>(QStringLiteral("customerTileName"))->text(), QStringLiteral("Anvar Qodirov"));
    // The tile shows the debt stored before this sale.
    EXPECT_EQ(part<QLabel>(QStringLiteral("customerTileDebt"))->text(),
              L::t(QStringLiteral("current_debt")) + nb(": 120\u00A0000 soʻm"));

    confirm();
    const Sale sale = recorded();
    EXPECT_EQ(sale.customerId, std::optional<QString>(QStringLiteral("c1")));
    ASSERT_EQ(sale.payments.size(), 1u);
    EXPECT_EQ(sale.payments[0].method, QStringLiteral("credit"));
    // The whole 42 300 is one credit entry.
    EXPECT_DOUBLE_EQ(sale.payments[0].amount, 42300);
    // The debt grows by the sale: 120 000 + 42 300 = 162 300.
    EXPECT_DOUBLE_EQ(number("SELECT debt_balance FROM customers WHERE id = 'c1'"), 162300);
}

TEST_F(PaymentSheetTest, ACustomerChosenEarlierIsNotChargedForACashSale) {
    addCustomer("c1", "Anvar", 0);
    open(30000);
    pick("credit");
    dialogs().queueAnswer<Customer>(QStringLiteral("customerPicker"), customer("c1", "Anvar", 0));
    click(QStringLiteral("customerTile"));
    // A debt of 0 is not shown on the tile.
    EXPECT_FALSE(part<QLabel>(QStringLiteral("customerTileDebt"))->isVisibleTo(sheet()));
    // Going back to cash hides the tile and restores the plain confirm text.
    pick("cash");
    EXPECT_FALSE(shown(QStringLiteral("customerTile")));
    EXPECT_EQ(confirmText(), L::t(QStringLiteral("confirm")));
    confirm();
    const Sale sale = recorded();
    // The customer chosen under credit is not attached to the cash sale, and their debt stays 0.
    EXPECT_FALSE(sale.customerId.has_value());
    EXPECT_DOUBLE_EQ(number("SELECT debt_balance FROM customers WHERE id = 'c1'"), 0);
}

TEST_F(PaymentSheetTest, MixedRowsKeepOneMethodEachAndTheRemainderLast) {
    open(50000);
    // Money typed under cash is kept while other methods are in use, as checked at the end.
    type(tendered(), QStringLiteral("60000"));
    pick("mixed");
    EXPECT_EQ(rowMethod(0), QStringLiteral("cash"));
    EXPECT_EQ(rowMethod(1), QStringLiteral("card"));
    EXPECT_TRUE(shown(QStringLiteral("mixedAmount0")));
    EXPECT_EQ(part(QStringLiteral("mixedAmount1")), nullptr);  // the remainder is not typed
    // With only two rows, neither row has a remove button.
    EXPECT_FALSE(shown(QStringLiteral("mixedRemove0")));
    EXPECT_FALSE(shown(QStringLiteral("mixedRemove1")));

    // Swapping: the second row takes cash, so the first one moves to card.
    setRowMethod(1, "cash");
    EXPECT_EQ(rowMethod(0), QStringLiteral("card"));
    EXPECT_EQ(rowMethod(1), QStringLiteral("cash"));
    // Back to cash then card, so the rows are as they started before a row is added.
    setRowMethod(1, "card");  // and back: cash, card

    // A third row goes before the remainder with the first free method.
    typeRow(0, "10000");
    // The new row gets mobile, the first method no row uses, and the card remainder stays last.
    // The typed 10 000 is kept and focus moves to the new amount.
    click(QStringLiteral("mixedAddRow"));
    EXPECT_EQ(rowMethod(0), QStringLiteral("cash"));
    EXPECT_EQ(rowMethod(1), QStringLiteral("mobile"));
    EXPECT_EQ(rowMethod(2), QStringLiteral("card"));
    EXPECT_EQ(part<QLineEdit>(QStringLiteral("mixedAmount0"))->text(), nb("10\u00A0000"));
    EXPECT_EQ(part<QLineEdit>(QStringLiteral("mixedAmount1"))->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), part(QStringLiteral("mixedAmount1")));
    // With three rows the add button is gone, and only the typed rows, not the remainder, can be
    // removed.
    EXPECT_FALSE(shown(QStringLiteral("mixedAddRow")));
    EXPECT_TRUE(shown(QStringLiteral("mixedRemove0")));
    EXPECT_TRUE(shown(QStringLiteral("mixedRemove1")));
    EXPECT_FALSE(shown(QStringLiteral("mixedRemove2")));
    EXPECT_TRUE(shown(QStringLiteral("providerBox")));  // a mobile row offers the providers

    // Removing the first row leaves mobile and the card remainder.
    click(QStringLiteral("mixedRemove0"));
    settle();
    EXPECT_EQ(rowMethod(0), QStringLiteral("mobile"));
    EXPECT_EQ(rowMethod(1), QStringLiteral("card"));
    // The mobile row is empty, so the remainder is the whole 50 000.
    EXPECT_EQ(part<QLabel>(QStringLiteral("mixedRemainder"))->text(), nb("50\u00A0000 soʻm"));
    EXPECT_FALSE(shown(QStringLiteral("mixedRemove0")));
    // With two rows again there is no remove button, and the add button is back.
    EXPECT_TRUE(shown(QStringLiteral("mixedAddRow")));

    // Switching methods cleared nothing.
    pick("cash");
    // The 60 000 typed at the start is still there.
    EXPECT_EQ(tendered()->text(), nb("60\u00A0000"));
    pick("mixed");
    // The mixed rows kept their methods too.
    EXPECT_EQ(rowMethod(0), QStringLiteral("mobile"));
}

TEST_F(PaymentSheetTest, AFailedCommitIsShownAndTheSheetStaysForAnotherTry) {
    open(42300);
    // The trigger aborts every insert into sync_queue, so the commit fails after confirm.
    exec("CREATE TRIGGER refuse_outbox BEFORE INSERT ON sync_queue BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    type(tendered(), QStringLiteral("50000"));
    confirm();
    ASSERT_TRUE(waitUntil([&] { return shownSnack(window.get()) != nullptr; }));
    // The snack starts with the error string and carries the database's message.
    EXPECT_TRUE(shownSnack(window.get())->message().startsWith(L::t(QStringLiteral("error"))));
    EXPECT_TRUE(shownSnack(window.get())->message().contains(QStringLiteral("disk full")));
    // Passing the shown text checks the rest: danger colour, sheet still open, no sale row.
    expectKeptOpenWith(shownSnack(window.get())->message());
    // Nothing reached the outbox and the cart still has its line, so the failed commit left
    // nothing behind.
    EXPECT_DOUBLE_EQ(number("SELECT COUNT(*) FROM sync_queue"), 0);
    EXPECT_EQ(container->read(cartProvider)->lines().size(), 1u);
    // The confirm button is active again and the typed money is kept for the retry.
    EXPECT_TRUE(part<BrandButton>(QStringLiteral("paymentConfirm"))->isActive());
    EXPECT_EQ(tendered()->text(), nb("50\u00A0000"));

    exec("DROP TRIGGER refuse_outbox");
    // With the trigger dropped, the same sheet commits.
    confirm();
    const Sale sale = recorded();
    // The retry records the 50 000 typed before the failure.
    EXPECT_EQ(sale.payments.at(0).tendered, std::optional<double>(50000));
    EXPECT_EQ(salesCount(), 1);
}

// Each case presses confirm twice in a different way, and the counts must grow by exactly one per
// case. The fixture's push route answers 503, so outbox rows stay and can be counted.
TEST_F(PaymentSheetTest, AConfirmationGivenTwiceRecordsOneSale) {
    struct Case {
        const char* name;
        std::function<void(PaymentSheetTest&)> pressTwice;
    };
    const Case cases[] = {
        {"double click",
         [](PaymentSheetTest& t) {
             QWidget* button = t.part(QStringLiteral("paymentConfirm"));
             QTest::mouseClick(button, Qt::LeftButton);
             QTest::mouseClick(button, Qt::LeftButton);
         }},
        {"held Enter",
         [](PaymentSheetTest& t) {
             QWidget* field = QApplication::focusWidget();
             ASSERT_EQ(field, t.tendered());
             QTest::keyPress(field, Qt::Key_Return);
             for (int i = 0; i < 5; ++i) {
                 // The final true marks these as auto-repeat events, the kind a held key sends.
                 QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), true);
                 QApplication::sendEvent(field, &repeat);
                 // Events are handled after each repeat, so every one reaches the field while the
                 // first confirm may still be recording.
                 QCoreApplication::processEvents();
             }
             QTest::keyRelease(field, Qt::Key_Return);
         }},
        {"Enter, then a click while recording",
         [](PaymentSheetTest& t) {
             // Enter starts recording, and the click comes while that is under way.
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter);
             QTest::mouseClick(t.part(QStringLiteral("paymentConfirm")), Qt::LeftButton);
         }},
    };
    int expected = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(10000);
        c.pressTwice(*this);
        // Waits for the sale to finish; its value is not needed here.
        recorded();
        ++expected;
        settle();
        // Totals run across the cases: one sale and one outbox row for each case so far.
        EXPECT_EQ(salesCount(), expected);
        EXPECT_DOUBLE_EQ(number("SELECT COUNT(*) FROM sync_queue"), expected);
    }
}

TEST_F(PaymentSheetTest, TheKeyboardAloneTakesTheMoneyAndConfirms) {
    open(42300);
    // The digits typed right after the sheet opens are the money handed over.
    ASSERT_EQ(QApplication::focusWidget(), tendered());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("50000"));
    // 50000 is shown as 50 000.
    EXPECT_EQ(tendered()->text(), nb("50\u00A0000"));
    // Also when a button of the sheet has the focus.
    part(QStringLiteral("method_card"))->setFocus();
    // A digit typed while a method button has focus goes to the tendered field: 50 000 becomes 500
    // 000 and focus moves there.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_0);
    EXPECT_EQ(tendered()->text(), nb("500\u00A0000"));
    EXPECT_EQ(QApplication::focusWidget(), tendered());
    // Backspace gives back 50 000, and Return confirms.
    QTest::keyClick(tendered(), Qt::Key_Backspace);
    QTest::keyClick(tendered(), Qt::Key_Return);
    const Sale sale = recorded();
    EXPECT_EQ(sale.payments.at(0).tendered, std::optional<double>(50000));
    // Change is 50 000 − 42 300 = 7 700.
    EXPECT_DOUBLE_EQ(sale.payments.at(0).change, 7700);
}

TEST_F(PaymentSheetTest, F6ChoosesTheCustomerAndEscapeClosesWithoutASale) {
    addCustomer("c1", "Anvar", 0);
    // The screen beneath has its own F6; inside the sheet the sheet's key wins.
    int screenF6 = 0;
    int screenEscape = 0;
    // Each counter stays 0 only if the sheet takes its key first.
    auto* screenKey = new QShortcut(QKeySequence(Qt::Key_F6), window.get());
    QObject::connect(screenKey, &QShortcut::activated, [&screenF6] { ++screenF6; });
    auto* screenEscapeKey = new QShortcut(QKeySequence(Qt::Key_Escape), window.get());
    QObject::connect(screenEscapeKey, &QShortcut::activated, [&screenEscape] { ++screenEscape; });
    open(42300);
    // The picker answer is queued so that F6 gets a customer without any input.
    dialogs().queueAnswer<Customer>(QStringLiteral("customerPicker"), customer("c1", "Anvar", 0));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_F6);
    settle();
    // F6 opened the picker exactly once.
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("customerPicker")), 1);
    EXPECT_EQ(screenF6, 0);
    // A customer chosen from a cash sheet means the sale goes on their credit.
    EXPECT_TRUE(part<QToolButton>(QStringLiteral("method_credit"))->isChecked());
    EXPECT_EQ(part<QLabel>(QStringLiteral("customerTileName"))->text(), QStringLiteral("Anvar"));
    EXPECT_EQ(confirmText(), L::t(QStringLiteral("sell_on_credit")));

    // Escape closes the sheet with no sale, and the window's Escape shortcut does not fire.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    ASSERT_TRUE(waitUntil([&] { return running->done; }));
    EXPECT_FALSE(running->result.has_value());
    EXPECT_EQ(screenEscape, 0);
    EXPECT_EQ(salesCount(), 0);
    // The cart keeps its line after the sheet closes without a sale.
    EXPECT_EQ(container->read(cartProvider)->lines().size(), 1u);
}

}  // namespace
}  // namespace savdix
