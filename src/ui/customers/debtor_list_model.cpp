/*
 * Holds the current list's customers in a vector and serves them to the view. The name is the
 * display text, debt decides whether a row is enabled, and customerAt gives a bounds-checked
 * pointer to the screen and the delegate. setCustomers swaps the whole vector inside a model
 * reset.
 */
#include "ui/customers/debtor_list_model.h"

namespace savdix {

int DebtorListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has rows.
    return parent.isValid() ? 0 : static_cast<int>(customers_.size());
}

QVariant DebtorListModel::data(const QModelIndex& index, int role) const {
    const Customer* customer = customerAt(index.row());
    if (!index.isValid() || !customer || role != Qt::DisplayRole) {
        return {};
    }
    return customer->name;
}

Qt::ItemFlags DebtorListModel::flags(const QModelIndex& index) const {
    const Customer* customer = customerAt(index.row());
    if (!customer) {
        return Qt::NoItemFlags;
    }
    // A zero or negative balance gives no flags at all, so such rows can be neither selected nor
    // activated.
    return customer->debtBalance > 0 ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

void DebtorListModel::setCustomers(std::vector<Customer> customers) {
    beginResetModel();
    customers_ = std::move(customers);
    endResetModel();
}

const Customer* DebtorListModel::customerAt(int row) const {
    if (row < 0 || row >= static_cast<int>(customers_.size())) {
        return nullptr;
    }
    return &customers_[static_cast<std::size_t>(row)];
}

// An empty list sums to 0, which keeps the screen's banner hidden.
double DebtorListModel::totalDebt() const {
    double total = 0;
    for (const Customer& customer : customers_) {
        total += customer.debtBalance;
    }
    return total;
}

}  // namespace savdix
