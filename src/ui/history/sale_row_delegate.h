#pragma once

#include <QStyledItemDelegate>

class QListView;

namespace savdix {

class SaleListModel;

// Paints an entry of the sales list: a round badge (a return arrow on light red for a refund, a
// receipt on the brand's soft colour for a sale), the amount in bold over the date and the
// cashier, and at the end the cloud of its sync state, the word "Sale" or "Refund" and a
// chevron.
class SaleRowDelegate : public QStyledItemDelegate {
public:
    static constexpr int rowHeight = 72;
    static constexpr int badgeSize = 44;
    // The amber of a record the server has not acknowledged yet.
    static constexpr unsigned pendingAmber = 0xFFB45309;

    SaleRowDelegate(QListView* view, SaleListModel* model);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    QListView* view_;
    SaleListModel* model_;
};

}  // namespace savdix
