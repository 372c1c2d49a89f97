#pragma once

#include "core/catalog/category_count.h"
#include "core/models/cart_line.h"
#include "core/models/product.h"
#include "ui/kit/retranslatable.h"

#include <QCoroTask>
#include <QSet>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <set>
#include <vector>

class QFrame;
class QLineEdit;
class QTimer;
class QToolButton;

namespace savdix {

class CartController;
class CartPanel;
enum class PosAction;
class CategorySidebar;
class KeyboardPanel;
class LiveSearch;
class ProductCatalogView;
class ProductRepository;
class ProviderContainer;
class StockFilterChips;

// The selling screen: the product area (categories, search bar, stock filter, products or
// favorites) beside the cart panel (3 : 2) above 720 wide, above it (the cart 340 high) at 720
// and below; the on-screen keyboard panel over the bottom edge when it is open.
//
// The search field is the one input of people and keyboard-wedge scanners: every change of its
// text searches (only the newest search's list is shown), a complete scale label is rung up at
// once, and Enter looks the text up as a barcode, then as a scale label. The field keeps the
// focus: keys that reach another control of the screen are handed to it, and 150 ms after it
// lost the focus it takes it back, unless a modal is open, the screen is not shown or another
// text field took it.
//
// A cashier with a scanner and a keyboard needs no mouse: the function keys of shortcutKeys()
// work while the focus is anywhere on this screen (the search field, as a rule) and no modal is
// open, and `+` and Delete act on the top line of the cart while the search field is empty. A
// held key acts once.
//
// Names for tests: `posSearchField`, `kbToggleButton`, `viewModeButton`, `favoritesButton`,
// `productArea`, `cartPanel` (the cart panel's region), `kbPanel`.
class PosScreen : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    static constexpr int sideBySideAbove = 720;
    static constexpr int stackedCartHeight = 340;
    static constexpr int focusReturnMs = 150;
    // The search runs once the keys pause this long: a scanner types faster, a person slower.
    static constexpr int searchPauseMs = 40;
    static constexpr int squareButtonSize = 48;

    explicit PosScreen(ProviderContainer& container, QWidget* parent = nullptr);
    ~PosScreen() override;

    // What the other parts of the screen (the cart panel) call.
    // Reloads the product list for the category, stock filter and `text`; not awaited.
    void load(const QString& text);
    QCoro::Task<void> loadFavorites();
    QCoro::Task<void> loadCategories();
    // Puts the product into the cart; when the stock does not allow it, says so (with what is
    // available) and returns false.
    bool add(const Product& product, double quantity = 1);

    // The payment of the cart: the payment sheet, then "Chek saqlandi va yuborildi", the lists
    // again (stock has changed) and the receipt. Completes when the receipt is closed, or at
    // once when the cart is empty, nobody is signed in or a payment is already under way.
    QCoro::Task<void> checkout();

    const std::vector<Product>& products() const { return products_; }
    const std::vector<Product>& favorites() const { return favorites_; }
    const std::vector<CategoryCount>& categories() const { return categories_; }
    bool sideBySide() const { return sideBySide_; }
    bool keyboardOpen() const { return keyboardOpen_; }
    QLineEdit* searchField() const { return search_; }
    QFrame* cartRegion() const { return cartPanel_; }
    CartPanel* cartPanel() const { return cartContent_; }

    void retranslate() override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* buildProductArea();
    QWidget* buildSearchBar(QWidget* parent);
    void placeRegions();
    void restyle();
    void renderButtons();

    QCoro::Task<void> loadProducts(QString text);
    void reloadAll();
    void onSearchChanged(const QString& text);
    QCoro::Task<void> scan(QString text);
    void focusSearch();
    void keepFocus(QWidget* old, QWidget* now);
    bool handOverKey(QObject* watched, QEvent* event);

    void bindKeys();
    bool handleTopLineKey(QObject* watched, QEvent* event);
    void runAction(PosAction action);
    QCoro::Task<void> editQuantity(CartLine line);
    QCoro::Task<void> park();
    QCoro::Task<void> showHeld();
    QCoro::Task<void> showKeys();

    void toggleKeyboard();
    void setSearch(const QString& text);
    void kbType(const QString& key);
    void kbBackspace();
    void kbClear();
    void pickSuggestion(const Product& product);
    void renderSuggestions();

    QCoro::Task<void> addFavorite();
    QCoro::Task<void> removeFavorite(Product product);
    std::optional<QString> branchId() const;
    std::set<QString> favoriteIds() const;

    ProviderContainer& container_;
    std::shared_ptr<ProductRepository> repo_;
    std::shared_ptr<LiveSearch> liveSearch_;
    std::shared_ptr<CartController> cart_;

    std::vector<Product> products_;
    std::vector<Product> favorites_;
    std::vector<CategoryCount> categories_;
    bool favoritesMode_ = false;
    bool listMode_ = false;
    std::optional<QString> selectedCategory_;
    QString stockFilter_ = QStringLiteral("all");
    bool keyboardOpen_ = false;
    bool sideBySide_ = true;

    // Each load takes a ticket; a list is shown only when it answers the newest ticket.
    quint64 productTicket_ = 0;
    quint64 favoritesTicket_ = 0;
    quint64 categoriesTicket_ = 0;
    // The codes whose scan is running: a scale label typed and then submitted with Enter
    // arrives twice while its lookups run, and rings up once.
    QSet<QString> scanning_;
    // A payment or a hold runs from its key or button to its end once: a second press meanwhile
    // (the key again, the button behind a closing sheet) does nothing.
    bool checkingOut_ = false;
    bool parking_ = false;

    QWidget* productArea_ = nullptr;
    QFrame* divider_ = nullptr;
    QFrame* cartPanel_ = nullptr;
    CartPanel* cartContent_ = nullptr;
    CategorySidebar* sidebar_ = nullptr;
    StockFilterChips* chips_ = nullptr;
    ProductCatalogView* catalog_ = nullptr;
    QLineEdit* search_ = nullptr;
    QTimer* searchPause_ = nullptr;
    QToolButton* kbButton_ = nullptr;
    QToolButton* viewButton_ = nullptr;
    QToolButton* favoritesButton_ = nullptr;
    KeyboardPanel* kbPanel_ = nullptr;
};

}  // namespace savdix
