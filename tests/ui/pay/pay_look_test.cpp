// Pictures of the payment sheet in every way of paying, the receipt sheet and the customer
// picker, in the standard looks and sizes, for people to judge. Written to build/screens/.
#include "pay_fixture.h"

#include "testkit/sale_parts.h"

#include "ui/pay/customer_picker.h"
#include "ui/pay/payment_sheet.h"
#include "ui/pay/receipt_sheet.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>

namespace savdix {
namespace {

using testkit::PayTest;

// Helpers for the picture tests; parts are read from the top modal's content.
class PayLookTest : public PayTest {
public:
    // Every look at every size, through `shoot(look, sizeName)`; the sheet is opened anew in
    // each look so that it is built in it.
    template <typename Shoot>
    void inEveryLook(Shoot shoot) {
        // Delegates to testkit::inEveryLook with the window, which calls shoot once for each look
        // and size name.
        testkit::inEveryLook(window.get(), shoot);
    }
    // A picture counts only if saveScreenshot returned a path and the file exists on disk; the
    // path is printed on failure.
    void expectPicture(const QString& path) {
        EXPECT_FALSE(path.isEmpty());
        EXPECT_TRUE(QFile::exists(path)) << path.toStdString();
    }
    // Escape is sent to the top modal until none is left. If a modal ignores Escape the loop stops
    // instead of spinning, so a dialog over a picker is closed layer by layer.
    void closeModal() {
        while (ModalOverlay* top = modal()) {
            QTest::keyClick(top, Qt::Key_Escape);
            settle();
            if (modal() == top) {
                break;
            }
        }
        settle();
    }
    QWidget* part(const QString& name) const { return modal()->content()->findChild<QWidget*>(name); }
    // Two settle rounds let the click take effect, such as a new row or an opened picker, before
    // the next step or picture.
    void click(const QString& name) {
        QTest::mouseClick(part(name), Qt::LeftButton);
        settle(2);
    }
};

TEST_F(PayLookTest, PaymentSheetInEveryMethod) {
    // Jasur is in the database as well as in the queued answer, with a debt of 1 500 000 for the
    // credit picture to show.
    exec("INSERT INTO customers (id, name, phone, branch_id, debt_balance) VALUES "
         "('c1', 'Abdullayev Jasur', '+998 90 123 45 67', 'b1', 1500000)");
    Customer jasur;
    jasur.id = QStringLiteral("c1");
    jasur.name = QStringLiteral("Abdullayev Jasur");
    jasur.phone = QStringLiteral("+998 90 123 45 67");
    jasur.debtBalance = 1'500'000;
    // Each method's lambda puts the freshly opened sheet in the state to photograph.
    struct Method {
        const char* name;
        std::function<void(PayLookTest&)> set;
    };
    const Method methods[] = {
        {"cash",
         [](PayLookTest& t) {
             auto* field = qobject_cast<QLineEdit*>(t.part(QStringLiteral("tenderedField")));
             field->setFocus();
             QTest::keyClicks(field, QStringLiteral("50000"));
         }},
        {"card", [](PayLookTest& t) { t.click(QStringLiteral("method_card")); }},
        {"mobile",
         [](PayLookTest& t) {
             t.click(QStringLiteral("method_mobile"));
             t.click(QStringLiteral("provider_payme"));
         }},
        {"credit",
         [&jasur](PayLookTest& t) {
             t.click(QStringLiteral("method_credit"));
             // The answer is queued before the tile is clicked, so the picker returns Jasur
             // without waiting for input.
             t.dialogs().queueAnswer<Customer>(QStringLiteral("customerPicker"), jasur);
             t.click(QStringLiteral("customerTile"));
         }},
        {"mixed",
         [](PayLookTest& t) {
             t.click(QStringLiteral("method_mixed"));
             // With the added row, 20 000 and 15 000 are typed against 42 300, so the picture
             // shows a part still unpaid.
             t.click(QStringLiteral("mixedAddRow"));
             auto* first = qobject_cast<QLineEdit*>(t.part(QStringLiteral("mixedAmount0")));
             first->setFocus();
             QTest::keyClicks(first, QStringLiteral("20000"));
             auto* second = qobject_cast<QLineEdit*>(t.part(QStringLiteral("mixedAmount1")));
             second->setFocus();
             QTest::keyClicks(second, QStringLiteral("15000"));
         }},
        {"mixed-over",
         [](PayLookTest& t) {
             t.click(QStringLiteral("method_mixed"));
             auto* combo = qobject_cast<QComboBox*>(t.part(QStringLiteral("mixedMethod1")));
             // setCurrentIndex alone does not emit activated, which Qt sends only for a user's
             // choice, so the signal is sent by hand as the drop-down would.
             combo->setCurrentIndex(3);
             Q_EMIT combo->activated(3);
             auto* first = qobject_cast<QLineEdit*>(t.part(QStringLiteral("mixedAmount0")));
             first->setFocus();
             // 50 000 in the first row is more than the 42 300 owed.
             QTest::keyClicks(first, QStringLiteral("50000"));
         }},
    };
    // One line at 42 300 makes the cart total match the amount each sheet is opened for.
    ringUp(QStringLiteral("p"), 42300);
    for (const Method& method : methods) {
        inEveryLook([&](const testkit::Look& look, const QString& size) {
            // The sheet is opened anew in each look, and its result is not kept.
            testkit::start(openPaymentSheet(window.get(), *container, 42300));
            settle();
            method.set(*this);
            expectPicture(testkit::saveScreenshot(window.get(), look,
                                                  QStringLiteral("payment-%1-%2").arg(QString::fromLatin1(method.name), size),
                                                  testkit::Shot::window));
            // Closed before the next look, so each picture has only one sheet on screen.
            closeModal();
        });
    }
}

TEST_F(PayLookTest, ReceiptSheet) {
    const auto line = [](const char* name, double quantity, double price, double discount) {
        // total is the line after discount, and total × 12 / 112 is the VAT inside a price that
        // includes 12 %. For 3 × 4 000 that is 12 000 × 12 / 112 ≈ 1 285.71.
        const double total = quantity * price - discount;
        return testkit::saleItem(QString::fromUtf8(name), quantity, price, discount, total * 12 / 112);
    };
    // Quoted names, a very long name, 0.25 of a weighed item and a 2 900 discount give the receipt
    // awkward lines to lay out.
    Sale sale = testkit::saleOf({line("Non \"Buxoro\" 500 g", 3, 4000, 0), line("Shakar, qadoqlanmagan", 0.25, 12000, 0),
                                 line("Sut \"Musaffo\" 2.5 % 1 l, plastik shishada, yangi partiya", 2, 14500, 2900),
                                 line("Tuxum C1, 10 dona", 1, 18000, 0)},
                                {}, QStringLiteral("2026-03-05T09:07:00.000Z"));
    sale.id = QStringLiteral("s-1");
    // Cash pays 40 000 with 40 000 tendered; the mobile entry through payme takes whatever the
    // sale total leaves.
    sale.payments = {testkit::salePayment("cash", 40000, 40000),
                     testkit::salePayment("mobile", sale.total - 40000, std::nullopt, QStringLiteral("payme"))};
    inEveryLook([&](const testkit::Look& look, const QString& size) {
        testkit::start(showReceiptPreview(window.get(), *container, sale, false));
        settle();
        expectPicture(testkit::saveScreenshot(window.get(), look, QStringLiteral("receipt-") + size, testkit::Shot::window));
        closeModal();
    });
}

TEST_F(PayLookTest, CustomerPickerAndNewCustomer) {
    // The picture gets a NULL phone, a Cyrillic name and a very long name with quotes, next to
    // debts of 0, 45 000 and 12 500 000.
    exec("INSERT INTO customers (id, name, phone, branch_id, debt_balance) VALUES "
         "('c1', 'Abdullayev Jasur', '+998 90 123 45 67', 'b1', 1500000),"
         "('c2', 'Karimova Nilufar', '+998 93 555 66 77', 'b1', 0),"
         "('c3', 'Toshmatov Bekzod', NULL, 'b1', 45000),"
         "('c4', 'Юлдашева Марина', '+998 97 700 00 01', 'b1', 0),"
         "('c5', 'Rahimov Sardor Alisher oʻgʻli, \"Sardor Savdo\" MChJ direktori', '+998 99 000 11 22', 'b1', 12500000)");
    inEveryLook([&](const testkit::Look& look, const QString& size) {
        testkit::start(pickCustomer(window.get(), *container));
        // Ten rounds give the list time to load before the picture.
        settle(10);
        expectPicture(testkit::saveScreenshot(window.get(), look, QStringLiteral("customer-picker-") + size,
                                              testkit::Shot::window));
        // The new customer dialog opens over the picker; closeModal then escapes both.
        click(QStringLiteral("customerPickerNew"));
        expectPicture(testkit::saveScreenshot(window.get(), look, QStringLiteral("customer-new-") + size,
                                              testkit::Shot::window));
        closeModal();
    });
}

}  // namespace
}  // namespace savdix
