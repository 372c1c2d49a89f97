#pragma once

#include "core/theme/app_colors.h"

#include "core/models/cart_line.h"
#include "ui/kit/retranslatable.h"

#include <QWidget>

#include <memory>

class QLabel;
class QScrollArea;
class QStackedWidget;
class QToolButton;
class QVBoxLayout;

namespace savdix {

class BrandButton;
class CartController;
class ProviderContainer;

// The cart beside (or under) the products: the header with the held-carts chip, a tile per
// line, and the footer with the total, clear and hold (only with lines) and the checkout
// button (only with lines and a signed-in cashier). Drawn from the cart, the session and the
// held carts; what the buttons start is the screen's to run.
//
// Names for tests: `cartTitle`, `heldChip`, `keysButton`, `cartEmpty`, `cartLines`,
// `cartTotal`, `cartClear`, `cartPark`, `checkoutButton`.
class CartPanel : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    static constexpr int tileGap = 8;

    CartPanel(ProviderContainer& container, QWidget* parent = nullptr);

    // The number the chip shows: held carts of the user, 0 while loading or failed.
    int heldCount() const { return heldCount_; }
    void retranslate() override;

Q_SIGNALS:
    void quantityRequested(const savdix::CartLine& line);
    void parkRequested();
    void heldRequested();
    void checkoutRequested();
    void keysRequested();

protected:
    void changeEvent(QEvent* event) override;

private:
    QWidget* buildHeader();
    QWidget* buildFooter();
    void renderLines();
    void renderFooter();
    void renderHeld();
    void restyle();

    AppColors colors_;  // the palette the style sheets were made from
    ProviderContainer& container_;
    std::shared_ptr<CartController> cart_;
    int heldCount_ = 0;

    QLabel* title_ = nullptr;
    QToolButton* keys_ = nullptr;
    QToolButton* held_ = nullptr;
    QStackedWidget* body_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* emptyText_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    QWidget* list_ = nullptr;
    QVBoxLayout* listLayout_ = nullptr;
    QWidget* footer_ = nullptr;
    QLabel* totalCaption_ = nullptr;
    QLabel* total_ = nullptr;
    QToolButton* clear_ = nullptr;
    QToolButton* park_ = nullptr;
    BrandButton* checkout_ = nullptr;
};

}  // namespace savdix
