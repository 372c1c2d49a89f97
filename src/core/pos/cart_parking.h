#pragma once

#include "core/models/parked_cart.h"

#include <QCoroTask>
#include <QString>

#include <memory>

namespace savdix {

class CartController;
class ParkRepository;
class ProviderContainer;

// Holding the cart and taking a held one back, for the signed-in user (nothing is kept without
// a session). Every change invalidates the list of held carts, so the cart panel's count and an
// open sheet follow at once. Failures of the store are thrown (DbError, FormatError for a list
// that cannot be read) before the cart is touched.
class CartParking {
public:
    explicit CartParking(ProviderContainer& container);

    // "Mijoz 3": the label of a cart held when `heldCount` are held already.
    static QString labelFor(int heldCount);

    // How many carts the user holds now.
    QCoro::Task<int> heldCount();

    // Holds the cart's lines under `label` and takes them out of the cart. Lines that entered
    // while the store was written stay in the cart.
    QCoro::Task<void> hold(QString label);

    struct Resumed {
        ParkedCart cart;
        bool heldCurrent = false;  // the cart had lines, which are held now under "Mijoz n+1"
    };
    // Puts the held cart back into the cart, holding a cart that has lines first.
    QCoro::Task<Resumed> resume(ParkedCart chosen);

    QCoro::Task<void> remove(QString cartId);

private:
    QString userId() const;
    ParkedCart cartOfLines(QString label) const;
    void listChanged();

    ProviderContainer& container_;
    std::shared_ptr<CartController> cart_;
    std::shared_ptr<ParkRepository> repo_;
};

}  // namespace savdix
