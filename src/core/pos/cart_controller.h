#pragma once

#include "core/auth/auth_state.h"
#include "core/common/clock.h"
#include "core/common/outcome.h"
#include "core/common/uuid.h"
#include "core/models/cart_line.h"
#include "core/models/payment_entry.h"
#include "core/models/sale.h"
#include "core/providers/notifier.h"

#include <QCoroTask>

#include <memory>
#include <optional>
#include <vector>

namespace savdix {

class SaleRepository;

// The cart as screens see it: its lines and whether a checkout's commit is running.
struct CartState {
    std::vector<CartLine> lines;
    bool checkingOut = false;

    bool operator==(const CartState&) const = default;
};

// The purchase being rung up: at most one line per product, newest activity first. Every edit
// replaces the whole state, so watchers see the old cart or the new one, never a mix. Edits
// stay possible while a checkout runs (the scanner keeps working behind the payment sheet).
class CartController : public StateNotifier<CartState> {
    Q_OBJECT
public:
    CartController(std::shared_ptr<SaleRepository> sales, std::shared_ptr<Clock> clock,
                   UuidGenerator newId = &newUuid);

    const std::vector<CartLine>& lines() const { return state().lines; }
    bool isCheckingOut() const { return state().checkingOut; }

    // Adds `quantity` (1 for a tap, the weight for a scale label) and moves the line to the
    // top. A merged line keeps its own product record (price, discount) but the stock check
    // uses the record passed in. False, with nothing changed, when a tracked product's stock
    // would be exceeded or the quantity is not a positive number.
    bool addProduct(const Product& product, double quantity);
    // Sets the quantity in place, cut to a tracked product's stock; a quantity of 0 or less
    // drops the line. False when it was cut.
    bool setQuantity(const QString& productId, double quantity);
    void removeLine(const QString& productId);
    void clear();
    // Puts held lines back as they were: no stock check, no new discount, no merging.
    void restore(std::vector<CartLine> lines);

    double total() const;
    double vatTotal() const;
    double discountTotal() const;

    // Records the cart's lines as a sale with the given payments. Once the commit succeeded,
    // exactly what was sold leaves the cart: a line added while the commit ran stays, and a
    // line raised meanwhile keeps the difference. A failed commit leaves every line in place.
    // Fails as `ignored` while another checkout runs (a double press records one sale), as an
    // error before anything is written for an entry with an empty method or an amount (or
    // tendered amount) that is not a finite number, and as an error with the database's text
    // when the commit fails. Never throws.
    QCoro::Task<Outcome<Sale>> checkout(PosSession cashier, std::vector<PaymentEntry> payments,
                                        std::optional<QString> customerId,
                                        std::optional<QString> shiftId);

private:
    void setLines(std::vector<CartLine> lines);
    void setCheckingOut(bool running);

    Sale buildSale(const PosSession& cashier, const std::vector<PaymentEntry>& payments,
                   const std::optional<QString>& customerId,
                   const std::optional<QString>& shiftId) const;

    std::shared_ptr<SaleRepository> sales_;
    std::shared_ptr<Clock> clock_;
    UuidGenerator newId_;
};

}  // namespace savdix
