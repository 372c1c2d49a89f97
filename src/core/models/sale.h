#pragma once

#include <QString>

#include <nlohmann/json.hpp>

#include <optional>
#include <vector>

namespace savdix {

// One line of a sale or refund. The keys of toMap are the columns of `sale_items`.
struct SaleItem {
    QString id;
    QString saleId;
    QString productId;
    QString name;
    std::optional<QString> barcode;
    std::optional<QString> mxik;
    double quantity = 0;
    double unitPrice = 0;
    double costPrice = 0;
    double discount = 0;   // of the whole line, in so'm
    double vatRate = 0;
    double vatAmount = 0;  // contained in lineTotal: prices include VAT
    double lineTotal = 0;
    std::optional<QString> markCode;

    // The fourteen members in field order; absent texts as null, every amount a JSON real.
    nlohmann::ordered_json toMap() const;
    // A `sale_items` row. Absent texts are empty and absent numbers 0; a member of the wrong
    // type throws FormatError.
    static SaleItem fromRow(const nlohmann::ordered_json& row);

    bool operator==(const SaleItem&) const = default;
};

// One payment of a sale or refund. The keys of toMap are the columns of `payments`.
struct SalePayment {
    QString id;
    QString saleId;
    QString method;  // "cash", "card", "mobile" or "credit"
    double amount = 0;
    std::optional<double> tendered;  // handed over; cash only
    double change = 0;
    std::optional<QString> reference;
    std::optional<QString> provider;  // for "mobile": "click", "uzum", "payme" or "other"

    nlohmann::ordered_json toMap() const;
    // A `payments` row. An absent method is "cash", absent amounts 0; a member of the wrong
    // type throws FormatError.
    static SalePayment fromRow(const nlohmann::ordered_json& row);

    bool operator==(const SalePayment&) const = default;
};

// A sale or a refund (the same record, told apart by `type`) with its lines and payments.
struct Sale {
    static constexpr const char* typeSale = "sale";
    static constexpr const char* typeRefund = "refund";
    // A row written by the till is always in these states until the server acknowledges it.
    static constexpr const char* statusCompleted = "completed";
    static constexpr const char* syncLocal = "local";
    static constexpr const char* fiscalPending = "pending";

    QString id;
    QString branchId;
    QString terminalId;
    std::optional<QString> shiftId;
    QString cashierId;
    std::optional<QString> cashierCode;
    std::optional<QString> customerId;
    std::optional<QString> receiptNumber;
    QString type = QString::fromLatin1(typeSale);
    std::optional<QString> refundOf;
    double subtotal = 0;
    double discountTotal = 0;
    double vatTotal = 0;
    double total = 0;
    QString soldAt;  // UTC, "yyyy-MM-ddTHH:mm:ss.zzzZ"
    std::vector<SaleItem> items;
    std::vector<SalePayment> payments;

    bool isRefund() const { return type == QLatin1String(typeRefund); }
    // What this sale puts on its customer's credit: the sum of its "credit" payments (0 for a
    // refund, which never changes a debt).
    double creditAmount() const;

    // The `sales` row: eighteen members, the three states included; the fiscal columns and
    // synced_at are left to whoever learns them.
    nlohmann::ordered_json toRow() const;
    // What the server receives: the row without cashier_code, then "items" and "payments".
    nlohmann::ordered_json toSyncPayload() const;

    Sale withItems(std::vector<SaleItem> next) const {
        Sale copy = *this;
        copy.items = std::move(next);
        return copy;
    }
    Sale withPayments(std::vector<SalePayment> next) const {
        Sale copy = *this;
        copy.payments = std::move(next);
        return copy;
    }

    bool operator==(const Sale&) const = default;
};

}  // namespace savdix
