// The till's real printing path: the system's default printer found through the spooler and
// used with no dialog. A private CUPS scheduler whose default queue writes PDF stands in for
// the shop's receipt printer, and what it wrote is read back.
#include "core/receipt/receipt_text.h"
#include "platform/default_environment.h"
#include "platform/print/receipt_printer.h"
#include "spooler/support/private_cups.h"
#include "testkit/await.h"
#include "testkit/pdf_text.h"
#include "testkit/temp_dir.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QPrinterInfo>

#include <gtest/gtest.h>

namespace savdix {
namespace {

using testkit::await;

// Sets an environment variable for the test's lifetime.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const QByteArray& value)
        : name_(name), had_(qEnvironmentVariableIsSet(name)), old_(qgetenv(name)) {
        qputenv(name, value);
    }
    ~ScopedEnv() { had_ ? qputenv(name_, old_) : qunsetenv(name_); }

private:
    const char* name_;
    bool had_;
    QByteArray old_;
};

Sale weighedAndCountedSale() {
    Sale sale;
    sale.soldAt = QStringLiteral("2026-12-15T09:30:00.000Z");
    const struct {
        const char* name;
        double quantity;
        double price;
    } lines[] = {{"Goʻsht (mol)", 1.25, 98000}, {"Нон бухонка", 3, 4000}, {"Sut 2.5%", 2, 12500}};
    for (const auto& line : lines) {
        SaleItem item;
        item.name = QString::fromUtf8(line.name);
        item.quantity = line.quantity;
        item.unitPrice = line.price;
        item.lineTotal = line.quantity * line.price;
        sale.total += item.lineTotal;
        sale.items.push_back(item);
    }
    SalePayment cash;
    cash.method = QStringLiteral("cash");
    cash.amount = sale.total;
    cash.tendered = 200000;
    cash.change = *cash.tendered - sale.total;
    sale.payments.push_back(cash);
    return sale;
}

TEST(SystemPrinterTest, AReceiptGoesToTheSpoolersDefaultPrinterAndComesOutWholeInOrder) {
    if (!testkit::havePdfToText()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    testkit::TempDir dir;
    QString whyNot;
    // A short folder name: the scheduler's socket lives in it.
    const auto cups = testkit::PrivateCups::start(dir.file(QStringLiteral("c")), &whyNot);
    if (!cups) {
        GTEST_SKIP() << "CUPS cannot start here: " << whyNot.toStdString();
    }
    ASSERT_TRUE(cups->addPdfQueueAsDefault(QStringLiteral("SavdixReceipts"), &whyNot))
        << whyNot.toStdString();

    const ScopedEnv server("CUPS_SERVER", cups->socket().toLocal8Bit());
    const ScopedEnv temp("TMPDIR", dir.path().toLocal8Bit());
    ASSERT_EQ(QPrinterInfo::defaultPrinter().printerName(), QStringLiteral("SavdixReceipts"));

    const QString text = buildReceiptText(weighedAndCountedSale(), std::nullopt, QStringLiteral("Dilnoza"),
                                          QStringLiteral("Barakat market"), QStringLiteral("Kassa 1"), 58);
    // Exactly the printer the till makes: its environment's, on the system's default printer.
    const std::shared_ptr<ReceiptPrintTarget> printer = defaultEnvironment().makeReceiptPrinter();
    ASSERT_TRUE(await(printer->printTextDirect(text)));

    // The job is the spooler's from here on.
    ASSERT_TRUE(cups->waitUntilIdle(60000)) << "the job never finished:\n" << cups->log().toStdString();
    ASSERT_TRUE(QFileInfo::exists(cups->pdfFile())) << "nothing printed:\n" << cups->log().toStdString();

    const QStringList pages = testkit::pdfPages(cups->pdfFile());
    EXPECT_EQ(testkit::comparableLines(pages).join(QLatin1Char('\n')).toStdString(),
              testkit::comparableLines({text}).join(QLatin1Char('\n')).toStdString())
        << "the scheduler's log:\n"
        << cups->log().toStdString();
    EXPECT_TRUE(QFileInfo::exists(ReceiptPrinter::receiptFolder(dir.path())))
        << "the till keeps a copy of every receipt it prints";
}

}  // namespace
}  // namespace savdix
