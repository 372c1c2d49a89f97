/*
 * Reads rows of the local `sales` table and of the sync outbox into the structs that the history,
 * detail and sync screens show. Both readers use the mapread helpers. They fill defaults for
 * absent members and reject an absent sale id or an attempts value that is not a count.
 */
#include "core/models/stored_sale.h"

#include "core/common/errors.h"
#include "core/models/map_read.h"

#include <cmath>

namespace savdix {

StoredSale StoredSale::fromRow(const nlohmann::ordered_json& row) {
    using namespace mapread;
    StoredSale stored;
    Sale& sale = stored.sale;
    // The id is the one member that has no default.
    sale.id = requiredText(row, "id");
    sale.branchId = textOr(row, "branch_id", {});
    sale.terminalId = textOr(row, "terminal_id", {});
    sale.shiftId = optionalText(row, "shift_id");
    sale.cashierId = textOr(row, "cashier_id", {});
    sale.cashierCode = optionalText(row, "cashier_code");
    sale.customerId = optionalText(row, "customer_id");
    sale.receiptNumber = optionalText(row, "receipt_number");
    // A row without a type counts as a sale, never as a refund.
    sale.type = textOr(row, "type", QString::fromLatin1(Sale::typeSale));
    sale.refundOf = optionalText(row, "refund_of");
    sale.subtotal = realOr(row, "subtotal", 0);
    sale.discountTotal = realOr(row, "discount_total", 0);
    sale.vatTotal = realOr(row, "vat_total", 0);
    sale.total = realOr(row, "total", 0);
    sale.soldAt = textOr(row, "sold_at", {});
    // The states are taken as stored; an absent one stays empty rather than taking a default.
    stored.status = textOr(row, "status", {});
    stored.syncStatus = textOr(row, "sync_status", {});
    stored.fiscalStatus = textOr(row, "fiscal_status", {});
    stored.syncedAt = optionalText(row, "synced_at");
    return stored;
}

SyncIssue SyncIssue::fromRow(const nlohmann::ordered_json& row) {
    using namespace mapread;
    SyncIssue issue;
    issue.entityType = textOr(row, "entity_type", {});
    issue.status = textOr(row, "status", {});
    // Read as a real and then checked: NaN, a negative value or anything above 1e9 throws, which
    // keeps the cast within int; 3.7 becomes 3.
    const double attempts = realOr(row, "attempts", 0);
    if (!std::isfinite(attempts) || attempts < 0 || attempts > 1e9) {
        throw FormatError("Member \"attempts\" is not a count");
    }
    issue.attempts = static_cast<int>(attempts);
    issue.lastError = optionalText(row, "last_error");
    issue.createdAt = textOr(row, "created_at", {});
    return issue;
}

}  // namespace savdix
