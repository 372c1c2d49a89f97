#pragma once

#include "core/models/stored_sale.h"

#include <QAbstractListModel>
#include <QTimeZone>

#include <vector>

namespace savdix {

// What one entry of the sales list says, worked out once when the list is set.
struct SaleRowTexts {
    QString title;     // the total and " soʻm"
    QString subtitle;  // "dd.MM.yyyy  HH:mm", then "  ·  Sotdi: K001" (or "Qaytardi") with a code
    QString tag;       // "Sale" or "Refund" in the chosen language
};

SaleRowTexts saleRowTexts(const StoredSale& stored, const QTimeZone& zone = QTimeZone::systemTimeZone());

// The entries the sales list shows, in the order given. Holds records and their texts; the
// delegate paints them.
class SaleListModel : public QAbstractListModel {
    Q_OBJECT
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override;
    // Qt::DisplayRole: the title; Qt::ToolTipRole: the subtitle.
    QVariant data(const QModelIndex& index, int role) const override;

    void setSales(std::vector<StoredSale> sales);
    // The texts follow a change of language.
    void retranslate();

    const StoredSale* saleAt(int row) const;
    const SaleRowTexts* textsAt(int row) const;

private:
    std::vector<StoredSale> sales_;
    std::vector<SaleRowTexts> texts_;
};

}  // namespace savdix
