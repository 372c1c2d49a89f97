#pragma once

#include <QStyledItemDelegate>

class QListView;

namespace savdix {

class DebtorListModel;

// Paints a customer row: a round avatar with the initial, the name over the phone, and at the
// end the debt in bold red over "qarz", or "no debt" in small muted letters.
class DebtorRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int rowHeight = 68;
    static constexpr int avatarSize = 42;

    DebtorRowDelegate(QListView* view, DebtorListModel* model);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QListView* view_;
    DebtorListModel* model_;
};

}  // namespace savdix
