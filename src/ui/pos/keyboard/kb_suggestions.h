#pragma once

#include "core/models/product.h"

#include <QFrame>

#include <vector>

class QLabel;
class QListView;

namespace savdix {

class KbSuggestionModel;

// The live results above the on-screen keyboard: how many were found (fixed Uzbek texts, in
// every interface language), then one row per product with its stock and its price after the
// discount. A tap on a row picks the product.
//
// Names for tests: `kbSuggestionsCount` (the header text), `kbSuggestionsHint`,
// `kbSuggestionsEmpty` (the sentence when nothing was found), `kbSuggestionsList` (a QListView).
class KbSuggestions : public QFrame {
    Q_OBJECT
public:
    static constexpr int shownLimit = 30;
    static constexpr int maxHeight = 216;
    static constexpr int rowHeight = 54;
    static constexpr int headerHeight = 36;

    explicit KbSuggestions(QWidget* parent = nullptr);

    // Shows the first 30 of the list.
    void setProducts(const std::vector<Product>& products);
    int shownCount() const;
    // The product of a shown row.
    const Product& productAt(int row) const;

Q_SIGNALS:
    void picked(const savdix::Product& product);

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    KbSuggestionModel* model_ = nullptr;
    QLabel* icon_ = nullptr;
    QLabel* count_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* empty_ = nullptr;
    QListView* list_ = nullptr;
};

}  // namespace savdix
