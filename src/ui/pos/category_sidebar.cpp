/*
 * Shows the category column: a title and a painted list whose model holds the entries and the
 * chosen id, so that the sidebar and the model keep the same selection. Tapping an entry stores
 * its id and emits categoryChosen. The sidebar's width follows posSidebarProvider, changing at
 * once while the widget is being built or is hidden and animated otherwise. The inner content
 * stays fullWidth wide throughout and is clipped by the shrinking sidebar.
 */
#include "ui/pos/category_sidebar.h"

#include "core/i18n/app_strings.h"
#include "core/providers/app_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/pos/catalog_paint.h"

#include <QAbstractListModel>
#include <QEasingCurve>
#include <QEvent>
#include <QLabel>
#include <QListView>
#include <QPainter>
#include <QPainterPath>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <QVariantAnimation>

namespace savdix {

// The entries of the sidebar, in the order given; which one is highlighted.
class CategoryListModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        // The list is flat: only the invisible root has rows.
        return parent.isValid() ? 0 : static_cast<int>(entries_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) {
            return {};
        }
        const CategoryCount& entry = entries_[static_cast<std::size_t>(index.row())];
        if (role == Qt::DisplayRole) {
            return entry.name;
        }
        return {};
    }

    void setEntries(std::vector<CategoryCount> entries) {
        beginResetModel();
        entries_ = std::move(entries);
        endResetModel();
    }
    const CategoryCount& entry(int row) const { return entries_[static_cast<std::size_t>(row)]; }
    // Every row is reported changed, because both the previously and the newly highlighted rows
    // must repaint.
    void setSelected(std::optional<QString> id) {
        selected_ = std::move(id);
        if (!entries_.empty()) {
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        }
    }
    // The entry whose id is the chosen one; the all-products entry has none, so it is the one
    // while no category is chosen.
    bool isHighlighted(int row) const { return entry(row).id == selected_; }

private:
    std::vector<CategoryCount> entries_;
    std::optional<QString> selected_;
};

namespace {

constexpr int entryHeight = 44;

class CategoryDelegate : public QStyledItemDelegate {
public:
    explicit CategoryDelegate(const CategoryListModel* model, QObject* parent)
        : QStyledItemDelegate(parent), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), entryHeight + 4};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const AppColors& c = AppColors::current();
        const CategoryCount& entry = model_->entry(index.row());
        const bool on = model_->isHighlighted(index.row());
        // Each entry is inset 6 at the sides and 2 at the top and bottom, which matches the 4
        // extra pixels in sizeHint.
        const QRect box = option.rect.adjusted(6, 2, -6, -2);
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        // The chosen entry gets a solid soft background; otherwise a hovered entry gets the same
        // colour at 45 % alpha.
        if (on) {
            p->setPen(Qt::NoPen);
            p->setBrush(qColor(c.brandSoft));
            p->drawRoundedRect(box, 12, 12);
        } else if (option.state & QStyle::State_MouseOver) {
            QColor hover = qColor(c.brandSoft);
            hover.setAlphaF(0.45f);
            p->setPen(Qt::NoPen);
            p->setBrush(hover);
            p->drawRoundedRect(box, 12, 12);
        }
        const QColor accent = qColor(c.brand);
        const QColor ink = qColor(c.ink);
        const QColor muted = qColor(c.muted);
        // Row 0 is taken as the all-products entry and gets its own glyph.
        const Glyph glyph = index.row() == 0 ? Glyph::apps : Glyph::label;
        const int iconSize = 18;
        const QPixmap icon = paintGlyph(glyph, on ? accent : muted, iconSize, p->device()->devicePixelRatioF());
        p->drawPixmap(box.left() + 8, box.center().y() - iconSize / 2 + 1, icon);

        // The count badge, right-aligned.
        QFont badgeFont = option.font;
        badgeFont.setPixelSize(11);
        badgeFont.setBold(true);
        const QString count = QString::number(entry.count);
        const QFontMetrics badgeMetrics(badgeFont);
        // The badge is at least 22 wide, so short counts still read as a round pill: "7" stays at
        // 22, while digits measuring 30 give 40.
        const int badgeWidth = std::max(22, badgeMetrics.horizontalAdvance(count) + 10);
        // The badge is 20 high, centred on the entry and nudged down 1, like the icon.
        const QRect badge(box.right() - 6 - badgeWidth, box.center().y() - 10 + 1, badgeWidth, 20);
        p->setPen(Qt::NoPen);
        p->setBrush(on ? accent : qColor(c.bg));
        p->drawRoundedRect(badge, 10, 10);
        p->setFont(badgeFont);
        p->setPen(on ? QColor(Qt::white) : muted);
        p->drawText(badge, Qt::AlignCenter, count);

        QFont nameFont = option.font;
        nameFont.setPixelSize(13);
        nameFont.setBold(on);
        p->setFont(nameFont);
        p->setPen(on ? accent : ink);
        const int nameLeft = box.left() + 8 + iconSize + 8;
        // The name takes the space between the icon and the badge, less 6, and is elided to fit
        // it.
        const QRect nameRect(nameLeft, box.top(), badge.left() - 6 - nameLeft, box.height());
        const QString name = QFontMetrics(nameFont).elidedText(entry.name, Qt::ElideRight, nameRect.width());
        p->drawText(nameRect, Qt::AlignVCenter | Qt::AlignLeft, name);
        p->restore();
    }

private:
    const CategoryListModel* model_;
};

}  // namespace

CategorySidebar::CategorySidebar(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("categorySidebar"));
    // The width is fixed horizontally, so only setFixedWidth, driven by follow and the animation,
    // decides it.
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);

    // The content keeps the full width; the sidebar's own width clips it while it moves.
    content_ = new QWidget(this);
    content_->setObjectName(QStringLiteral("categoryContent"));
    auto* layout = new QVBoxLayout(content_);
    // The 1 px right margin keeps the list clear of the separator line that paintEvent draws at
    // fullWidth - 1.
    layout->setContentsMargins(0, 14, 1, 8);
    layout->setSpacing(6);
    title_ = new QLabel(content_);
    title_->setObjectName(QStringLiteral("categoryTitle"));
    title_->setContentsMargins(18, 0, 12, 4);
    title_->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: bold;"));
    layout->addWidget(title_);

    model_ = new CategoryListModel(this);
    list_ = newPaintedList(content_, QStringLiteral("categoryList"), model_,
                           new CategoryDelegate(model_, nullptr));
    list_->setStyleSheet(scrollingListStyle());
    layout->addWidget(list_, 1);
    connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
        if (!index.isValid()) {
            return;
        }
        // The all-products entry yields no id, which both clears the category highlight and is
        // what listeners receive.
        std::optional<QString> id = model_->entry(index.row()).id;
        setSelected(id);
        Q_EMIT categoryChosen(id);
    });

    animation_ = new QVariantAnimation(this);
    animation_->setDuration(animationMs);
    animation_->setEasingCurve(QEasingCurve::InOutCubic);
    connect(animation_, &QVariantAnimation::valueChanged, this,
            [this](const QVariant& value) { setFixedWidth(value.toInt()); });

    const auto flag = container_.read(posSidebarProvider);
    // The first state is applied without animation; later provider changes animate.
    follow(flag->state(), false);
    container_.listen(posSidebarProvider, this, [this] {
        follow(container_.read(posSidebarProvider)->state(), true);
    });
    retranslate();
}

void CategorySidebar::setCategories(std::vector<CategoryCount> categories) {
    model_->setEntries(std::move(categories));
    // The chosen id is reapplied after the reset, so the new rows are highlighted against the
    // sidebar's own selection.
    model_->setSelected(selected_);
}

void CategorySidebar::setSelected(std::optional<QString> categoryId) {
    selected_ = std::move(categoryId);
    model_->setSelected(selected_);
}

int CategorySidebar::highlightedRow() const {
    // This is a linear scan; with the all-products entry first and no category chosen, it returns
    // row 0.
    for (int row = 0; row < model_->rowCount(); ++row) {
        if (model_->isHighlighted(row)) {
            return row;
        }
    }
    return -1;
}

void CategorySidebar::retranslate() { title_->setText(L::t(QStringLiteral("categories"))); }

void CategorySidebar::follow(bool shown, bool animate) {
    shown_ = shown;
    const int target = targetWidth();
    // Stopping first keeps a running animation from overwriting the width set below, or from
    // competing with the new one.
    animation_->stop();
    // A hidden widget gets the target width at once rather than an animation.
    if (!animate || !isVisible()) {
        setFixedWidth(target);
        return;
    }
    // Starting from the current width lets a reversal midway run back from where the edge is, for
    // example from 120 towards 210.
    animation_->setStartValue(width());
    animation_->setEndValue(target);
    animation_->start();
}

void CategorySidebar::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        const QString style = scrollingListStyle();
        // The style is set only when it differs, so repeated palette events do not restyle the
        // list.
        if (style != list_->styleSheet()) {
            list_->setStyleSheet(style);
        }
    }
    QWidget::changeEvent(event);
}

void CategorySidebar::resizeEvent(QResizeEvent* event) {
    // The content always gets fullWidth, whatever the sidebar's current width, so the entries are
    // clipped rather than reflowed.
    content_->setGeometry(0, 0, fullWidth, height());
    QWidget::resizeEvent(event);
}

void CategorySidebar::paintEvent(QPaintEvent*) {
    // The line on the right edge of the content moves with it and leaves with it.
    QPainter p(this);
    // The line is drawn at fullWidth - 1 in the sidebar's own coordinates, so once the width falls
    // below 210 it is clipped away.
    p.fillRect(QRect(fullWidth - 1, 0, 1, height()), qColor(AppColors::current().line));
}

}  // namespace savdix
