/*
 * Builds the sales history page: a search field with an icon action and its own clear action,
 * three exclusive type chips, a refresh button, a line reporting unreadable rows, and a ListArea
 * over a SaleListModel. Every trigger leads to render: search text, chip clicks, provider changes,
 * retranslation and the first frame. render reads the current state of salesListProvider and shows
 * a spinner, an error, an empty message or the filtered rows. refresh only invalidates the
 * provider. open shows one sale detail at a time.
 */
#include "ui/history/history_screen.h"

#include "core/i18n/app_strings.h"
#include "core/pos/pos_providers.h"
#include "core/sales/sale_search.h"
#include "core/theme/app_colors.h"
#include "ui/history/sale_detail_screen.h"
#include "ui/history/sale_list_model.h"
#include "ui/history/sale_row_delegate.h"
#include "ui/kit/list_area.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/screen_layout.h"
#include "ui/kit/style_roles.h"

#include <QAction>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

#include <array>

namespace savdix {

namespace {

// One type chip: value is the type passed to saleMatches and kept in type_, key is its translation
// key, and name is its object name. chips_[i] pairs with chipDefs[i].
struct ChipDef {
    const char* value;
    const char* key;
    const char* name;
};

// The first entry matches the starting type_, so "all" is checked when the page opens.
constexpr std::array<ChipDef, 3> chipDefs{{
    {saletype::all, "filter_all", "historyFilterAll"},
    {saletype::sale, "sale", "historyFilterSale"},
    {saletype::refund, "refund", "historyFilterRefund"},
}};

}  // namespace

HistoryScreen::HistoryScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container), type_(QString::fromLatin1(saletype::all)) {
    setObjectName(QStringLiteral("HistoryScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(16, 12, 16, 8);
    topLayout->setSpacing(10);
    search_ = new QLineEdit(top);
    search_->setObjectName(QStringLiteral("historySearch"));
    // The built-in clear button is off. A trailing action is used instead, so its icon follows the
    // theme in restyle and render decides when it shows.
    search_->setClearButtonEnabled(false);
    searchIcon_ = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    clear_ = search_->addAction(QIcon(), QLineEdit::TrailingPosition);
    clear_->setObjectName(QStringLiteral("historySearchClear"));
    clear_->setVisible(false);
    connect(clear_, &QAction::triggered, this, [this] {
        search_->clear();
        render();
    });
    // textChanged fires for both typed and programmatic changes, so each keystroke filters the
    // whole list again.
    connect(search_, &QLineEdit::textChanged, this, [this] { render(); });
    topLayout->addWidget(search_);

    auto* chipRow = new QHBoxLayout();
    chipRow->setSpacing(8);
    for (const ChipDef& def : chipDefs) {
        auto* chip = new QPushButton(top);
        chip->setObjectName(QString::fromLatin1(def.name));
        setRole(chip, role::filterChip);
        chip->setCheckable(true);
        chip->setCursor(Qt::PointingHandCursor);
        const QString value = QString::fromLatin1(def.value);
        connect(chip, &QPushButton::clicked, this, [this, value] { setType(value); });
        chipRow->addWidget(chip);
        chips_.push_back(chip);
    }
    chipRow->addStretch(1);
    refresh_ = new QToolButton(top);
    refresh_->setObjectName(QStringLiteral("historyRefresh"));
    refresh_->setAutoRaise(true);
    refresh_->setIconSize(QSize(22, 22));
    refresh_->setFixedSize(40, 40);
    refresh_->setCursor(Qt::PointingHandCursor);
    connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
    chipRow->addWidget(refresh_);
    topLayout->addLayout(chipRow);
    layout->addWidget(top);

    auto* divider = new QFrame(this);
    setRole(divider, role::divider);
    layout->addWidget(divider);

    rowErrors_ = new QLabel(this);
    rowErrors_->setObjectName(QStringLiteral("historyRowErrors"));
    rowErrors_->setContentsMargins(16, 6, 16, 6);
    rowErrors_->setWordWrap(true);
    rowErrors_->hide();
    layout->addWidget(rowErrors_);

    model_ = new SaleListModel(this);
    area_ = new ListArea(QStringLiteral("historyList"), model_, this);
    QListView* list = area_->list();
    list->setItemDelegate(new SaleRowDelegate(list, model_));
    // Both clicked and activated open the row. If both arrive for one tap, the opening_ flag in
    // open keeps it to a single detail.
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) { open(index.row()); });
    connect(list, &QListView::activated, this, [this](const QModelIndex& index) { open(index.row()); });
    layout->addWidget(area_, 1);

    // The listener renders again whenever the provider changes, including after refresh
    // invalidates it.
    container_.listen(salesListProvider, this, [this] { render(); });
    retranslate();
    restyle();
    // The list is read once the frame is on screen.
    afterFirstFrame(this, [this] { render(); });
}

void HistoryScreen::retranslate() {
    search_->setPlaceholderText(L::t(QStringLiteral("search_sale")));
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_[i]->setText(L::t(QString::fromLatin1(chipDefs[i].key)));
    }
    // The tooltip does not go through L::t, so it reads the same in every language.
    refresh_->setToolTip(QStringLiteral("Yangilash (F5)"));
    model_->retranslate();
    // While the spinner is shown, rendering is skipped here.
    if (!area_->isLoadingShown()) {
        render();
    }
}

void HistoryScreen::keyPressEvent(QKeyEvent* event) {
    // F5 from anywhere in the page (the list and the search pass it on).
    if (event->key() == Qt::Key_F5 && !event->isAutoRepeat()) {
        refresh();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void HistoryScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
    QWidget::changeEvent(event);
}

// Besides the icons and colours, restyle also matches the chips' checked state to type_.
void HistoryScreen::restyle() {
    const AppColors& c = AppColors::current();
    searchIcon_->setIcon(glyphIcon(Glyph::search, qColor(c.muted), 20));
    clear_->setIcon(glyphIcon(Glyph::close, qColor(c.muted), 20));
    refresh_->setIcon(glyphIcon(Glyph::sync, qColor(c.brand), 22));
    rowErrors_->setStyleSheet(QStringLiteral("color: %1; font-size: 12px;").arg(dangerText(c).name()));
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_[i]->setChecked(type_ == QLatin1String(chipDefs[i].value));
    }
}

void HistoryScreen::setType(const QString& type) {
    type_ = type;
    for (std::size_t i = 0; i < chips_.size(); ++i) {
        chips_[i]->setChecked(type_ == QLatin1String(chipDefs[i].value));
    }
    render();
}

// Nothing is drawn here; the page updates when the provider notifies the listener registered in
// the constructor.
void HistoryScreen::refresh() { container_.invalidate(salesListProvider); }

void HistoryScreen::render() {
    // The clear action shows only while the search has text.
    clear_->setVisible(!search_->text().isEmpty());
    const auto holder = container_.read(salesListProvider);
    const auto& state = holder->state();
    if (state.isLoading()) {
        area_->showLoading();
        return;
    }
    if (state.hasError()) {
        // On an error the model is emptied so that old rows do not stay behind the message, and
        // the unreadable-rows line is hidden.
        model_->setSales({});
        rowErrors_->hide();
        area_->showMessage(L::t(QStringLiteral("error")) + QStringLiteral(": ") + state.error, std::nullopt, true);
        return;
    }
    // state.value is used only after the loading and error states have been ruled out.
    const RecordList<StoredSale>& records = *state.value;
    // A row that could not be read is told once, above the rows that could.
    rowErrors_->setVisible(!records.errors.empty());
    if (!records.errors.empty()) {
        // The count of unreadable records is put into the message.
        rowErrors_->setText(QStringLiteral("%1 ta yozuvni oʻqib boʻlmadi").arg(records.errors.size()));
    }
    // The matching records are copied in the provider's order, filtered by type_ and the search
    // text.
    std::vector<StoredSale> shown;
    const QString search = search_->text();
    for (const StoredSale& stored : records.records) {
        if (saleMatches(stored, type_, search)) {
            shown.push_back(stored);
        }
    }
    model_->setSales(std::move(shown));
    // A filter that matches nothing shows the receipt message, even when the unreadable-rows line
    // above it is visible.
    if (model_->rowCount() == 0) {
        area_->showMessage(QStringLiteral("Chek topilmadi"), Glyph::receipt);
    } else {
        area_->showList();
    }
}

// saleAt may return null for a row that is not there. opening_ blocks a second open while a detail
// is awaited.
QCoro::Task<void> HistoryScreen::open(int row) {
    const StoredSale* stored = model_->saleAt(row);
    if (!stored || opening_) {
        co_return;
    }
    opening_ = true;
    QPointer<HistoryScreen> self(this);
    // The record is copied before the await, because render may refill the model while the detail
    // is open.
    const StoredSale record = *stored;
    // A refund made there reads the list again through the refund itself.
    co_await openSaleDetail(container_, this, record);
    // If the page was destroyed while the detail was open, the flag is left alone.
    if (self) {
        opening_ = false;
    }
}

}  // namespace savdix
