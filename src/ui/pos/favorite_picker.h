#pragma once

#include "core/models/product.h"

#include <QCoroTask>
#include <QString>

#include <functional>
#include <optional>
#include <set>

class QWidget;

namespace savdix {

class ProviderContainer;

// The favorite picker: a sheet 80 % of the window high with a search over the catalog
// (ProductRepository::search) where each tap adds the product to the favorites of `branchId` or
// removes it. `favoriteIds` is asked again after every toggle; `reloadFavorites` (the screen's
// own reload) is awaited after each one, so the row's mark follows what is stored. Completes
// when the sheet is closed. The sheet is named "favoritePicker"; inside it, `favoritePickerSearch`
// (the field), `favoritePickerList` (a QListView, one row per product; Qt::CheckStateRole says
// whether the row shows the favorite mark) and `favoritePickerClose`.
QCoro::Task<void> openFavoritePicker(QWidget* host, ProviderContainer& container,
                                     std::optional<QString> branchId,
                                     std::function<std::set<QString>()> favoriteIds,
                                     std::function<QCoro::Task<void>()> reloadFavorites);

// Asks whether to take `product` off the favorites: true only on "Ha"; "Yoʻq", Escape or a click
// outside give false. The dialog is named "removeFavoriteDialog" and answers a bool.
QCoro::Task<bool> confirmRemoveFavorite(QWidget* host, ProviderContainer& container, Product product);

}  // namespace savdix
