// The customer picker: the branch's customers with their debts, the search, choosing by tap or
// by keys, and a new customer chosen at once.
#include "pay_fixture.h"

#include "testkit/ui/snacks.h"
#include "ui/pay/customer_picker.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace savdix {
namespace {

using testkit::PayTest;
using testkit::shownSnack;
using testkit::waitUntil;

// Before each test the customers table holds four customers in branch b1 and c9 in b2. c9's name
// also matches the search "ali", so its absence shows that the list keeps to the branch.
class CustomerPickerTest : public PayTest {
public:
    CustomerPickerTest() {
        exec("INSERT INTO customers (id, name, phone, branch_id, debt_balance) VALUES "
             "('c1', 'Valijon Karimov', '+998901112233', 'b1', 0),"
             "('c2', 'Alisher Usmonov', NULL, 'b1', 1500000),"
             "('c3', 'Bobur Aliyev', '+998935556677', 'b1', 20000),"
             "('c4', 'Dilshod Rahimov', '+998971234567', 'b1', 0),"
             "('c9', 'Ali Boshqa filial', NULL, 'b2', 0)");
    }

    // pickCustomer runs as a task that does not block, so the test can drive the modal while the
    // task waits. open returns once the loading indicator hides, and its ASSERTs end only this
    // helper.
    void open() {
        running = testkit::start(pickCustomer(window.get(), *container));
        settle();
        ASSERT_NE(modal(), nullptr);
        ASSERT_EQ(modal()->options().name, QStringLiteral("customerPicker"));
        ASSERT_TRUE(waitUntil([&] { return !part(QStringLiteral("customerPickerLoading"))->isVisible(); }));
    }
    // Parts are looked up in the top modal's content, so a modal must be open when this is called.
    QWidget* part(const QString& name) const { return modal()->content()->findChild<QWidget*>(name); }
    QAbstractItemModel* list() const {
        return modal()->content()->findChild<QListView*>(QStringLiteral("customerPickerList"))->model();
    }
    // Gives the names in the order the model lists them, read from the display role of column 0.
    QStringList names() const {
        QStringList shown;
        for (int row = 0; row < list()->rowCount(); ++row) {
            shown << list()->index(row, 0).data().toString();
        }
        return shown;
    }
    // After typing it waits on the loading indicator, since each change of the text starts a new
    // search.
    void search(const QString& text) {
        auto* field = qobject_cast<QLineEdit*>(part(QStringLiteral("customerSearch")));
        field->clear();
        QTest::keyClicks(field, text);
        ASSERT_TRUE(waitUntil([&] { return !part(QStringLiteral("customerPickerLoading"))->isVisible(); }));
        settle();
    }
    // Returns nullopt when the task has not finished, after the EXPECT has already reported it, so
    // callers never read an unfilled result.
    std::optional<Customer> chosen() {
        EXPECT_TRUE(waitUntil([&] { return running->done; }));
        return running->done ? running->result : std::nullopt;
    }

    // Shared with the runInto coroutine, which sets done and result when the picker closes.
    std::shared_ptr<testkit::Running<std::optional<Customer>>> running;
};

TEST_F(CustomerPickerTest, OpensWithTheBranchsCustomersAndTheirDebts) {
    open();
    EXPECT_EQ(modal()->options().title, QStringLiteral("Mijoz tanlash"));
    EXPECT_EQ(QApplication::focusWidget(), part(QStringLiteral("customerSearch")));
    // The list is sorted by name, and c9 of branch b2 is left out.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Alisher Usmonov"), QStringLiteral("Bobur Aliyev"),
                                    QStringLiteral("Dilshod Rahimov"), QStringLiteral("Valijon Karimov")}));
    // 1 500 000 is written with no-break spaces between the thousands.
    EXPECT_EQ(list()->index(0, 0).data(Qt::ToolTipRole).toString(), QString::fromUtf8("Qarz: 1\u00A0500\u00A0000"));
    // Row 2 is Dilshod Rahimov, whose debt is 0, so he gets no tooltip.
    EXPECT_EQ(list()->index(2, 0).data(Qt::ToolTipRole).toString(), QString());
}

TEST_F(CustomerPickerTest, SearchesOnEveryChangeAndSaysWhenNothingMatches) {
    open();
    search(QStringLiteral("ali"));  // name, any case
    // "ali" also matches inside "Valijon"; Dilshod Rahimov has no match, and c9 is in the other
    // branch.
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Alisher Usmonov"), QStringLiteral("Bobur Aliyev"),
                                    QStringLiteral("Valijon Karimov")}));
    search(QStringLiteral("5556"));  // phone
    // Of all the phones, only Bobur Aliyev's +998935556677 contains 5556.
    EXPECT_EQ(names(), QStringList{QStringLiteral("Bobur Aliyev")});
    search(QStringLiteral("zzz"));
    EXPECT_TRUE(names().isEmpty());
    // An empty result shows the empty label instead of a blank list.
    EXPECT_TRUE(part(QStringLiteral("customerPickerEmpty"))->isVisible());
    EXPECT_EQ(qobject_cast<QLabel*>(part(QStringLiteral("customerPickerEmpty")))->text(), QStringLiteral("Mijoz topilmadi"));
}

TEST_F(CustomerPickerTest, ATapOrTheKeysChooseACustomer) {
    open();
    auto* view = modal()->content()->findChild<QListView*>(QStringLiteral("customerPickerList"));
    // Row 1 of the unfiltered list is Bobur Aliyev, c3.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(list()->index(1, 0)).center());
    EXPECT_EQ(chosen().value_or(Customer{}).id, QStringLiteral("c3"));

    open();
    search(QStringLiteral("ali"));
    QWidget* field = part(QStringLiteral("customerSearch"));
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);
    QTest::keyClick(field, Qt::Key_Down);  // stays on the last row
    QTest::keyClick(field, Qt::Key_Up);
    // After the search the rows are Alisher, Bobur and Valijon; the Downs end on the last row, Up
    // goes back to Bobur, and Return chooses c3.
    QTest::keyClick(field, Qt::Key_Return);
    EXPECT_EQ(chosen().value_or(Customer{}).id, QStringLiteral("c3"));

    open();
    // Escape closes the picker with no customer.
    QTest::keyClick(part(QStringLiteral("customerSearch")), Qt::Key_Escape);
    EXPECT_FALSE(chosen().has_value());
}

TEST_F(CustomerPickerTest, ANewCustomerIsSavedAndChosenAtOnce) {
    open();
    // The new customer dialog opens on top of the picker, so modal() now returns it.
    QTest::mouseClick(part(QStringLiteral("customerPickerNew")), Qt::LeftButton);
    settle();
    ModalOverlay* dialog = modal();
    ASSERT_EQ(dialog->options().name, QStringLiteral("addCustomerDialog"));
    EXPECT_EQ(dialog->options().title, QStringLiteral("Yangi mijoz"));
    auto* name = dialog->content()->findChild<QLineEdit*>(QStringLiteral("newCustomerName"));
    auto* phone = dialog->content()->findChild<QLineEdit*>(QStringLiteral("newCustomerPhone"));
    auto* save = dialog->content()->findChild<QPushButton*>(QStringLiteral("newCustomerSave"));
    EXPECT_EQ(QApplication::focusWidget(), name);

    // A blank name saves nothing and keeps the dialog.
    QTest::keyClicks(name, QStringLiteral("   "));
    // Blanks alone do not make a name: nothing is inserted, the count stays 5 and the dialog stays
    // open.
    QTest::mouseClick(save, Qt::LeftButton);
    settle();
    EXPECT_EQ(modal(), dialog);
    EXPECT_DOUBLE_EQ(number("SELECT COUNT(*) FROM customers"), 5);

    // A failed save says why; the dialog stays for another try.
    exec("CREATE TRIGGER refuse_customer BEFORE INSERT ON customers BEGIN SELECT RAISE(ABORT, 'disk full'); END");
    name->clear();
    QTest::keyClicks(name, QStringLiteral("  Olim Tursunov "));
    phone->setFocus();
    // The phone has blanks inside and around it.
    QTest::keyClicks(phone, QStringLiteral(" +998 90 000 11 22 "));
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return shownSnack(window.get()) != nullptr; }));
    // The snack carries the database's message in the danger colour, and the save button is
    // enabled again.
    EXPECT_TRUE(shownSnack(window.get())->message().contains(QStringLiteral("disk full")));
    EXPECT_EQ(shownSnack(window.get())->color(), AppColors::current().danger);
    EXPECT_EQ(modal(), dialog);
    EXPECT_TRUE(save->isEnabled());

    exec("DROP TRIGGER refuse_customer");
    // Enter in the name field saves just as the button does.
    QTest::keyClick(name, Qt::Key_Return);  // Enter saves
    const std::optional<Customer> added = chosen();
    ASSERT_TRUE(added.has_value());
    // The name comes back with its outer blanks trimmed.
    EXPECT_EQ(added->name, QStringLiteral("Olim Tursunov"));
    // Only the outer blanks are trimmed from the phone; the ones inside are kept.
    EXPECT_EQ(added->phone, std::optional<QString>(QStringLiteral("+998 90 000 11 22")));
    // The new customer gets branch b1, the same branch as the listed customers.
    EXPECT_EQ(added->branchId, std::optional<QString>(QStringLiteral("b1")));
    settle();
    EXPECT_EQ(modal(), nullptr);  // the picker closed with it, no further tap
    // The row is found by the id that the picker returned.
    EXPECT_DOUBLE_EQ(number(("SELECT COUNT(*) FROM customers WHERE name = 'Olim Tursunov' AND branch_id = 'b1' AND id = '" +
                             added->id.toStdString() + "'").c_str()),
                     1);
    // There is one outbox row for a customer; the aborted insert left none.
    EXPECT_DOUBLE_EQ(number("SELECT COUNT(*) FROM sync_queue WHERE entity_type = 'customer'"), 1);
}

}  // namespace
}  // namespace savdix
