/*
 * Tests ReceiptPrinter, which keeps each receipt text as a file in its receipt folder and then
 * prints it on a QPrinter obtained from a factory. Printing goes to PDF files in a temporary
 * directory, so page content can be read back with the pdftotext helpers. A fake clock fixes the
 * receipt file names. The cases cover page flow, file naming and encoding, failures that still
 * keep the file, and making the printer off the awaiting thread.
 */
#include "core/receipt/receipt_text.h"
#include "platform/print/receipt_printer.h"
#include "testkit/await.h"
#include "testkit/fake_clock.h"
#include "testkit/pdf_text.h"
#include "testkit/temp_dir.h"

#include <QDir>
#include <QFile>
#include <QPageSize>
#include <QPrinter>
#include <QPrinterInfo>

#include <gtest/gtest.h>

#include <thread>

namespace savdix {
namespace {

using testkit::await;

// Each call makes a new high-resolution PDF printer writing to path; the small A6 page is what
// forces a long receipt onto more than one page.
PrinterFactory pdfPrinter(const QString& path) {
    return [path] {
        auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(path);
        printer->setPageSize(QPageSize(QPageSize::A6));
        return printer;
    };
}

// Builds lines items: item i has quantity i % 4 + 1 (2, 3, 4, 1, ...) and unit price 1000 × i, so
// item 3 is 4 × 3000 = 12000. The name carries i as three zero-padded digits, and one cash payment
// covers the whole total.
Sale longSale(int lines) {
    Sale sale;
    sale.soldAt = QStringLiteral("2026-03-14T09:30:00.000Z");
    for (int i = 1; i <= lines; ++i) {
        SaleItem item;
        item.name = QStringLiteral("Mahsulot %1 o\u02BBrik").arg(i, 3, 10, QLatin1Char('0'));
        item.quantity = i % 4 + 1;
        item.unitPrice = 1000 * i;
        item.lineTotal = item.quantity * item.unitPrice;
        sale.total += item.lineTotal;
        sale.items.push_back(item);
    }
    SalePayment cash;
    cash.method = QStringLiteral("cash");
    cash.amount = sale.total;
    sale.payments.push_back(cash);
    return sale;
}

class ReceiptPrinterTest : public ::testing::Test {
protected:
    QString receiptFolder() const { return ReceiptPrinter::receiptFolder(dir.path()); }

    QStringList receiptFiles() const {
        // Only files named chek-*.txt, sorted by name, so a file for ms comes before ms + 1 when
        // the numbers have the same length.
        return QDir(receiptFolder()).entryList({QStringLiteral("chek-*.txt")}, QDir::Files, QDir::Name);
    }

    testkit::TempDir dir;
    std::shared_ptr<testkit::FakeClock> clock = std::make_shared<testkit::FakeClock>();
};

TEST_F(ReceiptPrinterTest, ALongReceiptFlowsOntoFurtherPagesLineByLineInOrder) {
    if (!testkit::havePdfToText()) {
        GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    }
    const QString pdf = dir.file(QStringLiteral("receipt.pdf"));
    ReceiptPrinter printer(dir.path(), clock, pdfPrinter(pdf));
    // Paper width 80 and no subtitle; the store title is later looked for on the first page.
    const QString text = buildReceiptText(longSale(60), std::nullopt, QStringLiteral("Dilnoza"),
                                          QStringLiteral("Barakat market"), QStringLiteral("Kassa 1"), 80);
    ASSERT_TRUE(await(printer.printTextDirect(text)));

    const QStringList pages = testkit::pdfPages(pdf);
    ASSERT_GT(pages.size(), 1) << "the receipt should need more than one A6 page";

    // Every printed line is found whole on one page, and in the order of the text.
    EXPECT_EQ(testkit::comparableLines(pages), testkit::comparableLines({text}));
    EXPECT_TRUE(pages.first().contains(QStringLiteral("Barakat market")));
    EXPECT_TRUE(pages.last().contains(QStringLiteral("Xaridingiz uchun rahmat!")));
}

TEST_F(ReceiptPrinterTest, EveryPrintKeepsItsOwnUtf8FileWithoutByteOrderMark) {
    ReceiptPrinter printer(dir.path(), clock, pdfPrinter(dir.file(QStringLiteral("a.pdf"))));
    const QString first = QStringLiteral("Do\u02BBkon\n1\u00A0000 som\n\n");
    ASSERT_TRUE(await(printer.printTextDirect(first)));
    // The same millisecond again: the earlier receipt file is kept, not overwritten.
    ASSERT_TRUE(await(printer.printTextDirect(QStringLiteral("second\n"))));

    // File names come from the clock's milliseconds; a second print in the same millisecond gets
    // ms + 1 instead of replacing the first file.
    const qint64 ms = clock->utcNow().toMSecsSinceEpoch();
    EXPECT_EQ(receiptFiles(), QStringList({QStringLiteral("chek-%1.txt").arg(ms),
                                           QStringLiteral("chek-%1.txt").arg(ms + 1)}));
    QFile file(QDir(receiptFolder()).filePath(QStringLiteral("chek-%1.txt").arg(ms)));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The file holds exactly the UTF-8 bytes of the text, so any byte order mark would make the
    // comparison fail.
    EXPECT_EQ(file.readAll(), first.toUtf8());
}

TEST_F(ReceiptPrinterTest, NoPrinterOrAFailedPrintGivesFalseAndKeepsTheFile) {
    struct Case {
        const char* what;
        PrinterFactory factory;
    };
    // Three failures: a factory that returns no printer, an empty factory, and a PDF path in a
    // folder that does not exist.
    const Case cases[] = {
        {"no default printer", [] { return std::unique_ptr<QPrinter>(); }},
        {"no factory at all", PrinterFactory()},
        {"the printer refuses", pdfPrinter(dir.file(QStringLiteral("missing/folder/x.pdf")))},
    };
    int printed = 0;
    for (const auto& test : cases) {
        ReceiptPrinter printer(dir.path(), clock, test.factory);
        // One second forward for each case, so each receipt file gets its own name and the count
        // can grow by one per case.
        clock->advance(std::chrono::seconds(1));
        EXPECT_FALSE(await(printer.printTextDirect(QStringLiteral("Chek\n")))) << test.what;
        // The file count grows even though every print fails: the text is saved before printing is
        // tried.
        EXPECT_EQ(receiptFiles().size(), ++printed) << test.what;
    }
}

TEST_F(ReceiptPrinterTest, ThePrinterIsLookedUpOffTheCallersThread) {
    // Asking the system for its default printer can block on the spooler: it must never
    // happen on the thread that awaits the print (the UI thread in the program).
    const QString pdf = dir.file(QStringLiteral("thread.pdf"));
    const PrinterFactory makePdf = pdfPrinter(pdf);
    std::thread::id madeOn;
    // The factory records the thread it runs on; the copy of makePdf is captured so it stays valid
    // inside the lambda.
    ReceiptPrinter printer(dir.path(), clock, [&madeOn, makePdf] {
        madeOn = std::this_thread::get_id();
        return makePdf();
    });
    ASSERT_TRUE(await(printer.printTextDirect(QStringLiteral("Chek\n"))));
    // A default id would mean the factory never ran.
    EXPECT_NE(madeOn, std::thread::id());
    EXPECT_NE(madeOn, std::this_thread::get_id());
}

TEST_F(ReceiptPrinterTest, TheSystemsDefaultPrinterWhenThereIsNone) {
    if (!QPrinterInfo::defaultPrinter().isNull()) {
        GTEST_SKIP() << "this machine has a default printer; nothing is printed on it from a test";
    }
    EXPECT_EQ(defaultSystemPrinter(), nullptr);
    // Without a factory the printer falls back to the system default, which is null here, so the
    // print fails but the file is still kept.
    ReceiptPrinter printer(dir.path(), clock);
    EXPECT_FALSE(await(printer.printTextDirect(QStringLiteral("Chek\n"))));
    EXPECT_EQ(receiptFiles().size(), 1);
}

}  // namespace
}  // namespace savdix
