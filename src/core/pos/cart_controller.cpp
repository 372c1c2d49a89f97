/*
 * Keeps the point-of-sale cart as a state of lines plus a checking-out flag. Every edit builds a
 * new line vector and hands it to setLines, which keeps the flag. Totals are sums over the current
 * lines. checkout validates the payments, copies the lines, builds a Sale from them, sets the flag
 * and awaits the repository's commitSale. Afterwards it takes only the sold quantities out of
 * whatever the cart then holds, so edits made during the commit survive.
 */
#include "core/pos/cart_controller.h"

#include "core/common/errors.h"
#include "core/pos/sale_repository.h"

#include <QPointer>

#include <algorithm>
#include <cmath>

namespace savdix {

namespace {

// What is wrong with an entry, or nothing.
std::optional<QString> entryFault(const PaymentEntry& entry) {
    // The checks run in this order and the first fault found is reported, so an entry with no
    // method and a NaN amount reports the missing method.
    if (entry.method.isEmpty()) {
        return QStringLiteral("A payment has no method");
    }
    if (!std::isfinite(entry.amount)) {
        return QStringLiteral("A payment amount is not a number");
    }
    // A tendered amount is optional; only one that is present must be finite.
    if (entry.tendered && !std::isfinite(*entry.tendered)) {
        return QStringLiteral("A tendered amount is not a number");
    }
    return std::nullopt;
}

// A quantity this close to 0 is nothing left over, not a line of 0.0000001 kg.
constexpr double leftoverEpsilon = 1e-9;

// The cart after `sold` was recorded: each sold quantity leaves its line; what was added to a
// line while the commit ran stays, at the discount of the quantity that stays.
std::vector<CartLine> withoutSold(const std::vector<CartLine>& current,
                                  const std::vector<CartLine>& sold) {
    // Lines are matched by product id. Example: current 4 kg, sold 3 kg gives a 1 kg line. A line
    // removed during the commit is not brought back.
    std::vector<CartLine> rest;
    rest.reserve(current.size());
    for (const auto& line : current) {
        const auto found = std::find_if(sold.begin(), sold.end(), [&](const CartLine& s) {
            return s.product.id == line.product.id;
        });
        if (found == sold.end()) {
            rest.push_back(line);
        } else if (line.quantity - found->quantity > leftoverEpsilon) {
            rest.push_back(line.withQuantity(line.quantity - found->quantity));
        }
    }
    return rest;
}

}  // namespace

CartController::CartController(std::shared_ptr<SaleRepository> sales, std::shared_ptr<Clock> clock,
                               UuidGenerator newId)
    : sales_(std::move(sales)), clock_(std::move(clock)), newId_(std::move(newId)) {}

bool CartController::addProduct(const Product& product, double quantity) {
    // !(quantity > 0) also rejects NaN, which fails every comparison; isfinite rejects infinity.
    if (!(quantity > 0) || !std::isfinite(quantity)) {
        return false;
    }
    const auto& current = lines();
    const auto found = std::find_if(current.begin(), current.end(), [&](const CartLine& line) {
        return line.product.id == product.id;
    });
    const double next = (found != current.end() ? found->quantity : 0.0) + quantity;
    // The stock check uses the combined quantity. With stock 5 and 3 already in the cart, adding 3
    // gives 6 and is refused, leaving the cart unchanged.
    if (product.trackStock && next > product.stock) {
        return false;
    }

    std::vector<CartLine> updated;
    updated.reserve(current.size() + 1);
    // The new or merged line goes first and the other lines keep their order, so the last product
    // touched is at the top.
    if (found == current.end()) {
        updated.push_back(CartLine::of(product, quantity));
        updated.insert(updated.end(), current.begin(), current.end());
    } else {
        updated.push_back(found->withQuantity(next));
        for (const auto& line : current) {
            if (line.product.id != product.id) {
                updated.push_back(line);
            }
        }
    }
    setLines(std::move(updated));
    return true;
}

bool CartController::setQuantity(const QString& productId, double quantity) {
    bool cut = false;
    std::vector<CartLine> updated;
    updated.reserve(lines().size());
    for (const auto& line : lines()) {
        if (line.product.id != productId) {
            updated.push_back(line);
            continue;
        }
        double next = quantity;
        // The quantity is clamped to stock. With stock 4, a request for 6 sets 4 and the call
        // returns false. An unknown id leaves the lines as they were and returns true.
        if (line.product.trackStock && line.product.stock < quantity) {
            next = line.product.stock;
            cut = true;
        }
        // Zero, a negative value, NaN or a stock clamped to 0 or below removes the line instead of
        // keeping an empty one.
        if (next > 0) {
            updated.push_back(line.withQuantity(next));
        }
    }
    setLines(std::move(updated));
    return !cut;
}

void CartController::removeLine(const QString& productId) {
    std::vector<CartLine> updated;
    for (const auto& line : lines()) {
        if (line.product.id != productId) {
            updated.push_back(line);
        }
    }
    setLines(std::move(updated));
}

void CartController::clear() {
    setLines({});
}

void CartController::restore(std::vector<CartLine> restored) {
    setLines(std::move(restored));
}

void CartController::setLines(std::vector<CartLine> lines) {
    // The flag is carried over, so a line edit never ends a running checkout. setCheckingOut
    // likewise keeps the lines.
    setState(CartState{std::move(lines), state().checkingOut});
}

void CartController::setCheckingOut(bool running) {
    setState(CartState{state().lines, running});
}

double CartController::total() const {
    double sum = 0.0;
    for (const auto& line : lines()) {
        sum += line.lineTotal();
    }
    return sum;
}

double CartController::vatTotal() const {
    double sum = 0.0;
    for (const auto& line : lines()) {
        sum += line.vatAmount();
    }
    return sum;
}

double CartController::discountTotal() const {
    double sum = 0.0;
    for (const auto& line : lines()) {
        sum += line.discount;
    }
    return sum;
}

Sale CartController::buildSale(const PosSession& cashier,
                               const std::vector<PaymentEntry>& payments,
                               const std::optional<QString>& customerId,
                               const std::optional<QString>& shiftId) const {
    Sale sale;
    // The sale, each item and each payment get fresh ids from newId_.
    sale.id = newId_();
    sale.soldAt = clock_->utcIsoNow();
    for (const auto& line : lines()) {
        SaleItem item;
        item.id = newId_();
        item.saleId = sale.id;
        item.productId = line.product.id;
        item.name = line.product.name;
        item.barcode = line.product.barcode;
        item.mxik = line.product.mxik;
        item.quantity = line.quantity;
        item.unitPrice = line.product.sellingPrice;
        item.costPrice = line.product.costPrice;
        item.discount = line.discount;
        item.vatRate = line.product.vatRate;
        item.vatAmount = line.vatAmount();
        item.lineTotal = line.lineTotal();
        sale.items.push_back(std::move(item));
    }
    for (const auto& entry : payments) {
        SalePayment payment;
        payment.id = newId_();
        payment.saleId = sale.id;
        payment.method = entry.method;
        payment.amount = entry.amount;
        payment.tendered = entry.tendered;
        // Example: tendered 50000 against 42000 gives 8000 change. A tendered amount below the
        // amount gives 0, never a negative change.
        payment.change = entry.tendered ? std::max(0.0, *entry.tendered - entry.amount) : 0.0;
        payment.provider = entry.provider;
        sale.payments.push_back(std::move(payment));
    }
    sale.branchId = cashier.branchId;
    sale.terminalId = cashier.terminalId;
    sale.cashierId = cashier.userId;
    sale.cashierCode = cashier.loginCode;
    sale.shiftId = shiftId;
    sale.customerId = customerId;
    sale.type = QString::fromLatin1(Sale::typeSale);
    const double discounts = discountTotal();
    const double amount = total();
    // The subtotal adds the line discounts back onto the total. A total of 90 with discounts of 10
    // gives a subtotal of 100.
    sale.subtotal = amount + discounts;
    sale.discountTotal = discounts;
    sale.vatTotal = vatTotal();
    sale.total = amount;
    return sale;
}

QCoro::Task<Outcome<Sale>> CartController::checkout(PosSession cashier,
                                                    std::vector<PaymentEntry> payments,
                                                    std::optional<QString> customerId,
                                                    std::optional<QString> shiftId) {
    // A second checkout while one runs returns an ignored failure and touches nothing.
    if (isCheckingOut()) {
        co_return Outcome<Sale>::failed(Failure::ignored());
    }
    // Payments are validated before the cart is copied or the flag set, so a fault leaves the
    // state untouched.
    for (const auto& entry : payments) {
        if (auto fault = entryFault(entry)) {
            co_return Outcome<Sale>::failed(Failure::error(*fault));
        }
    }
    // This copy is what gets subtracted after the commit; the live lines may change while the
    // commit is awaited.
    const std::vector<CartLine> sold = lines();
    const Sale sale = buildSale(cashier, payments, customerId, shiftId);
    setCheckingOut(true);

    // The controller may be destroyed while the commit is awaited; self tells whether it still
    // exists before any state is touched.
    QPointer<CartController> self(this);
    std::optional<Failure> failure;
    try {
        co_await sales_->commitSale(sale);
    } catch (...) {
        // Any exception from the commit is turned into the returned Failure.
        failure = Failure::of(std::current_exception());
    }
    if (failure) {
        // On failure only the flag is cleared; the lines stay, so the same cart can be checked out
        // again.
        if (self) {
            setCheckingOut(false);
        }
        co_return Outcome<Sale>::failed(*failure);
    }
    if (!self) {
        // The sale was committed even though the controller is gone, so success is still reported.
        co_return Outcome<Sale>::success(sale);
    }
    // This works on the current lines rather than on sold, so products added during the commit
    // stay in the cart.
    setState(CartState{withoutSold(lines(), sold), false});
    co_return Outcome<Sale>::success(sale);
}

}  // namespace savdix
