/*
 * Holds the picker's customers and the keyboard-marked row, and paints each row. The model owns
 * the vector and the current index. The delegate reads customer() and currentRow() directly while
 * painting, so the dataChanged signals sent for the old and new marked rows are what repaint the
 * tint. One static helper builds the debt text for both the tooltip role and the painted label.
 */
#include "ui/pay/customer_list_model.h"

#include "core/format/number_text.h"
#include "core/theme/app_colors.h"
#include "ui/kit/initial_avatar.h"
#include "ui/kit/qt_colors.h"

#include <QFontMetricsF>
#include <QPainter>

namespace savdix {

namespace {
constexpr int rowHeight = 64;
constexpr int avatarSize = 40;
}  // namespace

int CustomerListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(customers_.size());
}

QVariant CustomerListModel::data(const QModelIndex& index, int role) const {
    // rowCount() with no argument counts the root's rows, so any row past the end gives an empty
    // QVariant.
    if (!index.isValid() || index.row() >= rowCount()) {
        return {};
    }
    const Customer& c = customer(index.row());
    if (role == Qt::DisplayRole) {
        return c.name;
    }
    if (role == Qt::ToolTipRole) {
        return debtText(c);
    }
    return {};
}

void CustomerListModel::setCustomers(std::vector<Customer> customers) {
    beginResetModel();
    customers_ = std::move(customers);
    // Every reset marks the first row again, or -1 for an empty list, so Enter has a row at once.
    current_ = customers_.empty() ? -1 : 0;
    endResetModel();
}

void CustomerListModel::setCurrentRow(int row) {
    // Out-of-range rows and the row already marked are ignored and send no signal.
    if (row == current_ || row < 0 || row >= rowCount()) {
        return;
    }
    const int before = current_;
    current_ = row;
    // The old row is refreshed too so its tint disappears; before is -1 only when nothing was
    // marked.
    if (before >= 0) {
        Q_EMIT dataChanged(index(before), index(before));
    }
    Q_EMIT dataChanged(index(row), index(row));
}

QString CustomerListModel::debtText(const Customer& customer) {
    // A zero or negative balance gives no text, which also leaves the row without a debt label.
    if (customer.debtBalance <= 0) {
        return {};
    }
    return QStringLiteral("Qarz: ") + formatAmount(customer.debtBalance);
}

CustomerRowDelegate::CustomerRowDelegate(const CustomerListModel* model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {}

QSize CustomerRowDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    return {option.rect.width(), rowHeight};
}

void CustomerRowDelegate::paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    const AppColors& c = AppColors::current();
    const Customer& customer = model_->customer(index.row());
    const QRect row = option.rect;
    p->save();
    p->setRenderHint(QPainter::Antialiasing);
    // The row Enter takes is tinted and marked with a brand bar, so its avatar (on the same
    // soft tint) still stands out.
    const bool marked = index.row() == model_->currentRow();
    if (marked || (option.state & QStyle::State_MouseOver)) {
        QColor fill = qColor(c.brandSoft);
        // The soft brand colour's own alpha is scaled: 55 % on the marked row, 30 % on a hovered
        // one, and a marked row under the mouse stays at 55 %.
        fill.setAlphaF(fill.alphaF() * (marked ? 0.55f : 0.3f));
        p->fillRect(row, fill);
    }
    if (marked) {
        p->fillRect(QRect(row.left(), row.top(), 3, row.height() - 1), qColor(c.brand));
    }
    p->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), qColor(c.line));

    // 8 px in from the left and centred vertically: for a row at y 0 that is 64 high,
    // QRect::center().y() is 31, so the avatar spans 11 to 51.
    const QRectF avatar(row.left() + 8, row.center().y() - avatarSize / 2.0, avatarSize, avatarSize);
    paintInitialAvatar(*p, avatar, customer.name, option.font, 17);

    // The debt sits at the end; the name and phone take what is left.
    QFont debtFont = option.font;
    debtFont.setPixelSize(13);
    debtFont.setBold(true);
    const QString debt = CustomerListModel::debtText(customer);
    const QFontMetricsF debtMetrics(debtFont);
    const qreal debtWidth = debt.isEmpty() ? 0 : debtMetrics.horizontalAdvance(debt);
    const qreal right = row.right() - 12;
    if (!debt.isEmpty()) {
        p->setFont(debtFont);
        p->setPen(dangerText(c));
        p->drawText(QRectF(right - debtWidth, row.top(), debtWidth, row.height()), Qt::AlignRight | Qt::AlignVCenter,
                    debt);
    }
    const qreal left = avatar.right() + 12;
    // The text gets what lies between avatar + 12 and the right edge − 12, minus the debt and a 16
    // gap, and never less than 0. For a row 400 wide at x 0 with no debt, right is 387, left is 60
    // and width is 327.
    const qreal width = std::max<qreal>(0, right - (debt.isEmpty() ? 0 : debtWidth + 16) - left);
    QFont nameFont = option.font;
    nameFont.setPixelSize(15);
    nameFont.setWeight(QFont::DemiBold);
    QFont phoneFont = option.font;
    phoneFont.setPixelSize(13);
    const QFontMetricsF nameMetrics(nameFont);
    const QFontMetricsF phoneMetrics(phoneFont);
    const bool hasPhone = customer.phone && !customer.phone->isEmpty();
    // The name and the optional phone are centred as one block: both heights plus a 2 px gap, with
    // half of that above the row's centre.
    const qreal textHeight = nameMetrics.height() + (hasPhone ? 2 + phoneMetrics.height() : 0);
    const qreal top = row.center().y() - textHeight / 2;
    p->setFont(nameFont);
    p->setPen(qColor(c.ink));
    p->drawText(QRectF(left, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                nameMetrics.elidedText(customer.name, Qt::ElideRight, width));
    if (hasPhone) {
        p->setFont(phoneFont);
        p->setPen(qColor(c.muted));
        p->drawText(QRectF(left, top + nameMetrics.height() + 2, width, phoneMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, phoneMetrics.elidedText(*customer.phone, Qt::ElideRight, width));
    }
    p->restore();
}

}  // namespace savdix
