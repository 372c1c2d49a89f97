#pragma once

#include "core/models/sale.h"
#include "core/pos/sale_repository.h"

#include <QString>

#include <map>
#include <vector>

namespace savdix {

// The refund being prepared on a stored record: its lines, what earlier refunds took back of
// each product, and how much of each line stays with the customer. Every figure the detail
// screen shows is read from here; the screen keeps a plan and replaces it at each step.
//
// Earlier refunds are counted per product, not per line: two lines of one product are each
// measured against everything returned of that product.
class RefundPlan {
public:
    RefundPlan() = default;
    // Nothing selected: every line keeps all of what can still be returned.
    RefundPlan(bool isRefund, std::vector<SaleItem> lines, std::map<QString, double> returnedByProduct);

    bool isRefund() const { return isRefund_; }
    const std::vector<SaleItem>& lines() const { return lines_; }

    // Already returned of the line's product (0 on a refund record).
    double returned(const SaleItem& line) const;
    // What can still be returned of the line: its quantity less what was returned, at least 0.
    double returnable(const SaleItem& line) const;
    // What stays with the customer in this refund.
    double remaining(const SaleItem& line) const;
    // What this refund takes back of the line, and its amount in proportion to the line total.
    double refundQty(const SaleItem& line) const;
    double lineRefund(const SaleItem& line) const;
    // The amount of the line that earlier refunds returned.
    double refundedAmount(const SaleItem& line) const;
    // Some of the product was returned and nothing of the line is left to return.
    bool fullyReturned(const SaleItem& line) const;

    double refundTotal() const;
    double alreadyRefundedTotal() const;
    bool anySelected() const;
    bool hasRefundable() const;
    // A sale (never a refund record) with something left to return.
    bool refundAllowed() const { return !isRefund_ && hasRefundable(); }

    // One unit more (+1) or less (-1) stays with the customer, held between 0 and the
    // returnable: a weighed 1.5 goes 1.5 → 0.5 → 0 and back 0 → 1 → 1.5.
    RefundPlan stepped(const QString& lineId, int direction) const;
    // "Refund all" when nothing is selected (everything returnable is taken back), "Clear"
    // otherwise (nothing is).
    RefundPlan toggled() const;

    // The lines this refund returns, with their quantities, in line order.
    std::vector<RefundLine> selection() const;

private:
    bool isRefund_ = false;
    std::vector<SaleItem> lines_;
    std::map<QString, double> returnedByProduct_;
    std::map<QString, double> remaining_;  // line id → quantity kept
};

}  // namespace savdix
