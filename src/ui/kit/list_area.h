#pragma once

#include <QStackedWidget>

#include <optional>

#include "ui/kit/painted_icons.h"

class QAbstractItemModel;
class QLabel;
class QListView;

namespace savdix {

class ProgressSpinner;

// The place of a list that loads: a centred spinner while it loads, a centred message (with an
// optional glyph above it) when there is nothing to list or the load failed, and otherwise the
// list itself, whose rows its delegate paints (model/view: thousands of rows cost no widgets).
// The list takes the keyboard focus: arrows move through it and Enter opens a row.
class ListArea : public QStackedWidget {
    Q_OBJECT
public:
    // The list's delegate is set by the caller (it usually needs the list).
    ListArea(const QString& listName, QAbstractItemModel* model, QWidget* parent = nullptr);

    QListView* list() const { return list_; }
    QLabel* message() const { return message_; }

    void showLoading();
    // `glyph` drawn above the text when given; `danger` writes the text in the danger colour.
    void showMessage(const QString& text, std::optional<Glyph> glyph = std::nullopt,
                     bool danger = false);
    void showList();

    bool isLoadingShown() const;
    bool isListShown() const;

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    QListView* list_ = nullptr;
    QWidget* loading_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    QWidget* messagePage_ = nullptr;
    QLabel* messageIcon_ = nullptr;
    QLabel* message_ = nullptr;
    std::optional<Glyph> glyph_;
    bool danger_ = false;
};

}  // namespace savdix
