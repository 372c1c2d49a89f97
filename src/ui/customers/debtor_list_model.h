#pragma once

#include "core/models/customer.h"

#include <QAbstractListModel>

#include <vector>

namespace savdix {

// The customers the customers screen lists, in the order given; the delegate paints them.
class DebtorListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DisplayRole: the name.
    QVariant data(const QModelIndex& index, int role) const override;
    // Only customers who owe something can be chosen (for a repayment).
    Qt::ItemFlags flags(const QModelIndex& index) const override;

    void setCustomers(std::vector<Customer> customers);
    const std::vector<Customer>& customers() const { return customers_; }
    const Customer* customerAt(int row) const;
    // The sum of the listed customers' debts.
    double totalDebt() const;

private:
    std::vector<Customer> customers_;
};

}  // namespace savdix
