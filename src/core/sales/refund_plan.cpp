/*
 * Derives every refund figure from remaining_, which maps each line id to the quantity the
 * customer keeps, measured against the returnable quantity. stepped and toggled copy the plan and
 * change only remaining_, so the plan they are called on stays as it was.
 */
#include "core/sales/refund_plan.h"

#include <algorithm>

namespace savdix {

RefundPlan::RefundPlan(bool isRefund, std::vector<SaleItem> lines,
                       std::map<QString, double> returnedByProduct)
    : isRefund_(isRefund), lines_(std::move(lines)), returnedByProduct_(std::move(returnedByProduct)) {
    // A refund record has nothing returned against it, so the per-product counts are dropped and
    // every line is returnable in full.
    if (isRefund_) {
        returnedByProduct_.clear();
    }
    for (const SaleItem& line : lines_) {
        // Starting with remaining equal to returnable makes refundQty 0 on every line, so nothing
        // is selected.
        remaining_[line.id] = returnable(line);
    }
}

double RefundPlan::returned(const SaleItem& line) const {
    const auto it = returnedByProduct_.find(line.productId);
    return it == returnedByProduct_.end() ? 0.0 : it->second;
}

double RefundPlan::returnable(const SaleItem& line) const {
    return std::max(0.0, line.quantity - returned(line));
}

double RefundPlan::remaining(const SaleItem& line) const {
    const auto it = remaining_.find(line.id);
    return it == remaining_.end() ? 0.0 : it->second;
}

double RefundPlan::refundQty(const SaleItem& line) const {
    // Example: quantity 3 with 1 returned earlier and 0.5 kept gives returnable 2 and a refund
    // quantity of 1.5.
    return std::max(0.0, returnable(line) - remaining(line));
}

double RefundPlan::lineRefund(const SaleItem& line) const {
    // The unit price is lineTotal / quantity, so a line total of 30000 over 3 units refunding 1.5
    // gives 15000. A zero quantity yields 0 instead of dividing.
    return line.quantity == 0 ? 0.0 : line.lineTotal / line.quantity * refundQty(line);
}

double RefundPlan::refundedAmount(const SaleItem& line) const {
    return line.quantity == 0 ? 0.0 : line.lineTotal / line.quantity * returned(line);
}

bool RefundPlan::fullyReturned(const SaleItem& line) const {
    return !isRefund_ && returned(line) > 0 && returnable(line) <= 0;
}

double RefundPlan::refundTotal() const {
    double total = 0;
    for (const SaleItem& line : lines_) {
        total += lineRefund(line);
    }
    return total;
}

double RefundPlan::alreadyRefundedTotal() const {
    double total = 0;
    for (const SaleItem& line : lines_) {
        total += refundedAmount(line);
    }
    return total;
}

bool RefundPlan::anySelected() const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [this](const SaleItem& line) { return refundQty(line) > 0; });
}

bool RefundPlan::hasRefundable() const {
    return std::any_of(lines_.begin(), lines_.end(),
                       [this](const SaleItem& line) { return returnable(line) > 0; });
}

RefundPlan RefundPlan::stepped(const QString& lineId, int direction) const {
    RefundPlan next = *this;
    for (const SaleItem& line : lines_) {
        if (line.id == lineId) {
            // The step is clamped, so a weighed remainder below one unit goes straight to 0, and
            // stepping up stops at the returnable.
            next.remaining_[line.id] =
                std::clamp(remaining(line) + (direction < 0 ? -1.0 : 1.0), 0.0, returnable(line));
        }
    }
    return next;
}

RefundPlan RefundPlan::toggled() const {
    RefundPlan next = *this;
    // The choice is made once from the current plan, so every line is set the same way.
    const bool clear = anySelected();
    for (const SaleItem& line : lines_) {
        next.remaining_[line.id] = clear ? returnable(line) : 0.0;
    }
    return next;
}

std::vector<RefundLine> RefundPlan::selection() const {
    std::vector<RefundLine> chosen;
    for (const SaleItem& line : lines_) {
        const double quantity = refundQty(line);
        if (quantity > 0) {
            chosen.push_back(RefundLine{line, quantity});
        }
    }
    return chosen;
}

}  // namespace savdix
