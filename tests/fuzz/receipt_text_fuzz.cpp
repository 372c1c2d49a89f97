// The receipt text with hostile names: the input is split at line feeds into the shop, the
// cashier, the terminal and the names of the lines; the bytes of the last field set
// quantities and prices. Invalid UTF-8, control characters, right-to-left text, combining
// marks and very long names all come through here.
#include "core/receipt/receipt_text.h"
#include "fuzz_input.h"

#include <QStringList>

using namespace savdix;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QStringList fields = fuzz::text(fuzz::bytes(data, size)).split(QLatin1Char('\n'));
    const auto field = [&](int i) { return i < fields.size() ? fields[i] : QString(); };
    Sale sale;
    sale.soldAt = QStringLiteral("2026-12-15T09:30:00.000Z");
    for (int i = 3; i < fields.size() && i < 40; ++i) {
        SaleItem item;
        item.name = fields[i];
        item.quantity = (i % 7) + static_cast<double>(fields[i].size() % 1000) / 1000;
        item.unitPrice = static_cast<double>(fields[i].size()) * 1000;
        item.lineTotal = item.quantity * item.unitPrice;
        sale.total += item.lineTotal;
        sale.items.push_back(item);
    }
    SalePayment cash;
    cash.method = QStringLiteral("cash");
    cash.amount = sale.total;
    cash.tendered = sale.total + 500;
    cash.change = 500;
    sale.payments.push_back(cash);
    for (const int paper : {58, 80}) {
        const QString first = buildReceiptText(sale, field(0), field(1), field(0), field(2), paper);
        const QString second = buildReceiptText(sale, field(0), field(1), field(0), field(2), paper);
        fuzz::require(first == second, "a receipt is the same text every time");
        fuzz::require(first.contains(QStringLiteral("Xaridingiz uchun rahmat!")), "a receipt ends with its thanks");
    }
    return 0;
}
