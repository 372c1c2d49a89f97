#include "platform/print/receipt_printer.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>

namespace savdix {

namespace {

// Writes the text to a new file named after the moment; a name already taken (two prints in
// one millisecond) moves on to the next millisecond rather than overwrite a kept receipt.
QString writeReceiptFile(const QString& folder, qint64 millis, const QByteArray& utf8) {
    if (!QDir().mkpath(folder)) {
        return {};
    }
    for (int attempt = 0; attempt < 1000; ++attempt) {
        QFile file(QDir(folder).filePath(QStringLiteral("chek-%1.txt").arg(millis + attempt)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
            if (file.exists()) {
                continue;
            }
            return {};
        }
        if (file.write(utf8) != utf8.size() || !file.flush()) {
            return {};
        }
        file.close();
        return file.fileName();
    }
    return {};
}

QFont receiptFont() {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    // The till printers' usual font where the system has it.
    if (QFontDatabase::hasFamily(QStringLiteral("Consolas"))) {
        font.setFamily(QStringLiteral("Consolas"));
    }
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    font.setPointSizeF(9);
    return font;
}

bool paint(QPrinter& printer, const QStringList& lines) {
    printer.setDocName(QStringLiteral("savdix chek"));
    QPainter painter;
    if (!painter.begin(&printer)) {
        return false;
    }
    const QFont font = receiptFont();
    painter.setFont(font);
    painter.setPen(Qt::black);
    const QFontMetricsF metrics(font, &printer);
    const qreal lineHeight = metrics.height();
    // The painter's origin is the top left of the page's margins.
    const qreal bottom = printer.pageLayout().paintRectPixels(printer.resolution()).height();

    qreal y = 0;
    for (const QString& line : lines) {
        // A line that does not fit goes to the next page; one taller than a whole page is
        // drawn anyway rather than asking for pages forever.
        if (y > 0 && y + lineHeight > bottom) {
            if (!printer.newPage()) {
                painter.end();
                return false;
            }
            y = 0;
        }
        painter.drawText(QPointF(0, y + metrics.ascent()), line);
        y += lineHeight;
    }
    return painter.end() && printer.printerState() != QPrinter::Error;
}

}  // namespace

std::unique_ptr<QPrinter> defaultSystemPrinter() {
    const QPrinterInfo info = QPrinterInfo::defaultPrinter();
    if (info.isNull()) {
        return nullptr;
    }
    return std::make_unique<QPrinter>(info, QPrinter::HighResolution);
}

ReceiptPrinter::ReceiptPrinter(QString tempDir, std::shared_ptr<Clock> clock,
                               PrinterFactory makePrinter)
    : tempDir_(std::move(tempDir)),
      clock_(std::move(clock)),
      makePrinter_(std::move(makePrinter)),
      worker_(std::make_unique<SerialWorker>("savdix-print")) {}

ReceiptPrinter::~ReceiptPrinter() = default;

QString ReceiptPrinter::receiptFolder(const QString& tempDir) {
    return QDir(tempDir).filePath(QStringLiteral("savdix_receipts"));
}

QStringList ReceiptPrinter::printedLines(const QString& text) {
    static const QRegularExpression lineBreak(QStringLiteral("\r?\n"));
    return text.split(lineBreak);
}

QCoro::Task<bool> ReceiptPrinter::printTextDirect(QString text) {
    try {
        const QString folder = receiptFolder(tempDir_);
        const qint64 millis = clock_->utcNow().toMSecsSinceEpoch();
        // Looking up the default printer asks the spooler (a network printer can take seconds
        // to describe itself), so the printer is made on the worker too, never on the UI thread.
        auto job = [folder, millis, text, makePrinter = makePrinter_]() -> bool {
            try {
                if (writeReceiptFile(folder, millis, text.toUtf8()).isEmpty()) {
                    return false;
                }
                const std::unique_ptr<QPrinter> printer = makePrinter ? makePrinter() : nullptr;
                if (!printer) {
                    return false;
                }
                return paint(*printer, printedLines(text));
            } catch (...) {
                return false;
            }
        };
        co_return co_await worker_->run(std::move(job));
    } catch (...) {
        co_return false;
    }
}

}  // namespace savdix
