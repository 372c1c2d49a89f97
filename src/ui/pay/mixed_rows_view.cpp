/*
 * Draws the rows of a mixed payment and keeps the widget rows in step with the MixedRow data.
 * rows_ holds the data and widgets_ holds one RowWidgets per row at the same index; the last entry
 * is the remainder row, which has no amount field. Every edit goes through the payment_plan
 * functions, replaces rows_, adjusts widgets_ to match and ends in changed, which calls refresh
 * and then emits rowsChanged. refresh renumbers the children's object names, selects each row's
 * method, and shows or hides the over-total texts, the remainder, the remove buttons and the add
 * button as the rules say. Handlers find their row by its box, because indices shift as rows come
 * and go.
 */
#include "ui/pay/mixed_rows_view.h"

#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/pay/money_field.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace savdix {

namespace {

// The methods a row can take, in the drop-down's order, with their label keys.
constexpr const char* rowMethods[][2] = {
    {"cash", "pay_cash"}, {"card", "pay_card"}, {"mobile", "pay_mobile"}, {"credit", "pay_credit"}};

// The minimum height shared by the method drop-down, the typed amount and the remainder box, so
// the parts of a row line up.
constexpr int rowHeight = 48;

// The row's method drop-down, with a chevron that says it opens.
class MethodCombo final : public QComboBox {
public:
    using QComboBox::QComboBox;

protected:
    // Qt's own combo box is painted first, and the chevron is drawn over it as a three-point
    // polyline in the muted colour.
    void paintEvent(QPaintEvent* event) override {
        QComboBox::paintEvent(event);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(qColor(AppColors::current().muted), 2, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        // The centre sits 18 pixels from the right edge and halfway down, and the points span 10
        // by 5 pixels around it to form a downward V.
        const QPointF centre(width() - 18, height() / 2.0);
        const QPointF points[] = {centre + QPointF(-5, -2.5), centre + QPointF(0, 2.5), centre + QPointF(5, -2.5)};
        p.drawPolyline(points, 3);
    }
};

}  // namespace

MixedRowsView::MixedRowsView(double amountToPay, QWidget* parent)
    : QWidget(parent), amountToPay_(amountToPay) {
    setObjectName(QStringLiteral("mixedRows"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(10);
    rowsLayout_ = new QVBoxLayout();
    rowsLayout_->setSpacing(10);
    column->addLayout(rowsLayout_);
    // rows_ already holds the initial rows from its member initialiser, so one widget row is built
    // for each data row, and only the last one becomes the remainder row.
    for (std::size_t i = 0; i < rows_.size(); ++i) {
        widgets_.push_back(makeRow(i + 1 == rows_.size()));
        rowsLayout_->addWidget(widgets_.back().box);
    }
    add_ = new QPushButton(this);
    add_->setObjectName(QStringLiteral("mixedAddRow"));
    setRole(add_, role::outlined);
    add_->setCursor(Qt::PointingHandCursor);
    add_->setMinimumHeight(40);
    connect(add_, &QPushButton::clicked, this, [this] { addRow(); });
    auto* addLine = new QHBoxLayout();
    addLine->addWidget(add_);
    addLine->addStretch(1);
    column->addLayout(addLine);
    // retranslate ends in refresh, so the rows built here get their names, selected methods and
    // visibility at this point.
    restyle();
    retranslate();
}

// Builds the widgets of one row under a new box owned by this view. A remainder row gets the
// caption and value frame, and any other row gets a MoneyField with a hidden over-total label. The
// row is not yet in widgets_ or in the layout: the caller inserts it, and retranslate and refresh
// supply its texts and names.
MixedRowsView::RowWidgets MixedRowsView::makeRow(bool remainder) {
    RowWidgets row;
    row.box = new QWidget(this);
    auto* column = new QVBoxLayout(row.box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    auto* line = new QHBoxLayout();
    line->setSpacing(8);
    row.method = new MethodCombo(row.box);
    row.method->setMinimumHeight(rowHeight);
    row.method->setMinimumWidth(150);
    // Each item carries its method code as data, in rowMethods' order, so an item index is also an
    // index into rowMethods; the texts are set in retranslate.
    for (const auto& method : rowMethods) {
        row.method->addItem(QString(), QString::fromLatin1(method[0]));
    }
    // The handlers capture the box rather than an index, because a row's index changes when rows
    // above it are added or removed; each handler looks the index up again with indexOf.
    QWidget* box = row.box;
    connect(row.method, &QComboBox::activated, this, [this, box](int item) {
        const int index = indexOf(box);
        // indexOf gives -1 once the row has left widgets_, and the choice is then dropped.
        if (index >= 0 && item >= 0) {
            setMethod(index, QString::fromLatin1(rowMethods[item][0]));
        }
    });
    line->addWidget(row.method);
    if (remainder) {
        row.remainder = new QFrame(row.box);
        row.remainder->setObjectName(QStringLiteral("remainderBox"));
        row.remainder->setMinimumHeight(rowHeight);
        auto* texts = new QVBoxLayout(row.remainder);
        texts->setContentsMargins(14, 4, 14, 4);
        texts->setSpacing(0);
        row.remainderCaption = new QLabel(row.remainder);
        row.remainderCaption->setObjectName(QStringLiteral("remainderCaption"));
        row.remainderValue = new QLabel(row.remainder);
        row.remainderValue->setObjectName(QStringLiteral("mixedRemainder"));
        row.remainderValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        row.remainderCaption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        texts->addWidget(row.remainderCaption);
        texts->addWidget(row.remainderValue);
        line->addWidget(row.remainder, 1);
    } else {
        row.amount = new MoneyField(row.box);
        row.amount->setMinimumHeight(rowHeight);
        row.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        QFont amountFont = row.amount->font();
        amountFont.setPixelSize(16);
        amountFont.setWeight(QFont::DemiBold);
        row.amount->setFont(amountFont);
        connect(row.amount, &QLineEdit::textChanged, this, [this, box] {
            const int index = indexOf(box);
            if (index >= 0) {
                // The typed amount is copied straight into the matching data row, and the row's
                // method stays as it was.
                rows_[static_cast<std::size_t>(index)].amount = widgets_[static_cast<std::size_t>(index)].amount->amount();
                changed();
            }
        });
        // The over-total text sits under the amount it is about.
        auto* field = new QVBoxLayout();
        field->setSpacing(4);
        field->addWidget(row.amount);
        // This label is shown under every typed row at once whenever the rows go over the total;
        // refresh sets its visibility.
        row.error = new QLabel(row.box);
        setRole(row.error, role::danger);
        row.error->hide();
        field->addWidget(row.error);
        line->addLayout(field, 1);
    }
    // Every row gets a remove button, the remainder row included; refresh shows it only where
    // canRemoveMixedRow allows.
    row.remove = new QToolButton(row.box);
    row.remove->setAutoRaise(true);
    row.remove->setIconSize(QSize(20, 20));
    row.remove->setFixedSize(40, 40);
    row.remove->setCursor(Qt::PointingHandCursor);
    row.remove->setIcon(glyphIcon(Glyph::close, qColor(AppColors::current().muted), 20));
    // indexOf may give -1 here for a row that is already gone, and removeRow ignores that.
    connect(row.remove, &QToolButton::clicked, this, [this, box] { removeRow(indexOf(box)); });
    line->addWidget(row.remove, 0, Qt::AlignTop);
    line->setAlignment(row.method, Qt::AlignTop);
    column->addLayout(line);
    return row;
}

// A linear search over widgets_ that gives -1 when the box is no longer listed, as for a row that
// was already removed.
int MixedRowsView::indexOf(const QWidget* box) const {
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        if (widgets_[i].box == box) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// addMixedRow returns the new row list. An unchanged size means no row may be added, and then no
// widgets are built.
void MixedRowsView::addRow() {
    const std::vector<MixedRow> next = addMixedRow(rows_);
    if (next.size() == rows_.size()) {
        return;
    }
    rows_ = next;
    // The new row goes just before the remainder row.
    const auto at = widgets_.size() - 1;
    RowWidgets row = makeRow(false);
    widgets_.insert(widgets_.begin() + static_cast<std::ptrdiff_t>(at), row);
    rowsLayout_->insertWidget(static_cast<int>(at), row.box);
    // restyle returns early unless the palette changed, so the new row keeps the remove icon that
    // makeRow set; retranslate gives it its texts, and refresh its name and method.
    restyle();
    retranslate();
    changed();
    // The focus moves to the new amount so the cashier can type at once.
    row.amount->setFocus(Qt::OtherFocusReason);
}

// A negative index, which comes from a button whose row is already gone, is ignored. An unchanged
// row count means the rules refused the removal.
void MixedRowsView::removeRow(int index) {
    if (index < 0) {
        return;
    }
    const std::vector<MixedRow> next = removeMixedRow(rows_, static_cast<std::size_t>(index));
    if (next.size() == rows_.size()) {
        return;
    }
    rows_ = next;
    // The entry is copied before the erase, because the erase removes it from widgets_.
    const RowWidgets gone = widgets_[static_cast<std::size_t>(index)];
    widgets_.erase(widgets_.begin() + index);
    // The press that removes the row is still being delivered to its button: the row goes
    // once that is over, and meanwhile answers to none of the rows' names.
    gone.box->hide();
    // Clearing the names keeps the hidden, not yet deleted row from being found under the
    // mixedRow, mixedAmount and other names that refresh then gives to the remaining rows.
    for (QWidget* part : gone.box->findChildren<QWidget*>()) {
        part->setObjectName(QString());
    }
    gone.box->setObjectName(QString());
    gone.box->deleteLater();
    changed();
}

// The index comes from indexOf in the drop-down's handler, which has already checked that it is
// not negative.
void MixedRowsView::setMethod(int index, const QString& method) {
    rows_ = setMixedRowMethod(rows_, static_cast<std::size_t>(index), method);
    changed();
}

// Every data change ends here. The view redraws itself before it tells listeners, so anyone
// reading rows() in response sees a view that already matches.
void MixedRowsView::changed() {
    refresh();
    Q_EMIT rowsChanged();
}

// The remainder row has no amount field, so nothing gets the focus when the first row is the
// remainder.
void MixedRowsView::focusFirstAmount() {
    if (!widgets_.empty() && widgets_.front().amount) {
        widgets_.front().amount->setFocus(Qt::OtherFocusReason);
    }
}

void MixedRowsView::retranslate() {
    for (RowWidgets& row : widgets_) {
        // Item i was added from rowMethods[i] in makeRow, so the same index gives its label key.
        for (int i = 0; i < row.method->count(); ++i) {
            row.method->setItemText(i, L::t(QString::fromLatin1(rowMethods[i][1])));
        }
        if (row.amount) {
            row.amount->setSuffix(L::t(QStringLiteral("sum")));
        }
        if (row.remainderCaption) {
            row.remainderCaption->setText(L::t(QStringLiteral("auto_remainder")));
        }
        if (row.error) {
            row.error->setText(L::t(QStringLiteral("over_total")));
        }
    }
    add_->setText(L::t(QStringLiteral("add_row")));
    // refresh redraws the remainder text, which carries the translated unit word.
    refresh();
}

// Redraws every row from rows_. The two vectors must have the same length, and every add and
// remove keeps them equal.
void MixedRowsView::refresh() {
    const bool over = mixedOverTotal(amountToPay_, rows_);
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        RowWidgets& row = widgets_[i];
        // Names follow the current position, so after an insertion or a removal the rows are
        // numbered again from 0 and no two rows share a name.
        const QString n = QString::number(i);
        row.box->setObjectName(QStringLiteral("mixedRow") + n);
        row.method->setObjectName(QStringLiteral("mixedMethod") + n);
        row.remove->setObjectName(QStringLiteral("mixedRemove") + n);
        {
            // Setting the selection from code must not reach listeners of the combo's change
            // signals; activated, which the row's handler listens to, fires only on a user's
            // choice anyway.
            const QSignalBlocker quiet(row.method);
            row.method->setCurrentIndex(row.method->findData(rows_[i].method));
        }
        if (row.amount) {
            row.amount->setObjectName(QStringLiteral("mixedAmount") + n);
            row.error->setObjectName(QStringLiteral("mixedError") + n);
            // Going over the total is a single verdict for all rows, so every typed row shows the
            // text at the same time.
            row.error->setVisible(over);
        }
        if (row.remainderValue) {
            // The remainder comes from all rows together, so typing in any row updates it here.
            row.remainderValue->setText(formatAmount(mixedRemainder(amountToPay_, rows_)) + QStringLiteral(" ") +
                                        L::t(QStringLiteral("sum")));
        }
        row.remove->setVisible(canRemoveMixedRow(rows_, i));
    }
    // The remainder keeps the place of a remove button when the rows above have one, so that
    // the amounts stay in one column.
    QSizePolicy keep = widgets_.back().remove->sizePolicy();
    keep.setRetainSizeWhenHidden(widgets_.size() > 2);
    widgets_.back().remove->setSizePolicy(keep);
    // The add button is hidden rather than disabled once the rules allow no more rows.
    add_->setVisible(canAddMixedRow(rows_));
}

// A palette change restyles the icons and colours, and the base handler still runs for every
// event.
void MixedRowsView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
    QWidget::changeEvent(event);
}

void MixedRowsView::restyle() {
    const AppColors& c = AppColors::current();
    if (c == colors_) {
        return;  // the style of a child changed, not the palette
    }
    // colors_ records the palette that was applied, so a later change event with the same colours
    // does nothing.
    colors_ = c;
    add_->setIcon(glyphIcon(Glyph::addCircle, qColor(c.brand), 20));
    for (RowWidgets& row : widgets_) {
        row.remove->setIcon(glyphIcon(Glyph::close, qColor(c.muted), 20));
    }
    // The rules reach the remainder parts by object name from this view's style sheet, which
    // applies to all of its children.
    setStyleSheet(QStringLiteral("QFrame#remainderBox { background: %1; border: 1px solid %2; border-radius: 14px; }"
                                 "QLabel#remainderCaption { color: %3; font-size: 12px; }"
                                 "QLabel#mixedRemainder { color: %4; font-size: 16px; font-weight: 700; }")
                      .arg(cssColor(c.brandSoft), cssColor(c.line), cssColor(c.muted), cssColor(c.ink)));
}

}  // namespace savdix
