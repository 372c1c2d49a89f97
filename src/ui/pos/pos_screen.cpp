/*
 * Builds and runs the selling screen: a product area (category sidebar, search bar, stock filter
 * chips, catalog), a cart panel and an on-screen keyboard panel, all laid out by hand in
 * placeRegions. Typing in the search field restarts a short single-shot timer whose timeout
 * reloads the product list through LiveSearch. A complete scale label, or Enter, goes to scan,
 * which looks the code up and adds the item to the cart. An application-wide event filter and the
 * focusChanged signal keep keys and focus on the search field, and F-key shortcuts and `+`/Delete
 * are routed through runAction to the cart and its sheets. Every asynchronous step holds a
 * QPointer to the screen and checks it after each await, and each list load takes a ticket so only
 * the newest answer is shown.
 */
#include "ui/pos/pos_screen.h"

#include "core/auth/auth_controller.h"
#include "core/auth/auth_providers.h"
#include "core/catalog/catalog_providers.h"
#include "core/catalog/live_search.h"
#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/pos/cart_controller.h"
#include "core/pos/kb_layout.h"
#include "core/pos/pos_providers.h"
#include "core/pos/scan_lookup.h"
#include "core/sync/sync_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/screen_layout.h"
#include "ui/pay/payment_sheet.h"
#include "ui/pay/receipt_sheet.h"
#include "ui/pos/cart/cart_panel.h"
#include "ui/pos/cart/cart_texts.h"
#include "ui/pos/cart/park_actions.h"
#include "ui/pos/cart/qty_pad_dialog.h"
#include "ui/pos/category_sidebar.h"
#include "ui/pos/favorite_picker.h"
#include "ui/pos/keyboard/kb_suggestions.h"
#include "ui/pos/keyboard/keyboard_panel.h"
#include "ui/pos/keyboard/virtual_keyboard.h"
#include "ui/pos/product_catalog_view.h"
#include "ui/pos/shortcut_keys.h"
#include "ui/pos/stock_filter_chips.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QShortcut>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <exception>

namespace savdix {

namespace {

// Line edits, rich and plain text edits and spin boxes count as text fields; the focus keeper and
// the key hand-over leave such widgets alone, so the cashier can type in them.
bool isTextField(const QWidget* widget) {
    return qobject_cast<const QLineEdit*>(widget) || qobject_cast<const QTextEdit*>(widget) ||
           qobject_cast<const QPlainTextEdit*>(widget) ||
           qobject_cast<const QAbstractSpinBox*>(widget);
}

// What a scale label rang up: a weight as a plain number with at least one decimal and the
// unit ("1.25 kg", "1.0 kg"), a price as whole so'm.
QString scaleAmountText(const ScannedItem& item) {
    // A label flagged as a price shows that price with no decimals; any other item shows its
    // quantity as a weight.
    if (item.scale && item.scale->priceFlag) {
        return QString::number(item.scale->price, 'f', 0) + QStringLiteral(" so\u02BBm");
    }
    // Three decimals, then trailing zeros are chopped while the text does not end in ".0": 1.250
    // gives "1.25", 2.500 gives "2.5", and 1.000 stops at "1.0".
    QString weight = QString::number(item.quantity, 'f', 3);
    while (weight.endsWith(QLatin1Char('0')) && !weight.endsWith(QStringLiteral(".0"))) {
        weight.chop(1);
    }
    return weight + QLatin1Char(' ') + item.product.unit;
}

// A plain function, so that the picker's reload keeps no lambda captures across an await.
QCoro::Task<void> reloadFavoritesOf(QPointer<PosScreen> screen) {
    // The picker may call this after the screen is gone; the null QPointer then makes it a no-op.
    if (screen) {
        co_await screen->loadFavorites();
    }
}

// No focus policy, so a click never takes the focus from the search field; the fixed size matches
// the search field's fixed height.
QToolButton* squareButton(QWidget* parent, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedSize(PosScreen::squareButtonSize, PosScreen::squareButtonSize);
    button->setIconSize(QSize(24, 24));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// The repository, live search and cart are read from the container once and held as shared
// pointers for the screen's life.
PosScreen::PosScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent),
      container_(container),
      repo_(container.read(productRepoProvider)),
      liveSearch_(container.read(liveSearchProvider)),
      cart_(container.read(cartProvider)) {
    setObjectName(QStringLiteral("PosScreen"));

    // Every widget must exist before restyle, renderButtons, retranslate and placeRegions run
    // below, since they all dereference these pointers; buildProductArea also creates the search
    // field and its buttons.
    productArea_ = buildProductArea();
    divider_ = new QFrame(this);
    divider_->setObjectName(QStringLiteral("posDivider"));
    cartPanel_ = new QFrame(this);
    cartPanel_->setObjectName(QStringLiteral("cartPanel"));
    cartContent_ = new CartPanel(container_, cartPanel_);
    auto* cartLayout = new QVBoxLayout(cartPanel_);
    cartLayout->setContentsMargins(0, 0, 0, 0);
    cartLayout->addWidget(cartContent_);
    connect(cartContent_, &CartPanel::quantityRequested, this, [this](const CartLine& line) { editQuantity(line); });
    connect(cartContent_, &CartPanel::parkRequested, this, [this] { park(); });
    connect(cartContent_, &CartPanel::heldRequested, this, [this] { showHeld(); });
    connect(cartContent_, &CartPanel::checkoutRequested, this, [this] { checkout(); });
    connect(cartContent_, &CartPanel::keysRequested, this, [this] { showKeys(); });
    // The keyboard panel is a direct child of the screen, not part of any layout: placeRegions
    // lays it over the bottom edge only while keyboardOpen_ is set.
    kbPanel_ = new KeyboardPanel(container_, this);
    kbPanel_->hide();

    VirtualKeyboard* keyboard = kbPanel_->keyboard();
    connect(keyboard, &VirtualKeyboard::keyTyped, this, &PosScreen::kbType);
    connect(keyboard, &VirtualKeyboard::backspacePressed, this, &PosScreen::kbBackspace);
    connect(keyboard, &VirtualKeyboard::clearRequested, this, &PosScreen::kbClear);
    // Only an open keyboard is toggled, so a close request while it is already shut does not open
    // it.
    connect(keyboard, &VirtualKeyboard::closeRequested, this, [this] {
        if (keyboardOpen_) {
            toggleKeyboard();
        }
    });
    connect(kbPanel_->suggestions(), &KbSuggestions::picked, this, &PosScreen::pickSuggestion);

    // The focus keeper, and keys that reach another control of this screen go to the field.
    connect(qApp, &QApplication::focusChanged, this, &PosScreen::keepFocus);
    // Filtering the whole application lets eventFilter see key presses aimed at any widget, before
    // they arrive; the destructor removes the filter again.
    qApp->installEventFilter(this);

    // A catalog update reloads products, favorites and categories, each under its own ticket.
    container_.listen(catalogUpdatesProvider, this, [this] { reloadAll(); });
    bindKeys();

    restyle();
    renderButtons();
    retranslate();
    placeRegions();

    reloadAll();
    // Focus waits for the first frame because focusSearch does nothing while the screen is not yet
    // visible.
    afterFirstFrame(this, [this] { focusSearch(); });
}

// The dialog service outlives the screen, so an inset left by an open keyboard is cleared here.
PosScreen::~PosScreen() {
    qApp->removeEventFilter(this);
    if (keyboardOpen_) {
        container_.read(dialogServiceProvider)->setKeyboardInset(0);
    }
}

QWidget* PosScreen::buildProductArea() {
    auto* area = new QWidget(this);
    area->setObjectName(QStringLiteral("productArea"));
    auto* row = new QHBoxLayout(area);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    // Sidebar on the left at its own width; the main column on the right takes all the rest
    // (stretch 1).
    sidebar_ = new CategorySidebar(container_, area);
    row->addWidget(sidebar_);

    auto* main = new QWidget(area);
    auto* column = new QVBoxLayout(main);
    column->setContentsMargins(12, 12, 12, 0);
    column->setSpacing(8);
    column->addWidget(buildSearchBar(main));
    chips_ = new StockFilterChips(main);
    column->addWidget(chips_);
    catalog_ = new ProductCatalogView(container_, main);
    // The catalog gets the column's spare height; the search bar and chips keep their own heights.
    column->addWidget(catalog_, 1);
    row->addWidget(main, 1);

    // A category or chip choice updates the state, marks the widget, and reloads at once with the
    // field's current text, without the typing pause.
    connect(sidebar_, &CategorySidebar::categoryChosen, this,
            [this](std::optional<QString> categoryId) {
                selectedCategory_ = std::move(categoryId);
                sidebar_->setSelected(selectedCategory_);
                load(search_->text());
            });
    connect(chips_, &StockFilterChips::filterChosen, this, [this](const QString& value) {
        stockFilter_ = value;
        chips_->setFilter(value);
        load(search_->text());
    });
    connect(catalog_, &ProductCatalogView::productTapped, this,
            [this](const Product& product) { add(product); });
    connect(catalog_, &ProductCatalogView::addFavoriteRequested, this, [this] { addFavorite(); });
    connect(catalog_, &ProductCatalogView::removeFavoriteRequested, this,
            [this](const Product& product) { removeFavorite(product); });
    return area;
}

QWidget* PosScreen::buildSearchBar(QWidget* parent) {
    auto* bar = new QWidget(parent);
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);

    search_ = new QLineEdit(bar);
    search_->setObjectName(QStringLiteral("posSearchField"));
    search_->setFixedHeight(squareButtonSize);
    search_->setClearButtonEnabled(false);
    search_->addAction(glyphIcon(Glyph::search, qColor(AppColors::current().muted)),
                       QLineEdit::LeadingPosition);
    // Restarted by every text change, so a load runs only after searchPauseMs (40 ms) with no new
    // key.
    searchPause_ = new QTimer(this);
    searchPause_->setSingleShot(true);
    searchPause_->setInterval(searchPauseMs);
    connect(searchPause_, &QTimer::timeout, this, [this] { load(search_->text()); });
    connect(search_, &QLineEdit::textChanged, this, &PosScreen::onSearchChanged);
    // Enter scans whatever the field holds instead of waiting for the pause timer.
    connect(search_, &QLineEdit::returnPressed, this, [this] { scan(search_->text()); });
    row->addWidget(search_, 1);

    kbButton_ = squareButton(bar, QStringLiteral("kbToggleButton"));
    connect(kbButton_, &QToolButton::clicked, this, &PosScreen::toggleKeyboard);
    row->addWidget(kbButton_);

    // Switching the view or favorites only changes what is shown; nothing is loaded again.
    viewButton_ = squareButton(bar, QStringLiteral("viewModeButton"));
    connect(viewButton_, &QToolButton::clicked, this, [this] {
        listMode_ = !listMode_;
        catalog_->setListMode(listMode_);
        renderButtons();
    });
    row->addWidget(viewButton_);

    favoritesButton_ = squareButton(bar, QStringLiteral("favoritesButton"));
    connect(favoritesButton_, &QToolButton::clicked, this, [this] {
        favoritesMode_ = !favoritesMode_;
        catalog_->setFavoritesMode(favoritesMode_);
        // The stock filter chips are hidden while favorites are shown.
        chips_->setVisible(!favoritesMode_);
        renderButtons();
    });
    row->addWidget(favoritesButton_);
    return bar;
}

// ---- layout ----

void PosScreen::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeRegions();
}

// Example: w = 1001 puts the product area at 0–599 (1000 × 3 / 5 = 600 wide), the 1 px divider at
// 600 and the cart at 601, 400 wide. Stacked at h = 800, the cart starts at 460; when h is under
// 340, cartTop is 0 and the cart fills the height.
void PosScreen::placeRegions() {
    const int w = width();
    const int h = height();
    sideBySide_ = w > sideBySideAbove;
    divider_->setVisible(sideBySide_);
    if (sideBySide_) {
        const int productWidth = (w - 1) * 3 / 5;
        productArea_->setGeometry(0, 0, productWidth, h);
        divider_->setGeometry(productWidth, 0, 1, h);
        cartPanel_->setGeometry(productWidth + 1, 0, w - productWidth - 1, h);
    } else {
        const int cartTop = std::max(0, h - stackedCartHeight);
        productArea_->setGeometry(0, 0, w, cartTop);
        cartPanel_->setGeometry(0, cartTop, w, h - cartTop);
    }
    // The keyboard panel's height comes from its width, capped at the screen height; it is raised
    // over the cart, and the dialog service is told the covered height so dialogs can keep clear
    // of it.
    if (keyboardOpen_) {
        const int panelHeight = std::min(h, kbPanel_->heightForWidth(w));
        kbPanel_->setGeometry(0, h - panelHeight, w, panelHeight);
        kbPanel_->raise();
        container_.read(dialogServiceProvider)->setKeyboardInset(panelHeight);
    }
}

void PosScreen::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Colors are baked into style sheets and icons, so a palette change must paint them again.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
        renderButtons();
    }
}

void PosScreen::restyle() {
    const AppColors& c = AppColors::current();
    divider_->setStyleSheet(QStringLiteral("background: %1;").arg(cssColor(c.line)));
    // The first action is the search glyph added in buildSearchBar; it is recolored with the muted
    // color.
    const QList<QAction*> actions = search_->actions();
    if (!actions.isEmpty()) {
        actions.first()->setIcon(glyphIcon(Glyph::search, qColor(c.muted)));
    }
    // The field is as high as its square buttons; the kit's padding would leave the text no room.
    search_->setStyleSheet(QStringLiteral("QLineEdit#posSearchField { font-size: 16px; padding: 0 12px; }"
                                          "QLineEdit#posSearchField:focus { padding: 0 11px; }"));
}

// The square buttons: brand with a white icon while on, brandSoft with a brand icon otherwise.
void PosScreen::renderButtons() {
    // The view button is never shown active; its glyph is the grid one in list mode and the list
    // one otherwise. The favorites button shows the apps glyph while favorites are on and the star
    // otherwise.
    const AppColors& c = AppColors::current();
    const auto paint = [&c](QToolButton* button, Glyph glyph, bool active) {
        button->setIcon(glyphIcon(glyph, active ? QColor(Qt::white) : qColor(c.brand)));
        button->setProperty("active", active);
        button->setStyleSheet(QStringLiteral("QToolButton { background: %1; border: none; border-radius: 12px; }"
                                             "QToolButton:pressed { background: %2; }")
                                  .arg(cssColor(active ? c.brand : c.brandSoft),
                                       cssColor(active ? c.brandDark : c.brandSoft)));
    };
    paint(kbButton_, Glyph::keyboard, keyboardOpen_);
    paint(viewButton_, listMode_ ? Glyph::viewGrid : Glyph::viewList, false);
    paint(favoritesButton_, favoritesMode_ ? Glyph::apps : Glyph::star, favoritesMode_);
}

void PosScreen::retranslate() {
    search_->setPlaceholderText(L::t(QStringLiteral("search_hint")));
}

// ---- loading ----

void PosScreen::reloadAll() {
    // The three loads start independently and are not awaited; each drops its own stale or failed
    // answer.
    load(search_->text());
    loadFavorites();
    loadCategories();
}

// The task is not kept: the ticket inside loadProducts decides whether its answer is used.
void PosScreen::load(const QString& text) { loadProducts(text); }

// The text is taken by value and the LiveSearch is copied, so both survive the await even if the
// caller or the screen goes away. Example: loads take tickets 1 and 2; if the first answers last,
// 1 != 2 and its list is dropped. An empty optional from the query also leaves the list as it was.
QCoro::Task<void> PosScreen::loadProducts(QString text) {
    QPointer<PosScreen> self(this);
    const quint64 ticket = ++productTicket_;
    const std::shared_ptr<LiveSearch> source = liveSearch_;
    std::optional<std::vector<Product>> found;
    try {
        found = co_await source->query(selectedCategory_, stockFilter_, text);
    } catch (const std::exception&) {
        co_return;  // the list keeps what it showed
    }
    if (!self || !found || ticket != productTicket_) {
        co_return;
    }
    products_ = std::move(*found);
    catalog_->setProducts(products_);
    // The keyboard's suggestions are refreshed from the same list.
    renderSuggestions();
}

// Favorites of the signed-in branch (none when no session), under the same ticket rule; a thrown
// error leaves the shown favorites as they were.
QCoro::Task<void> PosScreen::loadFavorites() {
    QPointer<PosScreen> self(this);
    const quint64 ticket = ++favoritesTicket_;
    const std::shared_ptr<ProductRepository> repo = repo_;
    std::vector<Product> found;
    try {
        found = co_await repo->favorites(branchId());
    } catch (const std::exception&) {
        co_return;
    }
    if (!self || ticket != favoritesTicket_) {
        co_return;
    }
    favorites_ = std::move(found);
    catalog_->setFavorites(favorites_);
}

// The sidebar gets the new counts, and the current selection is applied again afterwards.
QCoro::Task<void> PosScreen::loadCategories() {
    QPointer<PosScreen> self(this);
    const quint64 ticket = ++categoriesTicket_;
    const std::shared_ptr<LiveSearch> source = liveSearch_;
    std::vector<CategoryCount> found;
    try {
        found = co_await source->categories();
    } catch (const std::exception&) {
        co_return;
    }
    if (!self || ticket != categoriesTicket_) {
        co_return;
    }
    categories_ = std::move(found);
    sidebar_->setCategories(categories_);
    sidebar_->setSelected(selectedCategory_);
}

// No session yields no branch.
std::optional<QString> PosScreen::branchId() const {
    const auto auth = container_.read(authProvider);
    const auto& session = auth->state().session;
    if (!session) {
        return std::nullopt;
    }
    return session->branchId;
}

// ---- adding and scanning ----

bool PosScreen::add(const Product& product, double quantity) {
    // The cart decides whether the stock allows the quantity; a refusal shows the not-enough-stock
    // message and the false result is passed back to the caller.
    const bool added = cart_->addProduct(product, quantity);
    if (!added) {
        showAppSnack(this, notEnoughStockText(product));
    }
    return added;
}

// With the keyboard open, the suggestions strip is shown only for non-blank text, and the regions
// are placed again for the new panel height. A text that parses as a complete scale label cancels
// the pending search and is scanned at once.
void PosScreen::onSearchChanged(const QString& text) {
    const QString trimmed = text.trimmed();
    if (keyboardOpen_) {
        kbPanel_->setSuggestionsShown(!trimmed.isEmpty());
        placeRegions();
    }
    if (parseScaleBarcode(trimmed)) {
        searchPause_->stop();
        scan(trimmed);
    } else {
        // A scanner's keys come a few milliseconds apart: the list follows once the keys pause,
        // so no search of a half-typed code runs in front of the scan that follows it.
        searchPause_->start();
    }
}

// The focus goes back to the field on the next event loop turn. A code already in scanning_
// returns here, so a label that arrives twice rings up once. supersede() and stopping the timer
// keep an older search from replacing the list loaded after the scan.
QCoro::Task<void> PosScreen::scan(QString text) {
    QPointer<PosScreen> self(this);
    QTimer::singleShot(0, this, [this] { focusSearch(); });
    const QString code = text.trimmed();
    if (scanning_.contains(code)) {
        co_return;  // the same label, submitted while its lookups run
    }
    scanning_.insert(code);
    // Whatever the field searched for is moot now: the list is loaded again below.
    searchPause_->stop();
    liveSearch_->supersede();
    const std::shared_ptr<ProductRepository> repo = repo_;
    std::optional<ScannedItem> item;
    bool failed = false;
    try {
        item = co_await lookUpScan(repo, code);
    } catch (const std::exception&) {
        failed = true;
    }
    // Nothing of the screen may be touched once it is gone, so this check comes before scanning_
    // is changed.
    if (!self) {
        co_return;
    }
    // The code leaves scanning_ before any branch below, so the same label can be scanned again
    // later, even after a failure.
    scanning_.remove(code);
    if (failed) {
        // The code stays in the field, so Enter tries it again.
        showAppSnack(this, L::t(QStringLiteral("error")), AppColors::current().danger, Glyph::error);
        load(search_->text());
        co_return;
    }
    if (!item) {
        load(code);  // not a product: what the search finds for it, the code left in the field
        co_return;
    }
    add(item->product, item->quantity);
    if (item->scale) {
        showAppSnack(this, item->product.name + QStringLiteral(": ") + scaleAmountText(*item));
    }
    // Only the scanned code leaves the field; anything typed after it while the lookups ran
    // stays. Taking the text out searches again (an empty text: the whole list).
    const QString current = search_->text();
    // Example: code "2001234" and field "2001234 5" give rest " 5"; setText then fires textChanged
    // and a paused search. If the field no longer starts with the code, rest equals current and
    // setText would report nothing, so the list is loaded directly.
    const QString rest = current.trimmed().startsWith(code) ? current.trimmed().mid(code.size())
                                                             : current;
    if (rest != current) {
        search_->setText(rest);
    } else {
        load(current);
    }
}

// ---- focus ----

void PosScreen::focusSearch() {
    // No focus is taken while the screen is hidden or a modal is open.
    if (isVisible() && !DialogService::hasOpenModal(this)) {
        search_->setFocus(Qt::OtherFocusReason);
    }
}

// Only the search field losing focus starts the check, which runs focusReturnMs (150 ms) later. It
// gives up if the field has the focus again, the screen is hidden, a modal is open, or any text
// field, on this screen or elsewhere, holds the focus.
void PosScreen::keepFocus(QWidget* old, QWidget*) {
    if (old != search_) {
        return;
    }
    QTimer::singleShot(focusReturnMs, this, [this] {
        if (!isVisible() || DialogService::hasOpenModal(this) || search_->hasFocus()) {
            return;
        }
        QWidget* holder = QApplication::focusWidget();
        if (holder && isTextField(holder)) {
            return;  // the cashier moved to another field
        }
        search_->setFocus(Qt::OtherFocusReason);
    });
}

// Only key presses are inspected; returning true swallows the key, and every other event goes on
// as usual.
bool PosScreen::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress &&
        (handleTopLineKey(watched, event) || handOverKey(watched, event))) {
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

// A scanner types wherever the focus is. Keys that reach a control of this screen other than
// a text field (a list, a button that kept the focus) go to the search field at once, before
// the focus keeper's delay could lose the first digits of a code.
bool PosScreen::handOverKey(QObject* watched, QEvent* event) {
    // Only visible, non-text widgets inside this screen qualify, never the field itself or its
    // ancestors, and never while a modal is open.
    auto* target = qobject_cast<QWidget*>(watched);
    // A key the field left unused (Enter) travels on to the field's parents: not a key to hand
    // over.
    if (!target || target == search_ || target->isAncestorOf(search_) || !isVisible() ||
        !isAncestorOf(target) || isTextField(target) || DialogService::hasOpenModal(this)) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    const QString text = key->text();
    // Function keys, arrows and bare modifiers have no printable text and pass on untouched, so
    // the shortcuts still see them.
    const bool printable = !text.isEmpty() && text.at(0).isPrint();
    if (!enter && !printable) {
        return false;
    }
    // The focus moves first so the scanner's next keys reach the field directly. The copy passes
    // this filter again as a key of the field, so on an empty field `+` still acts on the top
    // line.
    search_->setFocus(Qt::OtherFocusReason);
    QKeyEvent copy(key->type(), key->key(), key->modifiers(), key->text(), key->isAutoRepeat(),
                   static_cast<ushort>(key->count()));
    QApplication::sendEvent(search_, &copy);
    return true;
}

// ---- keys and the cart's actions ----

void PosScreen::bindKeys() {
    // Only keys that have an action, are not payment-sheet keys and lie in F1–F35 get a shortcut
    // here. The action is copied into the lambda by value.
    for (const ShortcutKey& key : shortcutKeys()) {
        if (!key.action || key.inPaymentSheet || key.qtKey < Qt::Key_F1 || key.qtKey > Qt::Key_F35) {
            continue;
        }
        // Only while the focus is on this screen: a sheet's own keys stay the sheet's. A held
        // key acts once.
        auto* shortcut = new QShortcut(QKeySequence(key.qtKey), this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        shortcut->setAutoRepeat(false);
        const PosAction action = *key.action;
        connect(shortcut, &QShortcut::activated, this, [this, action] { runAction(action); });
    }
}

// `+` and Delete belong to the search field as long as it holds text; on an empty field they
// raise or take out the line on top of the cart. A held key acts once.
bool PosScreen::handleTopLineKey(QObject* watched, QEvent* event) {
    // Only keys of the search field count, and only while it is empty.
    if (watched != search_ || !search_->text().isEmpty()) {
        return false;
    }
    const auto* key = static_cast<QKeyEvent*>(event);
    // `+` is matched by its text, so any key that types a plus counts; Delete is matched by its
    // key code.
    const bool plus = key->text() == QStringLiteral("+");
    const bool remove = key->key() == Qt::Key_Delete;
    if (!plus && !remove) {
        return false;
    }
    // An auto-repeated key is still swallowed, so the field never receives it, but it does not act
    // again.
    if (!key->isAutoRepeat()) {
        runAction(plus ? PosAction::raiseTop : PosAction::removeTop);
    }
    return true;
}

// Nothing runs while the screen is hidden or a modal is open; the front line of the cart is the
// "top" line.
void PosScreen::runAction(PosAction action) {
    if (!isVisible() || DialogService::hasOpenModal(this)) {
        return;
    }
    // A copy: the cart replaces its list at every change made below.
    const std::vector<CartLine> lines = cart_->lines();
    switch (action) {
        case PosAction::showKeys:
            showKeys();
            break;
        case PosAction::focusSearch:
            // Selecting all lets the next typed or scanned text replace the old search.
            search_->setFocus(Qt::ShortcutFocusReason);
            search_->selectAll();
            break;
        case PosAction::editTopQty:
            if (!lines.empty()) {
                editQuantity(lines.front());
            }
            break;
        case PosAction::park:
            park();
            break;
        case PosAction::showHeld:
            showHeld();
            break;
        case PosAction::pay:
            checkout();
            break;
        case PosAction::raiseTop:
            if (!lines.empty()) {
                // Raising goes through add, so it meets the same stock check and message as a tap.
                add(lines.front().product);
            }
            break;
        case PosAction::removeTop:
            if (!lines.empty()) {
                cart_->removeLine(lines.front().product.id);
            }
            break;
    }
}

// The line is copied because the coroutine outlives the caller; the focus returns after the dialog
// closes.
QCoro::Task<void> PosScreen::editQuantity(CartLine line) {
    QPointer<PosScreen> self(this);
    co_await showQtyDialog(this, container_, line);
    if (self) {
        self->focusSearch();
    }
}

// parking_ drops a second request while one runs; it is cleared only if the screen still exists.
QCoro::Task<void> PosScreen::park() {
    if (parking_) {
        co_return;
    }
    QPointer<PosScreen> self(this);
    parking_ = true;
    co_await parkCurrentCart(this, container_);
    if (self) {
        self->parking_ = false;
        self->focusSearch();
    }
}

QCoro::Task<void> PosScreen::showHeld() {
    QPointer<PosScreen> self(this);
    co_await showParkSheet(this, container_);
    if (self) {
        self->focusSearch();
    }
}

QCoro::Task<void> PosScreen::showKeys() {
    QPointer<PosScreen> self(this);
    co_await showKeysSheet(this, container_);
    if (self) {
        self->focusSearch();
    }
}

// Returns at once while a payment runs, for an empty cart, or with no session. The total is read
// once, before the sheet opens, and passed to it.
QCoro::Task<void> PosScreen::checkout() {
    const bool signedIn = container_.read(authProvider)->state().session.has_value();
    if (checkingOut_ || cart_->lines().empty() || !signedIn) {
        co_return;
    }
    QPointer<PosScreen> self(this);
    checkingOut_ = true;
    const double amountToPay = cart_->total();
    std::optional<Sale> sale;
    try {
        sale = co_await openPaymentSheet(this, container_, amountToPay);
    } catch (const std::exception&) {
        // The sheet reports its own failures; this is one it could not: pay again is possible.
        if (self) {
            showAppSnack(this, L::t(QStringLiteral("error")), AppColors::current().danger, Glyph::error);
        }
    }
    // A thrown error or a cancelled sheet leaves sale empty and falls through to clear
    // checkingOut_, so paying can be tried again.
    if (!self) {
        co_return;
    }
    if (sale) {
        showAppSnack(this, QStringLiteral("Chek saqlandi va yuborildi"), std::nullopt, Glyph::checkCircle);
        // The tiles show the stock the sale lowered; category counts do not depend on it.
        load(search_->text());
        loadFavorites();
        try {
            co_await showReceiptPreview(this, container_, *sale, true);
        } catch (const std::exception&) {
            // The sale is recorded; a receipt that cannot be shown is reprinted from the history.
        }
        if (!self) {
            co_return;
        }
    }
    // Reached after a cancel, a failure, or the receipt closing; only then can the next checkout
    // start.
    checkingOut_ = false;
    focusSearch();
}

// ---- on-screen keyboard ----

void PosScreen::toggleKeyboard() {
    // Opening shows the suggestions for non-blank text, places the panel and focuses the field;
    // closing only hides the panel and zeroes the dialog inset.
    keyboardOpen_ = !keyboardOpen_;
    kbPanel_->setVisible(keyboardOpen_);
    if (keyboardOpen_) {
        kbPanel_->setSuggestionsShown(!search_->text().trimmed().isEmpty());
        renderSuggestions();
        placeRegions();
        focusSearch();
    } else {
        container_.read(dialogServiceProvider)->setKeyboardInset(0);
    }
    renderButtons();
}

// setText with the same text emits no textChanged, so onSearchChanged is called directly; either
// way the cursor ends up after the last character.
void PosScreen::setSearch(const QString& text) {
    if (search_->text() == text) {
        onSearchChanged(text);  // the field does not report an unchanged text
    } else {
        search_->setText(text);
    }
    search_->setCursorPosition(static_cast<int>(text.size()));
}

// Keys are always appended at the end of the text, wherever the cursor stood.
void PosScreen::kbType(const QString& key) { setSearch(search_->text() + key); }

void PosScreen::kbBackspace() {
    const QString text = search_->text();
    if (!text.isEmpty()) {
        // An empty field is left as it is; otherwise the field gets what withoutLastKey leaves.
        setSearch(withoutLastKey(text));
    }
}

void PosScreen::kbClear() { setSearch(QString()); }

// After a successful add, clearing the field fires textChanged and a paused reload of the full
// list, and the keyboard closes.
void PosScreen::pickSuggestion(const Product& product) {
    if (!add(product)) {
        return;  // the stock message is shown; the panel stays with its text
    }
    search_->clear();
    if (keyboardOpen_) {
        toggleKeyboard();
    }
}

// Skipped while the keyboard is shut; otherwise the panel is placed again so its geometry follows
// its new contents.
void PosScreen::renderSuggestions() {
    if (!keyboardOpen_) {
        return;
    }
    kbPanel_->suggestions()->setProducts(products_);
    placeRegions();
}

// ---- favorites ----

std::set<QString> PosScreen::favoriteIds() const {
    // Built afresh from the current favorites at each call, so the picker always sees the latest
    // list.
    std::set<QString> ids;
    for (const Product& product : favorites_) {
        ids.insert(product.id);
    }
    return ids;
}

// Both closures capture the QPointer, not this: the picker may call them after the screen is gone,
// and ids then returns an empty set while reload does nothing.
QCoro::Task<void> PosScreen::addFavorite() {
    QPointer<PosScreen> self(this);
    std::function<std::set<QString>()> ids = [self]() {
        return self ? self->favoriteIds() : std::set<QString>{};
    };
    std::function<QCoro::Task<void>()> reload = [self] { return reloadFavoritesOf(self); };
    const std::optional<QString> branch = branchId();
    co_await openFavoritePicker(this, container_, branch, std::move(ids), std::move(reload));
    if (self) {
        self->focusSearch();
    }
}

// The product is copied for the coroutine. After the confirmation the repository removes it; a
// failure shows the error and keeps the list, and success reloads the favorites under a new
// ticket.
QCoro::Task<void> PosScreen::removeFavorite(Product product) {
    QPointer<PosScreen> self(this);
    const bool confirmed = co_await confirmRemoveFavorite(this, container_, product);
    if (!self || !confirmed) {
        co_return;
    }
    const std::shared_ptr<ProductRepository> repo = repo_;
    try {
        co_await repo->removeFavorite(product.id);
    } catch (const std::exception&) {
        if (self) {
            showAppSnack(this, L::t(QStringLiteral("error")), AppColors::current().danger, Glyph::error);
        }
        co_return;
    }
    if (self) {
        co_await self->loadFavorites();
    }
}

}  // namespace savdix
