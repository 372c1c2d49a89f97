#pragma once

#include "core/common/clock.h"
#include "core/common/serial_worker.h"
#include "core/receipt/receipt_print_target.h"

#include <QPrinter>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

namespace savdix {

// Makes the printer a receipt goes to, or nothing when there is none.
using PrinterFactory = std::function<std::unique_ptr<QPrinter>()>;

// The system's default printer; nothing when the system has none.
std::unique_ptr<QPrinter> defaultSystemPrinter();

// Prints receipt texts through Qt's printing: a copy of each text is kept as
// `<temp>/savdix_receipts/chek-<ms>.txt` (UTF-8, never deleted), then its lines are drawn in a
// 9-point monospace font from the top of the printable area, onto further pages as needed; a
// line never straddles two pages. Files and painting run on a thread of their own.
class ReceiptPrinter final : public ReceiptPrintTarget {
public:
    ReceiptPrinter(QString tempDir, std::shared_ptr<Clock> clock,
                   PrinterFactory makePrinter = &defaultSystemPrinter);
    ~ReceiptPrinter() override;

    QCoro::Task<bool> printTextDirect(QString text) override;

    static QString receiptFolder(const QString& tempDir);
    // The lines as printed: split at "\n" or "\r\n", so trailing line feeds feed paper.
    static QStringList printedLines(const QString& text);

private:
    QString tempDir_;
    std::shared_ptr<Clock> clock_;
    PrinterFactory makePrinter_;
    std::unique_ptr<SerialWorker> worker_;
};

}  // namespace savdix
