#pragma once

#include "core/models/customer.h"

#include <QAbstractListModel>
#include <QStyledItemDelegate>

#include <vector>

namespace savdix {

// The customer picker's rows, and the one the keyboard has marked (Enter takes it).
// Qt::DisplayRole is the name, Qt::ToolTipRole the debt text ("Qarz: ..." or nothing).
class CustomerListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

    void setCustomers(std::vector<Customer> customers);
    const Customer& customer(int row) const { return customers_[static_cast<std::size_t>(row)]; }

    // -1 when there are no rows; the first row after every new list.
    int currentRow() const { return current_; }
    void setCurrentRow(int row);

    // "Qarz: 1 500 000" for a customer who owes something, else empty.
    static QString debtText(const Customer& customer);

private:
    std::vector<Customer> customers_;
    int current_ = -1;
};

// Paints a row: a round avatar with the name's first letter, the name and phone, the debt.
class CustomerRowDelegate : public QStyledItemDelegate {
public:
    CustomerRowDelegate(const CustomerListModel* model, QObject* parent);

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    const CustomerListModel* model_;
};

}  // namespace savdix
