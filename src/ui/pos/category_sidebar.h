#pragma once

#include "core/catalog/category_count.h"
#include "ui/kit/retranslatable.h"

#include <QString>
#include <QWidget>

#include <optional>
#include <vector>

class QLabel;
class QListView;
class QVariantAnimation;

namespace savdix {

class CategoryListModel;
class ProviderContainer;

// The category column of the product area: a title and one entry per category with its count,
// the chosen one highlighted. 210 wide while posSidebarProvider is true and 0 while it is false;
// the width changes with an ease-in-out animation and the entries keep their width, clipped at
// the moving edge rather than squeezed.
//
// Inner names: `categoryTitle` (the title), `categoryList` (a QListView, one row per entry,
// in the order given).
class CategorySidebar : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    static constexpr int fullWidth = 210;
    static constexpr int animationMs = 220;

    explicit CategorySidebar(ProviderContainer& container, QWidget* parent = nullptr);

    // The first entry is the all-products one (no id).
    void setCategories(std::vector<CategoryCount> categories);
    // Highlights the entry with this id; nothing highlights the all-products entry.
    void setSelected(std::optional<QString> categoryId);
    std::optional<QString> selected() const { return selected_; }
    // The row drawn highlighted; -1 when no entry has the chosen id.
    int highlightedRow() const;
    // The width the sidebar is moving to: fullWidth or 0.
    int targetWidth() const { return shown_ ? fullWidth : 0; }

    void retranslate() override;

Q_SIGNALS:
    // An entry was tapped: its id, nothing for the all-products entry.
    void categoryChosen(std::optional<QString> categoryId);

protected:
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(bool shown, bool animate);

    ProviderContainer& container_;
    QWidget* content_ = nullptr;
    QLabel* title_ = nullptr;
    QListView* list_ = nullptr;
    CategoryListModel* model_ = nullptr;
    QVariantAnimation* animation_ = nullptr;
    std::optional<QString> selected_;
    bool shown_ = true;
};

}  // namespace savdix
