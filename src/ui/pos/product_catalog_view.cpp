/*
 * Hosts the cashier screen's product area as a stack with five pages. Two models, one for the
 * catalog and one for the favorites, each feed a grid view and a list view, and the fifth page is
 * an empty-state panel. The setters update a model or a mode flag and then call showCurrent, which
 * is the one place that picks the visible page. Taps on any view are turned into signals carrying
 * a copied Product. retranslate and changeEvent keep the empty-state texts and its icon in step
 * with the language and the colours.
 */
#include "ui/pos/product_catalog_view.h"

#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/pos/catalog_item_view.h"
#include "ui/pos/catalog_product_model.h"
#include "ui/pos/product_image_loader.h"

#include <QEvent>
#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace savdix {

ProductCatalogView::ProductCatalogView(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("productCatalogView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_);

    // Both models must exist before any view is made. makeView compares its model with favorites_
    // to decide whether to wire long presses, so favorites_ has to be set by then.
    products_ = new CatalogProductModel(false, this);
    favorites_ = new CatalogProductModel(true, this);
    // The pages are added in this order: catalog grid, catalog list, favorites grid, favorites
    // list, then the empty state. QStackedWidget shows its first page until showCurrent picks one.
    catalogGrid_ = makeView(products_, false, QStringLiteral("catalogGrid"));
    catalogList_ = makeView(products_, true, QStringLiteral("catalogList"));
    favoritesGrid_ = makeView(favorites_, false, QStringLiteral("favoritesGrid"));
    favoritesList_ = makeView(favorites_, true, QStringLiteral("favoritesList"));

    empty_ = new QWidget(stack_);
    empty_->setObjectName(QStringLiteral("catalogEmpty"));
    auto* emptyLayout = new QVBoxLayout(empty_);
    emptyLayout->setSpacing(10);
    emptyLayout->addStretch(1);
    emptyIcon_ = new QLabel(empty_);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    emptyLayout->addWidget(emptyIcon_);
    emptyTitle_ = new QLabel(empty_);
    emptyTitle_->setObjectName(QStringLiteral("catalogEmptyTitle"));
    emptyTitle_->setAlignment(Qt::AlignCenter);
    emptyTitle_->setWordWrap(true);
    emptyTitle_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: 600;"));
    emptyLayout->addWidget(emptyTitle_);
    emptyHint_ = new QLabel(empty_);
    emptyHint_->setObjectName(QStringLiteral("catalogEmptyHint"));
    emptyHint_->setAlignment(Qt::AlignCenter);
    emptyHint_->setWordWrap(true);
    setRole(emptyHint_, role::muted);
    emptyLayout->addWidget(emptyHint_);
    emptyLayout->addStretch(2);
    stack_->addWidget(empty_);

    // The texts and the box icon are set first, then the page that fits the current modes is
    // shown.
    retranslate();
    showCurrent();
}

CatalogItemView* ProductCatalogView::makeView(CatalogProductModel* model, bool list, const QString& name) {
    // All four views get the same loader from the container, so a picture fetched for the grid
    // also serves the list.
    ProductImageLoader* loader = container_.read(productImageLoaderProvider).get();
    auto* view = new CatalogItemView(list ? CatalogItemView::Shape::list : CatalogItemView::Shape::grid, model,
                                     loader, stack_);
    view->setObjectName(name);
    const bool favorites = model == favorites_;
    // The row is looked up in the model at tap time, not when the connection is made, so a tap
    // after setProducts maps to the new rows.
    connect(view, &CatalogItemView::entryTapped, this, [this, model](int row) {
        if (model->isAddEntry(row)) {
            Q_EMIT addFavoriteRequested();
        } else if (const Product* product = model->productAt(row)) {
            // A copy: the slot may replace the lists before it is done with the product.
            const Product tapped = *product;
            Q_EMIT productTapped(tapped);
        }
    });
    // Only the favorite views turn a long press into a removal request; the catalog views leave
    // that signal unconnected.
    if (favorites) {
        connect(view, &CatalogItemView::entryLongPressed, this, [this, model](int row) {
            if (const Product* product = model->productAt(row)) {
                const Product pressed = *product;
                Q_EMIT removeFavoriteRequested(pressed);
            }
        });
    }
    stack_->addWidget(view);
    return view;
}

void ProductCatalogView::setProducts(std::vector<Product> products) {
    products_->setProducts(std::move(products));
    showCurrent();
}

void ProductCatalogView::setFavorites(std::vector<Product> favorites) {
    favorites_->setProducts(std::move(favorites));
    showCurrent();
}

void ProductCatalogView::setListMode(bool list) {
    listMode_ = list;
    showCurrent();
}

void ProductCatalogView::setFavoritesMode(bool favorites) {
    favoritesMode_ = favorites;
    showCurrent();
}

CatalogItemView* ProductCatalogView::currentView() const {
    // qobject_cast yields null for the empty page, because it is a plain QWidget.
    return qobject_cast<CatalogItemView*>(stack_->currentWidget());
}

void ProductCatalogView::showCurrent() {
    QWidget* next = nullptr;
    if (favoritesMode_) {
        // The favorite views always hold the add-product entry, so they are never empty.
        next = listMode_ ? favoritesList_ : favoritesGrid_;
    } else if (products_->products().empty()) {
        next = empty_;
    } else {
        next = listMode_ ? catalogList_ : catalogGrid_;
    }
    stack_->setCurrentWidget(next);
}

void ProductCatalogView::changeEvent(QEvent* event) {
    // The icon is painted in the muted colour of the current theme rather than taken from the
    // palette, so it is painted again whenever the palette changes.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        emptyIcon_->setPixmap(paintGlyph(Glyph::box, qColor(AppColors::current().muted), 56, devicePixelRatioF()));
    }
    QWidget::changeEvent(event);
}

void ProductCatalogView::retranslate() {
    const AppColors& c = AppColors::current();
    // This also paints the icon, so the constructor's single call to retranslate sets the first
    // pixmap.
    emptyIcon_->setPixmap(paintGlyph(Glyph::box, qColor(c.muted), 56, devicePixelRatioF()));
    emptyTitle_->setText(L::t(QStringLiteral("catalog_empty")));
    emptyHint_->setText(L::t(QStringLiteral("menu_refresh")));
    // Tiles and rows hold translated texts too.
    for (CatalogItemView* view : {catalogGrid_, catalogList_, favoritesGrid_, favoritesList_}) {
        // Only a repaint is asked for; the models are not reset, so scrolling and rows stay as
        // they are.
        view->viewport()->update();
    }
}

}  // namespace savdix
