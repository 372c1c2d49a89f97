/*
 * Tests the customers screen against a seeded database and a scripted server. The fixture inserts
 * four customers, three in branch b1 and one in b2, opens the screen and waits for its first load.
 * Helpers then type searches, tap rows by customer id, and read back the customers table and the
 * sync queue. The cases cover the list and the debt banner under searches, clamping of the repay
 * amount, paying in full and by card, adding a customer, and reloading on refresh or on a change
 * to customersDirtyProvider. A last, fixture-free test checks CustomerController::repayAmount
 * directly.
 */
#include "ui/history/records_fixture.h"

#include "core/customers/customer_controller.h"
#include "ui/customers/debtor_list_model.h"
#include "ui/customers/customers_screen.h"
#include "ui/customers/repay_sheet.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/initial_avatar.h"
#include "ui/kit/list_area.h"

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>

namespace savdix {
namespace {

using testkit::await;
using testkit::ScriptedReply;
using testkit::waitUntil;
using json = nlohmann::ordered_json;

// Expected texts hold non-ASCII characters, such as the non-breaking space used for digit
// grouping, so they are read as UTF-8.
QString nb(const char* text) { return QString::fromUtf8(text); }

class CustomersScreenTest : public testkit::RecordsScreenTest {
protected:
    void SetUp() override {
        RecordsScreenTest::SetUp();
        // The b1 debts of 120000, 50000 and 0 make a banner total of 170000. The b2 customer, with
        // 70000, is not expected in the list.
        addCustomer("ali", "Ali Valiyev", "+998901112233", "b1", 120000);
        addCustomer("aziza", "Aziza Karimova", "", "b1", 50000);
        addCustomer("bobur", "Bobur Toshev", "+998935556677", "b1", 0);
        addCustomer("vali", "Vali Boshqa", "", "b2", 70000);
    }

    void addCustomer(const char* id, const char* name, const char* phone, const char* branch, double debt) {
        // The first arg() fills %1 to %4 with the id, the name, the quoted phone or NULL, and the
        // branch. The second fills %5 with the debt. A customer without a phone therefore stores
        // NULL, not an empty text.
        testkit::exec(db(), QStringLiteral("INSERT INTO customers (id, name, phone, branch_id, debt_balance, updated_at) "
                                           "VALUES ('%1', '%2', %3, '%4', %5, '2026-03-14T09:00:00')")
                                .arg(QString::fromLatin1(id), QString::fromUtf8(name),
                                     *phone ? QStringLiteral("'%1'").arg(QString::fromLatin1(phone)) : QStringLiteral("NULL"),
                                     QString::fromLatin1(branch))
                                .arg(debt)
                                .toStdString());
    }

    CustomersScreen* showCustomers() {
        screen = show(new CustomersScreen(*container));
        // The first wait needs loading off and exactly one customers download seen by the server
        // together. The second wait checks only that loading is off.
        EXPECT_TRUE(waitUntil([&] { return !screen->isLoading() && server.requests("GET", "/api/v1/customers").size() == 1; }));
        EXPECT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
        return screen;
    }
    QStringList names() const {
        QStringList found;
        for (const Customer& c : screen->model()->customers()) {
            found << c.name;
        }
        return found;
    }
    int rowOf(const QString& id) const {
        const auto& list = screen->model()->customers();
        // Linear search over the model's current list. Returns -1 for an id that is not listed;
        // the test at 630 passes that on to customerAt.
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i].id == id) {
                return static_cast<int>(i);
            }
        }
        return -1;
    }
    void tapRow(const QString& id) {
        auto* list = find<QListView>(QStringLiteral("customerList"));
        // index(-1, 0) is an invalid index with an empty rect, so the id has to be a listed row
        // for the click to land on it.
        const QRect rect = list->visualRect(list->model()->index(rowOf(id), 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, rect.center());
    }
    void search(const QString& text) {
        auto* field = find<QLineEdit>(QStringLiteral("customerSearch"));
        // Clearing first makes each case type its text from scratch instead of appending to the
        // previous search.
        field->clear();
        QTest::keyClicks(field, text);
        ASSERT_TRUE(waitUntil([&] { return !screen->isLoading(); }));
    }
    RepaySheet* openRepay(const QString& id) {
        tapRow(id);
        RepaySheet* sheet = nullptr;
        // The predicate stores the found sheet as it polls, so the pointer is set as soon as the
        // sheet appears.
        EXPECT_TRUE(waitUntil([&] { return (sheet = find<RepaySheet>(QStringLiteral("repaySheetContent"))) != nullptr; }));
        settle();
        return sheet;
    }
    double debtOf(const char* id) {
        // scalar returns text, so the debt is parsed with stod, which throws if the id matches no
        // row.
        return std::stod(testkit::scalar(db(), std::string("SELECT debt_balance FROM customers WHERE id = '") + id + "'"));
    }
    std::vector<json> paymentEvents() {
        std::vector<json> events;
        // Payloads are stored as JSON text. Sorting by sequence puts the earliest payment first.
        for (const auto& row : testkit::rows(db(), "SELECT payload FROM sync_queue WHERE entity_type = 'customer_payment' ORDER BY sequence")) {
            events.push_back(json::parse(row.at("payload")));
        }
        return events;
    }

    CustomersScreen* screen = nullptr;
};

TEST_F(CustomersScreenTest, TheBranchsCustomersWithATotalDebtBannerThatFollowsTheSearch) {
    showCustomers();
    EXPECT_EQ(names(), (QStringList{QStringLiteral("Ali Valiyev"), QStringLiteral("Aziza Karimova"), QStringLiteral("Bobur Toshev")}));
    struct Case {
        const char* search;
        bool banner;
        const char* sum;
        int rows;
    };
    // Empty search lists all three b1 customers, with 170000 on the banner. "Ali" gives one row
    // and its 120000 debt. "bob" and the phone digits "5556" each find the single zero-debt
    // customer, so the banner hides. "nobody" finds no row and shows the empty-list message.
    const Case cases[] = {
        {"", true, "170\u00A0000 soʻm", 3},
        {"Ali", true, "120\u00A0000 soʻm", 1},
        {"bob", false, nullptr, 1},
        {"nobody", false, nullptr, 0},
        {"5556", false, nullptr, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        search(QString::fromLatin1(c.search));
        EXPECT_EQ(find<QWidget>(QStringLiteral("debtBanner"))->isVisible(), c.banner);
        if (c.sum) {
            EXPECT_EQ(find<QLabel>(QStringLiteral("debtBannerSum"))->text(), nb(c.sum));
        }
        EXPECT_EQ(screen->model()->rowCount(), c.rows);
        if (c.rows == 0) {
            EXPECT_EQ(find<QLabel>(QStringLiteral("customerListMessage"))->text(), QStringLiteral("Mijoz yoʻq"));
        }
    }
    // An empty name gives "?". Leading spaces are skipped and the initial is upper-cased.
    EXPECT_EQ(avatarInitial(QString()), QStringLiteral("?"));
    EXPECT_EQ(avatarInitial(QStringLiteral(" ali")), QStringLiteral("A"));
}

TEST_F(CustomersScreenTest, AnAmountAboveTheDebtBecomesTheDebtAndAnEmptyAmountDoesNothing) {
    showCustomers();
    RepaySheet* sheet = openRepay(QStringLiteral("ali"));
    ASSERT_NE(sheet, nullptr);
    auto* field = find<QLineEdit>(QStringLiteral("repayAmount"));
    // The sheet opens with the whole debt filled in, digits grouped by a non-breaking space.
    EXPECT_EQ(field->text(), nb("120\u00A0000"));
    EXPECT_EQ(find<QLabel>(QStringLiteral("repayDebt"))->text(), nb("Qarz: 120\u00A0000 soʻm"));

    field->setFocus();
    field->selectAll();
    // 5000000 typed over the selection is held at the 120000 debt, and the cursor is left at the
    // end of the text.
    QTest::keyClicks(field, QStringLiteral("5000000"));
    EXPECT_EQ(field->text(), nb("120\u00A0000"));
    EXPECT_EQ(field->cursorPosition(), field->text().size());
    EXPECT_EQ(sheet->amount(), 120000);

    field->selectAll();
    QTest::keyClick(field, Qt::Key_Backspace);
    EXPECT_TRUE(field->text().isEmpty());
    // Accepting an empty amount queues no payment and leaves the debt as it was. The sheet stays
    // open.
    QTest::mouseClick(find<QWidget>(QStringLiteral("repayAccept")), Qt::LeftButton);
    settle();
    EXPECT_TRUE(paymentEvents().empty());
    EXPECT_EQ(debtOf("ali"), 120000);
    EXPECT_NE(find<RepaySheet>(QStringLiteral("repaySheetContent")), nullptr);  // still open
}

TEST_F(CustomersScreenTest, PayAllThenAcceptLeavesNoDebtAndTheRowNoLongerOpens) {
    showCustomers();
    RepaySheet* sheet = openRepay(QStringLiteral("aziza"));
    ASSERT_NE(sheet, nullptr);
    auto* field = find<QLineEdit>(QStringLiteral("repayAmount"));
    field->selectAll();
    // Pay all replaces the typed 100 with the whole debt of 50000.
    QTest::keyClicks(field, QStringLiteral("100"));
    QTest::mouseClick(find<QWidget>(QStringLiteral("repayPayAll")), Qt::LeftButton);
    EXPECT_EQ(field->text(), nb("50\u00A0000"));
    QTest::mouseClick(find<QWidget>(QStringLiteral("repayAccept")), Qt::LeftButton);

    ASSERT_TRUE(waitUntil([&] { return find<RepaySheet>(QStringLiteral("repaySheetContent")) == nullptr; }));
    ASSERT_TRUE(waitUntil([&] {
        const Customer* aziza = screen->model()->customerAt(rowOf(QStringLiteral("aziza")));
        return !screen->isLoading() && aziza && aziza->debtBalance == 0;
    }));
    EXPECT_EQ(debtOf("aziza"), 0);
    // With 50000 paid off, the banner total falls from 170000 to 120000.
    EXPECT_EQ(find<QLabel>(QStringLiteral("debtBannerSum"))->text(), nb("120\u00A0000 soʻm"));
    // The accepted repayment has raised the dirty counter to 1.
    EXPECT_EQ(container->read(customersDirtyProvider)->state(), 1);
    // A tap on the now debt-free row and on the row that never had debt opens no further repay
    // sheet, so the count stays the same.
    const int opened = dialogs().openedCount(QStringLiteral("repaySheet"));
    tapRow(QStringLiteral("aziza"));
    tapRow(QStringLiteral("bobur"));
    settle();
    EXPECT_EQ(dialogs().openedCount(QStringLiteral("repaySheet")), opened);
}

TEST_F(CustomersScreenTest, ARepaymentByCardWritesACardEventOfTheAmountTaken) {
    showCustomers();
    openRepay(QStringLiteral("ali"));
    auto* field = find<QLineEdit>(QStringLiteral("repayAmount"));
    field->selectAll();
    QTest::keyClicks(field, QStringLiteral("50000"));
    QTest::mouseClick(find<QWidget>(QStringLiteral("repayCard")), Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_Return);  // Enter accepts, as the button does

    // 50000 taken from 120000 leaves 70000. The amount is written as a JSON float even though it
    // is whole.
    ASSERT_TRUE(waitUntil([&] { return paymentEvents().size() == 1; }));
    const json event = paymentEvents().front();
    EXPECT_EQ(event["method"], "card");
    EXPECT_EQ(event["customer_id"], "ali");
    EXPECT_TRUE(event["amount"].is_number_float());
    EXPECT_EQ(event["amount"].get<double>(), 50000);
    EXPECT_EQ(event["branch_id"], "b1");
    EXPECT_EQ(debtOf("ali"), 70000);
}

TEST_F(CustomersScreenTest, ANewCustomerIsSavedOnlyWithANameAndListedAtOnce) {
    showCustomers();
    QTest::mouseClick(find<QWidget>(QStringLiteral("newCustomerButton")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return find<QLineEdit>(QStringLiteral("newCustomerName")) != nullptr; }));
    settle();
    auto* name = find<QLineEdit>(QStringLiteral("newCustomerName"));
    EXPECT_TRUE(name->hasFocus());
    // A name made only of spaces is refused, and the form stays open.
    QTest::keyClicks(name, QStringLiteral("   "));
    QTest::mouseClick(find<QWidget>(QStringLiteral("newCustomerSave")), Qt::LeftButton);
    settle();
    EXPECT_NE(find<QWidget>(QStringLiteral("newCustomerContent")), nullptr);

    name->clear();
    // The surrounding spaces are trimmed on saving, since the list is expected to show the name
    // without them.
    QTest::keyClicks(name, QStringLiteral("  Dilshod Rahimov "));
    QTest::keyClicks(find<QLineEdit>(QStringLiteral("newCustomerPhone")), QStringLiteral("+998 90 000 11 22"));
    QTest::mouseClick(find<QWidget>(QStringLiteral("newCustomerSave")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return names().contains(QStringLiteral("Dilshod Rahimov")); }));
    EXPECT_TRUE(waitUntil([&] { return find<QWidget>(QStringLiteral("newCustomerContent")) == nullptr; }));
    const auto row = testkit::row(db(), "SELECT phone, branch_id FROM customers WHERE name = 'Dilshod Rahimov'");
    EXPECT_EQ(row.at("phone"), "+998 90 000 11 22");
    EXPECT_EQ(row.at("branch_id"), "b1");
    // Exactly one customer event is queued for sync, and the new row takes branch b1.
    EXPECT_EQ(testkit::scalar(db(), "SELECT COUNT(*) FROM sync_queue WHERE entity_type = 'customer'"), "1");
}

TEST_F(CustomersScreenTest, RefreshDownloadsAgainAndADebtChangeElsewhereReloads) {
    showCustomers();
    // From here on, a customers download returns this one customer, whom the local database lacks.
    server.on("GET", "/api/v1/customers",
              ScriptedReply::json({{"data", json::array({{{"id", 501}, {"name", "Server Mijoz"}, {"debt_balance", 9000},
                                                          {"branch_id", "b1"}}})}}));
    // F5 on the list starts the second download counted below.
    QTest::keyClick(find<QListView>(QStringLiteral("customerList")), Qt::Key_F5);
    ASSERT_TRUE(waitUntil([&] { return names().contains(QStringLiteral("Server Mijoz")); }));
    EXPECT_EQ(server.requests("GET", "/api/v1/customers").size(), 2u);

    search(QStringLiteral("a"));
    // Written straight to the database, so the screen only hears of it through the dirty counter
    // raised next.
    addCustomer("new", "Zafar Aliyev", "", "b1", 30000);
    const auto dirty = container->read(customersDirtyProvider);
    dirty->set(dirty->state() + 1);  // as a credit sale does
    ASSERT_TRUE(waitUntil([&] { return names().contains(QStringLiteral("Zafar Aliyev")); }));
    EXPECT_EQ(find<QLineEdit>(QStringLiteral("customerSearch"))->text(), QStringLiteral("a"));  // the search stays
}

TEST(RepayAmount, IsNeverMoreThanTheDebtNorBelowZero) {
    struct Case {
        double typed;
        double debt;
        double taken;
    };
    // The amount is held within 0 and the debt. 200000 against 120000 gives 120000, any amount
    // against a zero debt gives 0, and -5 gives 0.
    const Case cases[] = {{50000, 120000, 50000}, {200000, 120000, 120000}, {0, 120000, 0}, {5000, 0, 0}, {-5, 100, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(CustomerController::repayAmount(c.typed, c.debt), c.taken) << c.typed << " of " << c.debt;
    }
}

}  // namespace
}  // namespace savdix
