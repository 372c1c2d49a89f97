/*
 * Shows up to thirty found products as painted rows under a header with the count.
 * KbSuggestions::setProducts trims the list, hands it to KbSuggestionModel, switches between the
 * list and the empty sentence, and fixes the frame's height from the row count. SuggestionDelegate
 * paints each row from the model's Product, and a click emits picked with that same product. The
 * search glyph is painted in the current theme colour and redrawn when the palette changes.
 */
#include "ui/pos/keyboard/kb_suggestions.h"

#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"

#include <QAbstractListModel>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace savdix {

// Holds the shown products, and a reset replaces them all at once. Only Qt::DisplayRole answers,
// with the name, because the delegate reads every other field straight from at().
class KbSuggestionModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    void setProducts(std::vector<Product> products) {
        beginResetModel();
        products_ = std::move(products);
        endResetModel();
    }
    // Uses std::vector::at, so a row outside the shown list throws std::out_of_range instead of
    // reading past the end.
    const Product& at(int row) const { return products_.at(static_cast<std::size_t>(row)); }

    int rowCount(const QModelIndex& parent = {}) const override {
        // A flat list: a valid parent index has no child rows.
        return parent.isValid() ? 0 : static_cast<int>(products_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || role != Qt::DisplayRole) {
            return {};
        }
        return at(index.row()).name;
    }

private:
    std::vector<Product> products_;
};

namespace {

// Zero or negative stock reads as the out-of-stock text. Otherwise the line is the translated
// stock label, a colon, the formatted quantity, a space and the unit.
QString stockLine(const Product& product) {
    if (product.stock <= 0) {
        return L::t(QStringLiteral("out_of_stock"));
    }
    return L::t(QStringLiteral("stock")) + QStringLiteral(": ") + formatQuantity(product.stock) +
           QLatin1Char(' ') + product.unit;
}

// One row: name and stock on the left, the price and an add mark on the right, a thin line
// under every row but the last.
class SuggestionDelegate : public QStyledItemDelegate {
public:
    SuggestionDelegate(const KbSuggestionModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    // Every row has the same fixed height. This matches the rowHeight that setProducts uses to
    // size the frame, and setUniformItemSizes in the constructor relies on it.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), KbSuggestions::rowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        const AppColors& c = AppColors::current();
        const Product& product = model_->at(index.row());
        const QRect r = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // A soft brand fill marks a hovered or pressed row.
        if (option.state & (QStyle::State_MouseOver | QStyle::State_Sunken)) {
            p->fillRect(r, qColor(c.brandSoft));
        }
        if (index.row() + 1 < model_->rowCount()) {
            p->setPen(qColor(c.line));
            p->drawLine(r.left() + 12, r.bottom(), r.right() - 12, r.bottom());
        }

        const int iconSize = 22;
        // The row is laid out from right to left. A 22 px cart mark sits 12 px from the right
        // edge, vertically centred, and the price goes 12 px left of it in a box measured to the
        // text's exact width.
        const QRect icon(r.right() - 12 - iconSize, r.center().y() - iconSize / 2, iconSize, iconSize);
        p->drawPixmap(icon, paintGlyph(Glyph::cartAdd, qColor(c.brand), iconSize, p->device()->devicePixelRatioF()));

        QFont priceFont = option.font;
        priceFont.setPixelSize(15);
        priceFont.setBold(true);
        const QString price = formatAmount(product.discountedPrice()) + QStringLiteral(" so\u02BBm");
        const int priceWidth = QFontMetrics(priceFont).horizontalAdvance(price);
        const QRect priceRect(icon.left() - 12 - priceWidth, r.top(), priceWidth, r.height());
        p->setFont(priceFont);
        p->setPen(qColor(c.ink));
        p->drawText(priceRect, Qt::AlignVCenter | Qt::AlignRight, price);

        const int textLeft = r.left() + 14;
        // Name and stock share the width between the 14 px left inset and a point 12 px before the
        // price. It is clamped at zero, so a very wide price on a narrow row gives an empty box
        // rather than a negative one.
        const int textWidth = std::max(0, priceRect.left() - 12 - textLeft);
        QFont nameFont = option.font;
        nameFont.setPixelSize(15);
        nameFont.setWeight(QFont::DemiBold);
        p->setFont(nameFont);
        p->setPen(qColor(c.ink));
        const QString name = QFontMetrics(nameFont).elidedText(product.name, Qt::ElideRight, textWidth);
        p->drawText(QRect(textLeft, r.top() + 7, textWidth, 22), Qt::AlignLeft | Qt::AlignVCenter, name);

        QFont stockFont = option.font;
        stockFont.setPixelSize(12);
        p->setFont(stockFont);
        // Out-of-stock rows get the danger colour, and all others the muted one.
        p->setPen(product.stock <= 0 ? dangerText(c) : qColor(c.muted));
        const QString stock =
            QFontMetrics(stockFont).elidedText(stockLine(product), Qt::ElideRight, textWidth);
        p->drawText(QRect(textLeft, r.top() + 29, textWidth, 18), Qt::AlignLeft | Qt::AlignVCenter, stock);
        // Restores the painter state saved above, so fonts, pens and hints set for this row do not
        // carry over to the next.
        p->restore();
    }

private:
    const KbSuggestionModel* model_;
};

}  // namespace

// Stacks the header, the empty sentence and the list with no margins or spacing. That way the
// frame's height is exactly the header plus the content that setProducts adds up.
KbSuggestions::KbSuggestions(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("kbSuggestions"));
    setFocusPolicy(Qt::NoFocus);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(headerHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(14, 0, 14, 0);
    row->setSpacing(8);
    icon_ = new QLabel(header);
    count_ = new QLabel(header);
    count_->setObjectName(QStringLiteral("kbSuggestionsCount"));
    count_->setStyleSheet(QStringLiteral("font-weight: 600;"));
    hint_ = new QLabel(QStringLiteral("bosing \u2192 savatga"), header);
    hint_->setObjectName(QStringLiteral("kbSuggestionsHint"));
    setRole(hint_, role::muted);
    row->addWidget(icon_);
    row->addWidget(count_);
    row->addStretch(1);
    row->addWidget(hint_);
    layout->addWidget(header);

    empty_ = new QLabel(
        QStringLiteral("Bu nom bo\u02BByicha mahsulot yo\u02BBq \u2014 boshqacha yozib ko\u02BBring."), this);
    empty_->setObjectName(QStringLiteral("kbSuggestionsEmpty"));
    empty_->setWordWrap(true);
    empty_->setContentsMargins(14, 0, 14, 10);
    setRole(empty_, role::muted);
    layout->addWidget(empty_);

    model_ = new KbSuggestionModel(this);
    list_ = new QListView(this);
    list_->setObjectName(QStringLiteral("kbSuggestionsList"));
    list_->setModel(model_);
    list_->setItemDelegate(new SuggestionDelegate(model_, list_));
    // The list never takes the focus, so tapping a row leaves the keyboard focus where it was.
    list_->setFocusPolicy(Qt::NoFocus);
    list_->setFrameShape(QFrame::NoFrame);
    list_->setUniformItemSizes(true);
    list_->setMouseTracking(true);
    list_->setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet(QStringLiteral("QListView { background: transparent; }"));
    // The clicked row maps straight to the model, so the emitted product is the one drawn in that
    // row.
    connect(list_, &QListView::clicked, this,
            [this](const QModelIndex& index) { Q_EMIT picked(model_->at(index.row())); });
    layout->addWidget(list_, 1);

    // Paints the search glyph first, then enters the empty state: count "Topilmadi", sentence
    // shown, list hidden, and the height set.
    restyle();
    setProducts({});
}

void KbSuggestions::setProducts(const std::vector<Product>& products) {
    // Only the first shownLimit products are copied. With 45 found, both the rows and the count
    // show 30.
    const std::size_t shown = std::min<std::size_t>(products.size(), shownLimit);
    model_->setProducts(std::vector<Product>(products.begin(), products.begin() + static_cast<std::ptrdiff_t>(shown)));
    const int n = static_cast<int>(shown);
    count_->setText(n > 0 ? QString::number(n) + QStringLiteral(" ta topildi") : QStringLiteral("Topilmadi"));
    hint_->setVisible(n > 0);
    empty_->setVisible(n == 0);
    list_->setVisible(n > 0);
    // A new result set always starts at its first row.
    list_->scrollToTop();
    // The height is the header plus the rows, capped at maxHeight. Two rows give 36 + 108 = 144.
    // Four rows would give 252, so they are held at 216 and the list scrolls. With nothing found,
    // the empty sentence's own height is used.
    const int content = n > 0 ? n * rowHeight : empty_->sizeHint().height();
    setFixedHeight(std::min(maxHeight, headerHeight + content));
}

int KbSuggestions::shownCount() const { return model_->rowCount(); }

const Product& KbSuggestions::productAt(int row) const { return model_->at(row); }

void KbSuggestions::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    // The glyph is a pixmap with its colour baked in, so it is repainted when the palette changes.
    // The list rows read their colours at paint time.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

void KbSuggestions::restyle() {
    icon_->setPixmap(paintGlyph(Glyph::search, qColor(AppColors::current().muted), 18, devicePixelRatioF()));
}

}  // namespace savdix
