/*
 * Builds a receipt as a stack of labels inside a near-white frame. The constructor walks the sale
 * from top to bottom (header, cashier, items, totals, payments, change, thanks) and calls three
 * helpers that each append to the one vertical layout `column_`. addRow pairs a left and a right
 * label and numbers both with `rows_`, so the names follow the order in which rows are added.
 * addRule and addCentred add labels that are not numbered. Every label's font comes from
 * paperFont, so rows differ only in pixel size and weight.
 */
#include "ui/pay/receipt_paper.h"

#include "core/format/number_text.h"

#include <QFontDatabase>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace savdix {

namespace {

// Paper stays paper in every theme: near-white with black text.
constexpr const char* paperStyle =
    "QFrame#receiptPaper { background: #FCFCFA; border: 1px solid #D9DDD9; border-radius: 6px; }"
    "QFrame#receiptPaper QLabel { color: #000000; background: transparent; }"
    "QFrame#receiptPaper QLabel[receiptRule=\"true\"] { color: #8A8F8C; }";

// The one font source for the paper: the system fixed-pitch font at the requested pixel size and
// weight.
QFont paperFont(int pixelSize, bool bold) {
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setStyleHint(QFont::Monospace);
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace

// Maps a stored method code to its on-screen label. Any other code, such as a mobile provider's,
// is shown exactly as stored.
QString ReceiptPaper::payLabel(const QString& method) {
    if (method == QLatin1String("cash")) {
        return QStringLiteral("Naqd");
    }
    if (method == QLatin1String("card")) {
        return QStringLiteral("Karta");
    }
    if (method == QLatin1String("qr")) {
        return QStringLiteral("QR / Click");
    }
    if (method == QLatin1String("credit")) {
        return QStringLiteral("Nasiya");
    }
    if (method == QLatin1String("bonus")) {
        return QStringLiteral("Bonus");
    }
    return method;
}

ReceiptPaper::ReceiptPaper(const Sale& sale, const ReceiptHeader& header, QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("receiptPaper"));
    setStyleSheet(QString::fromLatin1(paperStyle));
    column_ = new QVBoxLayout(this);
    column_->setContentsMargins(18, 16, 18, 16);
    column_->setSpacing(3);

    // The order of the calls below is the order of the rows from the top, and so it also sets the
    // numbers in the receiptLeft/receiptRight names.
    addCentred(header.title, 17, true, QStringLiteral("receiptTitle"));
    addRule();
    addRow(QStringLiteral("Chek"), header.soldAt);
    if (header.cashierName) {
        addRow(QStringLiteral("Kassir"), *header.cashierName);
    }
    addRule();
    // Each item takes two lines: a wrapping name label that is not a numbered row, then a numbered
    // row of "quantity x unit price" against the line total.
    for (const SaleItem& item : sale.items) {
        auto* name = new QLabel(item.name, this);
        name->setFont(paperFont(13, false));
        // paperFont gives a non-bold font, so the weight is raised to DemiBold on a copy and set
        // again.
        QFont semi = name->font();
        semi.setWeight(QFont::DemiBold);
        name->setFont(semi);
        name->setWordWrap(true);
        column_->addWidget(name);
        addRow(formatReceiptQuantity(item.quantity) + QStringLiteral(" x ") + formatWholeAmount(item.unitPrice),
               formatWholeAmount(item.lineTotal));
    }
    addRule();
    // Discount and VAT rows appear only when they are above zero, so the row number of JAMI
    // changes with them.
    if (sale.discountTotal > 0) {
        addRow(QStringLiteral("Chegirma"), QStringLiteral("-") + formatWholeAmount(sale.discountTotal));
    }
    if (sale.vatTotal > 0) {
        addRow(QStringLiteral("QQS"), formatWholeAmount(sale.vatTotal));
    }
    addRow(QStringLiteral("JAMI"), formatWholeAmount(sale.total) + QStringLiteral(" soʻm"), 16, true);
    addRule();
    // Only the first cash payment's change is printed, and only when some cash payment recorded a
    // tendered amount above zero. Example: cash A with no tendered amount, then cash B with 50000
    // tendered gives one Qaytim row carrying A's change.
    const SalePayment* firstCash = nullptr;
    bool handedOver = false;
    for (const SalePayment& payment : sale.payments) {
        addRow(payLabel(payment.method), formatWholeAmount(payment.amount));
        if (payment.method == QLatin1String("cash")) {
            if (!firstCash) {
                firstCash = &payment;
            }
            handedOver = handedOver || payment.tendered.value_or(0) > 0;
        }
    }
    if (handedOver && firstCash) {
        addRow(QStringLiteral("Qaytim"), formatWholeAmount(firstCash->change));
    }
    addRule();
    addCentred(QStringLiteral("Xaridingiz uchun rahmat!"), 12, false, QStringLiteral("receiptThanks"));
}

// The item rows use the defaults of 13 px and not bold; JAMI passes 16 px bold.
void ReceiptPaper::addRow(const QString& left, const QString& right, int pixelSize, bool bold) {
    auto* line = new QHBoxLayout();
    line->setSpacing(12);
    auto* l = new QLabel(left, this);
    // `rows_` is read before it is incremented, so the first row is receiptLeft0 with
    // receiptRight0.
    l->setObjectName(QStringLiteral("receiptLeft%1").arg(rows_));
    l->setWordWrap(true);
    auto* r = new QLabel(right, this);
    r->setObjectName(QStringLiteral("receiptRight%1").arg(rows_));
    r->setAlignment(Qt::AlignRight | Qt::AlignTop);
    for (QLabel* label : {l, r}) {
        label->setFont(paperFont(pixelSize, bold));
    }
    ++rows_;
    // The left text stretches and wraps. The amount keeps its natural width at the top, so a
    // wrapped left text does not push it down.
    line->addWidget(l, 1);
    line->addWidget(r, 0, Qt::AlignTop);
    column_->addLayout(line);
}

void ReceiptPaper::addRule() {
    // The stylesheet greys this label out through the receiptRule property.
    auto* rule = new QLabel(QString(32, QLatin1Char('-')), this);
    rule->setProperty("receiptRule", true);
    rule->setFont(paperFont(13, false));
    // Clipped to one line, whatever the paper's width.
    rule->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    column_->addWidget(rule);
}

// The object name lets the title and the thanks line be found by name.
void ReceiptPaper::addCentred(const QString& text, int pixelSize, bool bold, const QString& name) {
    auto* label = new QLabel(text, this);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
    label->setFont(paperFont(pixelSize, bold));
    column_->addWidget(label);
}

}  // namespace savdix
