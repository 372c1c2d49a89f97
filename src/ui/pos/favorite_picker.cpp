/*
 * Builds the favorites picker sheet and the remove-favorite question, both shown through the
 * DialogService taken from the container. The sheet searches the product repository as the field
 * changes, lists the results in PickerModel, and paints each row with PickerDelegate as a name, a
 * price-and-barcode line, and a check or plus glyph. Tapping a row adds or removes that favorite
 * in the repository, then awaits the caller's reloadFavorites and reads favoriteIds again, so the
 * marks always come from the caller's list. The close button finishes the sheet's result.
 */
#include "ui/pos/favorite_picker.h"

#include "core/catalog/catalog_providers.h"
#include "core/catalog/product_repository.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/pos/catalog_paint.h"
#include "ui/pos/catalog_texts.h"

#include <QAbstractListModel>
#include <QAction>
#include <QEvent>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace savdix {

namespace {

// The sheet takes 80 % of the window's height, and sizeHint subtracts sheetChrome from that.
constexpr double sheetShare = 0.8;
constexpr int sheetChrome = 52;  // the sheet's handle strip and bottom margin around the content
constexpr int pickerRowHeight = 60;

// The picker's rows: the products found and which of them are favorites now.
class PickerModel : public QAbstractListModel {
public:
    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(products_.size());
    }
    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount()) {
            return {};
        }
        if (role == Qt::DisplayRole) {
            return product(index.row()).name;
        }
        if (role == Qt::CheckStateRole) {
            // Whether the row shows the favorite's check mark.
            return isFavorite(index.row()) ? Qt::Checked : Qt::Unchecked;
        }
        return {};
    }
    void setProducts(std::vector<Product> products) {
        beginResetModel();
        products_ = std::move(products);
        endResetModel();
    }
    // The whole id set is replaced and every row is marked changed, since any row's mark may have
    // flipped.
    void setFavorites(std::set<QString> ids) {
        favorites_ = std::move(ids);
        if (!products_.empty()) {
            Q_EMIT dataChanged(index(0), index(rowCount() - 1));
        }
    }
    // Callers pass a row taken from a valid index; this accessor itself does no bounds check.
    const Product& product(int row) const { return products_[static_cast<std::size_t>(row)]; }
    // A row is a favorite when its product id is in the current set. Rows and favorites are stored
    // apart, so a new search keeps the marks.
    bool isFavorite(int row) const { return favorites_.count(product(row).id) > 0; }

private:
    std::vector<Product> products_;
    std::set<QString> favorites_;
};

class PickerDelegate : public QStyledItemDelegate {
public:
    PickerDelegate(const PickerModel* model, QObject* parent) : QStyledItemDelegate(parent), model_(model) {}

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {option.rect.width(), pickerRowHeight};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const AppColors& c = AppColors::current();
        const Product& product = model_->product(index.row());
        const bool favorite = model_->isFavorite(index.row());
        const QRect row = option.rect;
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_MouseOver) {
            QColor hover = qColor(c.brandSoft);
            hover.setAlphaF(0.5f);
            p->fillRect(row, hover);
        }
        p->fillRect(QRect(row.left(), row.bottom(), row.width(), 1), qColor(c.line));
        const int iconSize = 26;
        // The 26 px glyph sits 8 from the right edge and is centred vertically; the text gets the
        // width from 8 in on the left to 12 short of the glyph.
        const QRect icon(row.right() - 8 - iconSize, row.center().y() - iconSize / 2, iconSize, iconSize);
        p->drawPixmap(icon.topLeft(), cachedGlyph(favorite ? Glyph::checkCircle : Glyph::addCircle,
                                                  favorite ? qColor(c.brand) : qColor(c.muted), iconSize,
                                                  p->device()->devicePixelRatioF()));
        const qreal width = icon.left() - 12 - (row.left() + 8);
        QFont nameFont = option.font;
        nameFont.setPixelSize(14);
        nameFont.setWeight(QFont::DemiBold);
        QFont subFont = option.font;
        subFont.setPixelSize(12);
        const QFontMetricsF nameMetrics(nameFont);
        const QFontMetricsF subMetrics(subFont);
        QString sub = priceText(product.sellingPrice, QString::fromUtf16(listSum));
        if (product.barcode && !product.barcode->isEmpty()) {
            sub += QStringLiteral(" · ") + *product.barcode;
        }
        // The name and subtitle are centred as a pair: their two heights plus the 2 px gap,
        // halved, are placed above the row's centre.
        const qreal top = row.center().y() - (nameMetrics.height() + 2 + subMetrics.height()) / 2;
        p->setFont(nameFont);
        p->setPen(qColor(c.ink));
        p->drawText(QRectF(row.left() + 8, top, width, nameMetrics.height()), Qt::AlignLeft | Qt::AlignVCenter,
                    nameMetrics.elidedText(product.name, Qt::ElideRight, width));
        p->setFont(subFont);
        p->setPen(qColor(c.muted));
        p->drawText(QRectF(row.left() + 8, top + nameMetrics.height() + 2, width, subMetrics.height()),
                    Qt::AlignLeft | Qt::AlignVCenter, subMetrics.elidedText(sub, Qt::ElideRight, width));
        p->restore();
    }

private:
    const PickerModel* model_;
};

// The picker sheet's content. Searches and toggles run while it is open; a result that arrives
// after a newer search started is dropped, so the list always belongs to the text in the field.
class FavoritePickerSheet : public QWidget {
public:
    FavoritePickerSheet(ProviderContainer& container, QWidget* host, std::optional<QString> branchId,
                        std::function<std::set<QString>()> favoriteIds,
                        std::function<QCoro::Task<void>()> reloadFavorites, ModalResult<ModalClosed> result)
        : container_(container),
          host_(host),
          branchId_(std::move(branchId)),
          favoriteIds_(std::move(favoriteIds)),
          reloadFavorites_(std::move(reloadFavorites)),
          result_(std::move(result)) {
        setObjectName(QStringLiteral("favoritePickerContent"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(10);

        // Made first, so that it is the first to take the focus when the sheet opens.
        search_ = new QLineEdit(this);
        search_->setObjectName(QStringLiteral("favoritePickerSearch"));
        search_->setPlaceholderText(QStringLiteral("Nomi boʻyicha qidirish..."));
        // An icon-less action reserves the leading slot, and restyle fills it with a search glyph
        // in the muted colour.
        searchIcon_ = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
        search_->setClearButtonEnabled(true);
        search_->setMinimumHeight(44);

        auto* header = new QHBoxLayout();
        auto* title = new QLabel(QStringLiteral("Mahsulot tanlash"), this);
        title->setObjectName(QStringLiteral("favoritePickerTitle"));
        title->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: bold;"));
        header->addWidget(title, 1);
        close_ = new QPushButton(QStringLiteral("Yopish"), this);
        close_->setObjectName(QStringLiteral("favoritePickerClose"));
        close_->setCursor(Qt::PointingHandCursor);
        header->addWidget(close_);
        layout->addLayout(header);
        layout->addWidget(search_);

        model_ = new PickerModel(this);
        list_ = newPaintedList(this, QStringLiteral("favoritePickerList"), model_,
                               new PickerDelegate(model_, nullptr));
        layout->addWidget(list_, 1);

        restyle();
        connect(close_, &QPushButton::clicked, this, [this] { result_.done(ModalClosed{}); });
        // Every keystroke starts a new search, and the counter in runSearch keeps only the newest
        // result.
        connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { runSearch(text); });
        connect(list_, &QListView::clicked, this, [this](const QModelIndex& index) {
            if (index.isValid()) {
                toggle(model_->product(index.row()));
            }
        });
        // The marks are set before the first search; a search with empty text then fills the list.
        model_->setFavorites(favoriteIds_());
        runSearch(QString());
    }

    // 80 % of the window's height, the sheet's own margins included.
    QSize sizeHint() const override {
        // The sheet is sized against the host's window while the host is alive, and against its
        // own window otherwise.
        const QWidget* window = host_ ? host_->window() : this->window();
        // For example, a 700 high window gives 560 - 52 = 508, while a 200 high one gives 108 and
        // is raised to the 160 minimum.
        const int height = static_cast<int>(window->height() * sheetShare) - sheetChrome;
        return {QWidget::sizeHint().width(), std::max(160, height)};
    }

protected:
    void changeEvent(QEvent* event) override {
        if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
            restyle();
        }
        QWidget::changeEvent(event);
    }

private:
    void restyle() {
        const AppColors& c = AppColors::current();
        // Comparing against the last applied colours means only a real change of colours restyles,
        // and repeated palette events return here at once.
        if (c == colors_) {
            return;  // the style of the children changed, not the palette
        }
        colors_ = c;
        searchIcon_->setIcon(glyphIcon(Glyph::search, qColor(c.muted), 20));
        close_->setStyleSheet(
            QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; padding: 6px 12px; border-radius: 10px; }"
                           "QPushButton:focus, QPushButton:hover { background: %2; }")
                .arg(qColor(c.brand).name(), cssColor(c.brandSoft)));
        list_->setStyleSheet(scrollingListStyle());
    }

    QCoro::Task<void> runSearch(QString text) {
        // This guards against the sheet being destroyed while the search is suspended.
        QPointer<FavoritePickerSheet> self(this);
        // Each call takes a new number, and after the await only the call still holding the latest
        // number writes to the model.
        const int attempt = ++searches_;
        const std::shared_ptr<ProductRepository> repo = container_.read(productRepoProvider);
        std::vector<Product> found;
        try {
            found = co_await repo->search(text);
        } catch (const std::exception&) {
            // The list stays as it was; the cashier can type again.
            co_return;
        }
        // Typing "a" then "ab" starts attempts 1 and 2; if attempt 1 finishes last, its result is
        // dropped.
        if (!self || attempt != searches_) {
            co_return;
        }
        model_->setProducts(std::move(found));
        // The favorites are read again, since they may have changed while the search was
        // suspended.
        model_->setFavorites(favoriteIds_());
    }

    QCoro::Task<void> toggle(Product product) {
        QPointer<FavoritePickerSheet> self(this);
        // Other rows may be toggled at the same time; busy_ holds one id per toggle in flight.
        if (busy_.count(product.id) > 0) {
            co_return;  // the previous tap on this row is still being stored
        }
        busy_.insert(product.id);
        // Everything of the sheet that is needed after a suspension is taken now: the sheet may
        // be closed while the row is being stored.
        const std::function<QCoro::Task<void>()> reload = reloadFavorites_;
        const std::optional<QString> branchId = branchId_;
        // The direction comes from the caller's current list, not from the row's painted mark.
        const bool wasFavorite = favoriteIds_().count(product.id) > 0;
        const std::shared_ptr<ProductRepository> repo = container_.read(productRepoProvider);
        bool stored = true;
        try {
            // Removing needs only the product id, while adding also records the branch copied when
            // the toggle began.
            if (wasFavorite) {
                co_await repo->removeFavorite(product.id);
            } else {
                co_await repo->addFavorite(product.id, branchId);
            }
        } catch (const std::exception&) {
            stored = false;
        }
        // After a failed store nothing is reloaded; the mark is simply read again from the
        // unchanged list.
        if (stored) {
            // The screen's own list, read again; the row's mark follows it.
            co_await reload();
        }
        // If the sheet closed in the meantime, its busy set and model are gone, so nothing more is
        // done.
        if (!self) {
            co_return;
        }
        busy_.erase(product.id);
        // The id leaves busy_ before the marks are reread, so the row can be tapped again.
        model_->setFavorites(favoriteIds_());
        if (!stored) {
            // The failure notice is shown on the sheet in the danger colour.
            showAppSnack(this, QStringLiteral("Tanlanganlarni saqlab boʻlmadi"), AppColors::current().danger,
                         Glyph::error);
        }
    }

    ProviderContainer& container_;
    // A QPointer, so that sizeHint can tell when the host has gone.
    QPointer<QWidget> host_;
    std::optional<QString> branchId_;
    std::function<std::set<QString>()> favoriteIds_;
    std::function<QCoro::Task<void>()> reloadFavorites_;
    ModalResult<ModalClosed> result_;
    QLineEdit* search_ = nullptr;
    QAction* searchIcon_ = nullptr;
    AppColors colors_;
    QPushButton* close_ = nullptr;
    QListView* list_ = nullptr;
    PickerModel* model_ = nullptr;
    // The ids whose toggle is still awaiting the repository or the reload.
    std::set<QString> busy_;
    // The number of the newest search, which runSearch compares its own number against.
    int searches_ = 0;
};

// The remove question's content: the sentence and the two answers.
class RemoveFavoriteQuestion : public QWidget {
public:
    // Both buttons capture the result by value and finish it with false or true.
    RemoveFavoriteQuestion(const Product& product, ModalResult<bool> result) {
        setObjectName(QStringLiteral("removeFavoriteContent"));
        auto* layout = new QVBoxLayout(this);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(18);
        auto* text = new QLabel(QStringLiteral("\"") + product.name +
                                    QStringLiteral("\" tanlanganlar roʻyxatidan olib tashlansinmi?"),
                                this);
        text->setObjectName(QStringLiteral("removeFavoriteText"));
        text->setWordWrap(true);
        layout->addWidget(text);
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        auto* no = new QPushButton(QStringLiteral("Yoʻq"), this);
        no->setObjectName(QStringLiteral("removeFavoriteNo"));
        setRole(no, role::outlined);
        auto* yes = new QPushButton(QStringLiteral("Ha"), this);
        yes->setObjectName(QStringLiteral("removeFavoriteYes"));
        setRole(yes, role::outlined);
        // Both answers share the outlined role, the pointing cursor and an 88 px minimum width,
        // and sit after a stretch on the right.
        for (QPushButton* button : {no, yes}) {
            button->setCursor(Qt::PointingHandCursor);
            button->setMinimumWidth(88);
            buttons->addWidget(button);
        }
        layout->addLayout(buttons);
        connect(no, &QPushButton::clicked, this, [result] { result.done(false); });
        connect(yes, &QPushButton::clicked, this, [result] { result.done(true); });
    }
};

}  // namespace

QCoro::Task<void> openFavoritePicker(QWidget* host, ProviderContainer& container, std::optional<QString> branchId,
                                     std::function<std::set<QString>()> favoriteIds,
                                     std::function<QCoro::Task<void>()> reloadFavorites) {
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    const ModalOptions options = ModalOptions::named(QStringLiteral("favoritePicker"));
    // The build callback copies every argument into the new sheet.
    auto build = [&](ModalResult<ModalClosed> result) -> QWidget* {
        return new FavoritePickerSheet(container, host, branchId, favoriteIds, reloadFavorites, std::move(result));
    };
    // This returns once the sheet's result is finished.
    co_await dialogs->sheet<ModalClosed>(host, options, build);
}

QCoro::Task<bool> confirmRemoveFavorite(QWidget* host, ProviderContainer& container, Product product) {
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    const ModalOptions options =
        ModalOptions::named(QStringLiteral("removeFavoriteDialog")).withTitle(QStringLiteral("Tanlanganlardan olib tashlash"));
    auto build = [&product](ModalResult<bool> result) -> QWidget* {
        return new RemoveFavoriteQuestion(product, std::move(result));
    };
    const std::optional<bool> answer = co_await dialogs->dialog<bool>(host, options, build);
    // An empty answer counts as no, so only an explicit true is returned as true.
    co_return answer.value_or(false);
}

}  // namespace savdix
