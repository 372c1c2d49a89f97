/*
 * Builds the cart side panel. A header holds the title, the keys button and the held-carts chip. A
 * stacked body switches between an empty page and a scrolling list of CartLineTile. A footer holds
 * the total, clear, park and checkout. The panel listens to three providers: cart changes redraw
 * the lines and the footer, auth changes redraw the footer, and parked-cart changes redraw the
 * chip. Tile and button input becomes either cart calls or the signals its owner handles. The
 * constructor must build the header and footer before restyle, retranslate and the render methods
 * run, since those fill the widgets the builders create.
 */
#include "ui/pos/cart/cart_panel.h"

#include "core/auth/auth_controller.h"
#include "core/auth/auth_providers.h"
#include "core/i18n/app_strings.h"
#include "core/pos/cart_controller.h"
#include "core/pos/pos_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/pos/cart/cart_line_tile.h"
#include "ui/pos/cart/cart_texts.h"
#include "ui/pos/shortcut_keys.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace savdix {

namespace {

// Footer buttons never take focus, so keyboard focus stays where it is. Their height, and at least
// their width, is BrandButton's button height.
QToolButton* footerButton(QWidget* parent, const QString& name) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setFixedHeight(BrandButton::buttonHeight);
    button->setMinimumWidth(BrandButton::buttonHeight);
    button->setIconSize(QSize(22, 22));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

CartPanel::CartPanel(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), cart_(container.read(cartProvider)) {
    setObjectName(QStringLiteral("cartPanelContent"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(buildHeader());

    // The body holds the empty page and the line list, and renderLines picks which of the two
    // shows.
    body_ = new QStackedWidget(this);
    empty_ = new QWidget(body_);
    empty_->setObjectName(QStringLiteral("cartEmpty"));
    auto* emptyColumn = new QVBoxLayout(empty_);
    emptyColumn->addStretch(1);
    emptyIcon_ = new QLabel(empty_);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyText_ = new QLabel(empty_);
    emptyText_->setObjectName(QStringLiteral("cartEmptyText"));
    emptyText_->setAlignment(Qt::AlignCenter);
    emptyColumn->addWidget(emptyIcon_);
    emptyColumn->addWidget(emptyText_);
    emptyColumn->addStretch(1);
    body_->addWidget(empty_);

    scroll_ = new QScrollArea(body_);
    scroll_->setObjectName(QStringLiteral("cartLines"));
    scroll_->setWidgetResizable(true);
    scroll_->setFrameShape(QFrame::NoFrame);
    scroll_->setFocusPolicy(Qt::NoFocus);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_ = new QWidget(scroll_);
    list_->setObjectName(QStringLiteral("cartLineList"));
    listLayout_ = new QVBoxLayout(list_);
    listLayout_->setContentsMargins(12, 4, 12, 8);
    listLayout_->setSpacing(tileGap);
    // This stretch stays last. Tiles are inserted before it at positions 0 to n-1, so they pack at
    // the top of the list.
    listLayout_->addStretch(1);
    scroll_->setWidget(list_);
    body_->addWidget(scroll_);
    column->addWidget(body_, 1);

    column->addWidget(buildFooter());

    // Any cart change rebuilds every tile and refreshes the total and the footer buttons.
    container_.listen(cartProvider, this, [this] {
        renderLines();
        renderFooter();
    });
    container_.listen(authProvider, this, [this] { renderFooter(); });
    container_.listen(parkedCartsProvider, this, [this] { renderHeld(); });

    // retranslate already calls renderHeld and renderFooter, so the footer is filled here;
    // renderHeld then runs a second time below.
    restyle();
    retranslate();
    renderLines();
    renderHeld();
}

QWidget* CartPanel::buildHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("cartHeader"));
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(16, 12, 12, 8);
    row->setSpacing(8);
    title_ = new QLabel(header);
    title_->setObjectName(QStringLiteral("cartTitle"));
    row->addWidget(title_, 1);

    keys_ = new QToolButton(header);
    keys_->setObjectName(QStringLiteral("keysButton"));
    keys_->setFocusPolicy(Qt::NoFocus);
    keys_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    keys_->setIconSize(QSize(18, 18));
    keys_->setFixedHeight(34);
    keys_->setCursor(Qt::PointingHandCursor);
    // The text is the shortcut's key name from the shortcut table; its tooltip is set in
    // retranslate.
    keys_->setText(keyNameOf(PosAction::showKeys));
    connect(keys_, &QToolButton::clicked, this, &CartPanel::keysRequested);
    row->addWidget(keys_);

    held_ = new QToolButton(header);
    held_->setObjectName(QStringLiteral("heldChip"));
    held_->setFocusPolicy(Qt::NoFocus);
    held_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    held_->setIconSize(QSize(16, 16));
    held_->setFixedHeight(34);
    held_->setCursor(Qt::PointingHandCursor);
    connect(held_, &QToolButton::clicked, this, &CartPanel::heldRequested);
    row->addWidget(held_);
    return header;
}

QWidget* CartPanel::buildFooter() {
    footer_ = new QWidget(this);
    footer_->setObjectName(QStringLiteral("cartFooter"));
    auto* column = new QVBoxLayout(footer_);
    column->setContentsMargins(16, 12, 16, 16);
    column->setSpacing(12);

    auto* totalRow = new QHBoxLayout();
    totalCaption_ = new QLabel(footer_);
    totalCaption_->setObjectName(QStringLiteral("cartTotalCaption"));
    total_ = new QLabel(footer_);
    total_->setObjectName(QStringLiteral("cartTotal"));
    total_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    totalRow->addWidget(totalCaption_);
    totalRow->addStretch(1);
    totalRow->addWidget(total_);
    column->addLayout(totalRow);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(8);
    clear_ = footerButton(footer_, QStringLiteral("cartClear"));
    park_ = footerButton(footer_, QStringLiteral("cartPark"));
    park_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    park_->setText(keyNameOf(PosAction::park));
    checkout_ = new BrandButton(QString(), footer_);
    checkout_->setObjectName(QStringLiteral("checkoutButton"));
    // The search field keeps the focus; F9 pays from the keyboard.
    checkout_->setFocusPolicy(Qt::NoFocus);
    buttons->addWidget(clear_);
    buttons->addWidget(park_);
    buttons->addWidget(checkout_, 1);
    column->addLayout(buttons);

    // Clearing asks nothing: the cashier sees the lines go and can scan them again.
    connect(clear_, &QToolButton::clicked, this, [this] { cart_->clear(); });
    // The panel only announces the request; parking is left to whoever handles the signal.
    connect(park_, &QToolButton::clicked, this, &CartPanel::parkRequested);
    return footer_;
}

void CartPanel::renderLines() {
    // The old tiles go later: one of their buttons may be the one whose click changed the cart.
    for (CartLineTile* tile : list_->findChildren<CartLineTile*>(QString(), Qt::FindDirectChildrenOnly)) {
        tile->hide();
        listLayout_->removeWidget(tile);
        tile->deleteLater();
    }
    const std::vector<CartLine>& lines = cart_->lines();
    // An empty cart shows the empty page instead of the list.
    body_->setCurrentWidget(lines.empty() ? empty_ : static_cast<QWidget*>(scroll_));
    int index = 0;
    for (const CartLine& line : lines) {
        auto* tile = new CartLineTile(line, list_);
        // The id and quantity are captured as they were at render time. This matches the shown
        // value because every cart change rebuilds the tiles. Example: a shown 3 makes minus ask
        // for 2 and plus ask for 4.
        const QString id = line.product.id;
        const double quantity = line.quantity;
        // The stepper ignores a cut to the stock: the quantity shown says it.
        connect(tile, &CartLineTile::minusClicked, this, [this, id, quantity] { cart_->setQuantity(id, quantity - 1); });
        connect(tile, &CartLineTile::plusClicked, this, [this, id, quantity] { cart_->setQuantity(id, quantity + 1); });
        // Emits the copy of the line captured when this tile was built.
        connect(tile, &CartLineTile::tapped, this, [this, line] { Q_EMIT quantityRequested(line); });
        listLayout_->insertWidget(index++, tile);
    }
}

void CartPanel::renderFooter() {
    const bool hasLines = !cart_->lines().empty();
    // Checkout gets an action only when there are lines and someone is signed in; otherwise it is
    // given an empty action.
    const bool signedIn = container_.read(authProvider)->state().session.has_value();
    total_->setText(cartTotalText(cart_->total()));
    // Clear and park are hidden for an empty cart.
    clear_->setVisible(hasLines);
    park_->setVisible(hasLines);
    if (hasLines && signedIn) {
        checkout_->setAction([this] { Q_EMIT checkoutRequested(); });
    } else {
        checkout_->setAction({});
    }
}

void CartPanel::renderHeld() {
    const auto holder = container_.read(parkedCartsProvider);
    const auto& state = holder->state();
    // When the parked-carts state holds no value, the chip counts 0.
    heldCount_ = state.hasValue() ? static_cast<int>(state.value->size()) : 0;
    held_->setText(heldChipText(heldCount_) + QStringLiteral("  ") + keyNameOf(PosAction::showHeld));
}

// Texts come from L::t keys, with the shortcut key names appended where a key acts. The chip and
// footer are redrawn because their texts are built here too.
void CartPanel::retranslate() {
    title_->setText(L::t(QStringLiteral("cart")));
    emptyText_->setText(L::t(QStringLiteral("cart_empty")));
    totalCaption_->setText(L::t(QStringLiteral("total_payment")));
    checkout_->setText(L::t(QStringLiteral("checkout")) + QStringLiteral("  \u00B7  ") + keyNameOf(PosAction::pay));
    clear_->setToolTip(L::t(QStringLiteral("clear_cart")));
    park_->setToolTip(L::t(QStringLiteral("park_title")) + QStringLiteral(" (") + keyNameOf(PosAction::park) + QLatin1Char(')'));
    keys_->setToolTip(L::t(QStringLiteral("keys_title")));
    renderHeld();
    renderFooter();
}

void CartPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

void CartPanel::restyle() {
    // Compares against the colors the current stylesheet was built from, as CartLineTile does.
    const AppColors& c = AppColors::current();
    if (c == colors_) {
        return;  // a style sheet set here, not the palette, changed
    }
    colors_ = c;
    setStyleSheet(
        QStringLiteral("QLabel#cartTitle { color: %1; font-size: 18px; font-weight: bold; }"
                       "QWidget#cartFooter { border-top: 1px solid %2; }"
                       "QLabel#cartTotalCaption { color: %3; font-size: 15px; }"
                       "QLabel#cartTotal { color: %1; font-size: 24px; font-weight: bold; }"
                       "QToolButton#heldChip, QToolButton#keysButton { background: %4; color: %5; border: none;"
                       " border-radius: 17px; padding: 0 12px; font-weight: 600; }"
                       "QToolButton#heldChip:pressed, QToolButton#keysButton:pressed { background: %2; }"
                       "QToolButton#cartClear, QToolButton#cartPark { background: %6; color: %1; border: 1px solid %2;"
                       " border-radius: 16px; padding: 0 12px; font-weight: 600; }"
                       "QToolButton#cartClear:pressed, QToolButton#cartPark:pressed { background: %4; }"
                       "QWidget#cartLineList, QScrollArea#cartLines { background: transparent; }"
                       "QLabel#cartEmptyText { color: %3; }")
            .arg(cssColor(c.ink), cssColor(c.line), cssColor(c.muted), cssColor(c.brandSoft), cssColor(c.brand),
                 cssColor(c.surface)));
    // Icons are painted in theme colors, so they are redrawn along with the stylesheet on each
    // palette change.
    emptyIcon_->setPixmap(paintGlyph(Glyph::cart, qColor(c.muted), 56, devicePixelRatioF()));
    held_->setIcon(glyphIcon(Glyph::pause, qColor(c.brand)));
    keys_->setIcon(glyphIcon(Glyph::keyboard, qColor(c.brand)));
    clear_->setIcon(glyphIcon(Glyph::trash, dangerText(c)));
    park_->setIcon(glyphIcon(Glyph::pause, qColor(c.ink)));
    checkout_->setIcon(glyphIcon(Glyph::wallet, Qt::white));
}

}  // namespace savdix
