#include "pay_fixture.h"

#include "ui/kit/brand_button.h"
#include "ui/pay/payment_sheet.h"

#include <QLineEdit>

namespace savdix {
namespace {

using testkit::PayTest;
using testkit::waitUntil;

class PaymentSheetTest : public PayTest {};

TEST_F(PaymentSheetTest, CashTenderedIsRecorded) {
    ringUp(QStringLiteral("p"), 42300);
    auto running = testkit::start(openPaymentSheet(window.get(), *container, 42300));
    settle();
    auto* field = find<QLineEdit>(QStringLiteral("tenderedField"));
    ASSERT_NE(field, nullptr);
    QTest::keyClicks(field, QStringLiteral("50000"));
    QTest::mouseClick(find(QStringLiteral("paymentConfirm")), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return running->done; }));
    ASSERT_TRUE(running->result.has_value());
    ASSERT_EQ(running->result->payments.size(), 1u);
    EXPECT_EQ(running->result->payments[0].tendered, std::optional<double>(50000));
    EXPECT_EQ(salesCount(), 1);
}

}  // namespace
}  // namespace savdix
