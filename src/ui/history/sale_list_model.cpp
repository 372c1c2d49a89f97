/*
 * Turns stored sales into list rows. saleRowTexts builds the three strings for one record.
 * SaleListModel keeps the records and their texts in two vectors of the same length, filled
 * together in setSales and refreshed in retranslate. The delegate reads both through saleAt and
 * textsAt.
 */
#include "ui/history/sale_list_model.h"

#include "core/format/date_text.h"
#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"

namespace savdix {

SaleRowTexts saleRowTexts(const StoredSale& stored, const QTimeZone& zone) {
    const Sale& sale = stored.sale;
    SaleRowTexts texts;
    texts.title = formatAmount(sale.total) + QStringLiteral(" soʻm");
    texts.subtitle = formatLocalDateTimeWide(sale.soldAt, zone);
    const QString code = sale.cashierCode.value_or(QString());
    if (!code.isEmpty()) {
        // The cashier part is only added with a non-empty code, and the verb before it depends on
        // whether the record is a refund.
        texts.subtitle += QStringLiteral("  ·  ") +
                          (sale.isRefund() ? QStringLiteral("Qaytardi") : QStringLiteral("Sotdi")) +
                          QStringLiteral(": ") + code;
    }
    texts.tag = L::t(sale.isRefund() ? QStringLiteral("refund") : QStringLiteral("sale"));
    return texts;
}

int SaleListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(sales_.size());
}

QVariant SaleListModel::data(const QModelIndex& index, int role) const {
    const SaleRowTexts* texts = textsAt(index.row());
    // textsAt returns null for any row outside the list, so rows past the end also give an empty
    // value.
    if (!index.isValid() || !texts) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        return texts->title;
    }
    if (role == Qt::ToolTipRole) {
        return texts->subtitle;
    }
    return {};
}

void SaleListModel::setSales(std::vector<StoredSale> sales) {
    beginResetModel();
    sales_ = std::move(sales);
    texts_.clear();
    texts_.reserve(sales_.size());
    for (const StoredSale& stored : sales_) {
        texts_.push_back(saleRowTexts(stored));
    }
    endResetModel();
}

// Rebuilt with the default system time zone; the view is then told that every row changed.
void SaleListModel::retranslate() {
    for (std::size_t i = 0; i < sales_.size(); ++i) {
        texts_[i] = saleRowTexts(sales_[i]);
    }
    // Skipped for an empty list, where rowCount() - 1 would be -1 and give an invalid index.
    if (!sales_.empty()) {
        Q_EMIT dataChanged(index(0), index(rowCount() - 1));
    }
}

const StoredSale* SaleListModel::saleAt(int row) const {
    if (row < 0 || row >= static_cast<int>(sales_.size())) {
        return nullptr;
    }
    return &sales_[static_cast<std::size_t>(row)];
}

const SaleRowTexts* SaleListModel::textsAt(int row) const {
    if (row < 0 || row >= static_cast<int>(texts_.size())) {
        return nullptr;
    }
    return &texts_[static_cast<std::size_t>(row)];
}

}  // namespace savdix
