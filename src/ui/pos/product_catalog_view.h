#pragma once

#include "core/models/product.h"
#include "ui/kit/retranslatable.h"

#include <QWidget>

#include <vector>

class QLabel;
class QStackedWidget;

namespace savdix {

class CatalogItemView;
class CatalogProductModel;
class ProviderContainer;

// The product area below the search bar: the catalog or the favorites, as a grid of tiles or as
// a list, or the empty state when the catalog list is empty. It draws what it is given and says
// what was tapped; the screen does the rest.
//
// Inner names: `catalogGrid`, `catalogList`, `favoritesGrid`, `favoritesList` (CatalogItemView,
// a QListView; row 0 of the favorite views is the add-product entry), `catalogEmpty` (the empty
// state). Only the view in use is visible.
class ProductCatalogView : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    explicit ProductCatalogView(ProviderContainer& container, QWidget* parent = nullptr);

    void setProducts(std::vector<Product> products);
    void setFavorites(std::vector<Product> favorites);
    void setListMode(bool list);
    void setFavoritesMode(bool favorites);
    bool listMode() const { return listMode_; }
    bool favoritesMode() const { return favoritesMode_; }

    // The view now shown (one of the four above), or null while the empty state is shown.
    CatalogItemView* currentView() const;

    void retranslate() override;

Q_SIGNALS:
    void productTapped(const savdix::Product& product);
    // The add-product tile or row.
    void addFavoriteRequested();
    // A long press (or a right click) on a favorite.
    void removeFavoriteRequested(const savdix::Product& product);

protected:
    void changeEvent(QEvent* event) override;

private:
    void showCurrent();
    CatalogItemView* makeView(CatalogProductModel* model, bool list, const QString& name);

    ProviderContainer& container_;
    CatalogProductModel* products_ = nullptr;
    CatalogProductModel* favorites_ = nullptr;
    QStackedWidget* stack_ = nullptr;
    CatalogItemView* catalogGrid_ = nullptr;
    CatalogItemView* catalogList_ = nullptr;
    CatalogItemView* favoritesGrid_ = nullptr;
    CatalogItemView* favoritesList_ = nullptr;
    QWidget* empty_ = nullptr;
    QLabel* emptyIcon_ = nullptr;
    QLabel* emptyTitle_ = nullptr;
    QLabel* emptyHint_ = nullptr;
    bool listMode_ = false;
    bool favoritesMode_ = false;
};

}  // namespace savdix
