/*
 * Builds and drives the customers tab: a search row, a red total-debt banner, and a list whose
 * model and delegate show the customers. Each search edit, each debt-change signal and each
 * finished refresh calls load. load asks the repository for up to listLimit matches in the
 * session's branch and drops any answer that is not from its latest call. refresh pulls from the
 * server, folding repeated requests into one more pass, then reloads. Clicking or activating a row
 * with debt opens the repayment sheet, one at a time.
 */
#include "ui/customers/customers_screen.h"

#include "core/auth/auth_providers.h"
#include "core/customers/customer_providers.h"
#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/providers/app_providers.h"
#include "core/theme/app_colors.h"
#include "ui/customers/debtor_list_model.h"
#include "ui/customers/debtor_row_delegate.h"
#include "ui/customers/new_customer_dialog.h"
#include "ui/customers/repay_sheet.h"
#include "ui/kit/list_area.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/screen_layout.h"
#include "ui/kit/style_roles.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QKeyEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace savdix {

namespace {
// The banner's red, whatever the theme.
constexpr Argb bannerRed = 0xFFDC2626;
}  // namespace

CustomersScreen::CustomersScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("CustomersScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QWidget(this);
    auto* topLayout = new QVBoxLayout(top);
    topLayout->setContentsMargins(16, 12, 16, 10);
    topLayout->setSpacing(10);
    auto* searchRow = new QHBoxLayout();
    searchRow->setSpacing(10);
    search_ = new QLineEdit(top);
    search_->setObjectName(QStringLiteral("customerSearch"));
    // The leading action starts with an empty icon; restyle gives it the search glyph in the
    // current theme's muted colour.
    searchIcon_ = search_->addAction(QIcon(), QLineEdit::LeadingPosition);
    // Every keystroke starts a new load; the ticket check in load lets only the last one's result
    // reach the list.
    connect(search_, &QLineEdit::textChanged, this, [this](const QString& text) { load(text); });
    searchRow->addWidget(search_, 1);
    refresh_ = new QToolButton(top);
    refresh_->setObjectName(QStringLiteral("customersRefresh"));
    refresh_->setAutoRaise(true);
    refresh_->setIconSize(QSize(22, 22));
    refresh_->setFixedSize(48, 48);
    refresh_->setCursor(Qt::PointingHandCursor);
    refresh_->setToolTip(QStringLiteral("Yangilash (F5)"));
    connect(refresh_, &QToolButton::clicked, this, [this] { refresh(); });
    searchRow->addWidget(refresh_);
    new_ = new QPushButton(top);
    new_->setObjectName(QStringLiteral("newCustomerButton"));
    setRole(new_, role::filled);
    new_->setCursor(Qt::PointingHandCursor);
    new_->setIconSize(QSize(22, 22));
    connect(new_, &QPushButton::clicked, this, [this] { addCustomer(); });
    searchRow->addWidget(new_);
    topLayout->addLayout(searchRow);

    banner_ = new QFrame(top);
    banner_->setObjectName(QStringLiteral("debtBanner"));
    auto* bannerLayout = new QHBoxLayout(banner_);
    bannerLayout->setContentsMargins(16, 12, 16, 12);
    bannerTitle_ = new QLabel(QStringLiteral("Jami qarz"), banner_);
    bannerLayout->addWidget(bannerTitle_, 1);
    bannerSum_ = new QLabel(banner_);
    bannerSum_->setObjectName(QStringLiteral("debtBannerSum"));
    bannerLayout->addWidget(bannerSum_);
    // Stays hidden until render sees a positive total; a failed load hides it again.
    banner_->hide();
    topLayout->addWidget(banner_);
    layout->addWidget(top);

    auto* divider = new QFrame(this);
    setRole(divider, role::divider);
    layout->addWidget(divider);

    model_ = new DebtorListModel(this);
    area_ = new ListArea(QStringLiteral("customerList"), model_, this);
    QListView* list = area_->list();
    // The delegate is handed the model itself because it paints from whole Customer records
    // through customerAt, not from item roles.
    list->setItemDelegate(new DebtorRowDelegate(list, model_));
    // Both clicked and activated lead to repay, which ignores rows without debt and any call while
    // a sheet is already open.
    connect(list, &QListView::clicked, this, [this](const QModelIndex& index) { repay(index.row()); });
    connect(list, &QListView::activated, this, [this](const QModelIndex& index) { repay(index.row()); });
    layout->addWidget(area_, 1);

    // A credit sale, a repayment or a new customer elsewhere: read the list again.
    container_.listen(customersDirtyProvider, this, [this] { load(search_->text()); });
    retranslate();
    // The deferred start first reads the local list with an empty query, then starts a pull, which
    // reads the list again with the search text of that moment.
    afterFirstFrame(this, [this] {
        load(QString());
        refresh();
    });
}

void CustomersScreen::retranslate() {
    search_->setPlaceholderText(L::t(QStringLiteral("search_customer")));
    // The icon and its word need air between them.
    new_->setText(QLatin1Char(' ') + L::t(QStringLiteral("new")));
    restyle();
    // While a load is in flight the area shows its loading state; rendering now would replace it
    // with the old model's rows or message.
    if (!loading_) {
        render();
    }
}

void CustomersScreen::keyPressEvent(QKeyEvent* event) {
    // F5 from anywhere in the page (the list and the search pass it on).
    if (event->key() == Qt::Key_F5 && !event->isAutoRepeat()) {
        refresh();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CustomersScreen::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
    QWidget::changeEvent(event);
}

void CustomersScreen::restyle() {
    const AppColors& c = AppColors::current();
    searchIcon_->setIcon(glyphIcon(Glyph::search, qColor(c.muted), 20));
    refresh_->setIcon(glyphIcon(Glyph::sync, qColor(c.brand), 22));
    new_->setIcon(glyphIcon(Glyph::personAdd, Qt::white, 22));
    QColor tint = QColor::fromRgba(bannerRed);
    // The banner background is the fixed red at 16% opacity on a dark theme and 8% on a light one.
    // Its text uses dangerText on dark and the fixed red on light.
    tint.setAlphaF(c.dark ? 0.16f : 0.08f);
    const QColor red = c.dark ? dangerText(c) : QColor::fromRgba(bannerRed);
    banner_->setStyleSheet(QStringLiteral("QFrame#debtBanner { background: %1; border-radius: 14px; }").arg(cssColor(tint.rgba())));
    bannerTitle_->setStyleSheet(QStringLiteral("color: %1; font-size: 15px; font-weight: 600;").arg(red.name()));
    bannerSum_->setStyleSheet(QStringLiteral("color: %1; font-size: 18px; font-weight: bold;").arg(red.name()));
}

QCoro::Task<void> CustomersScreen::load(QString query) {
    // Each call takes a new ticket. Typing "a" then "ab" gives tickets 1 and 2. If the search for
    // "a" finishes last, its 1 no longer equals loadTicket_ 2, so it is dropped.
    const int ticket = ++loadTicket_;
    loading_ = true;
    area_->showLoading();
    // The coroutine can outlive the screen; the QPointer becomes null if the screen is destroyed
    // and is checked after the await.
    QPointer<CustomersScreen> self(this);
    // Without a session the branch stays nullopt and the search is not narrowed to a branch id.
    const std::optional<PosSession> session = container_.read(authProvider)->state().session;
    std::optional<QString> branch;
    if (session) {
        branch = session->branchId;
    }
    const auto repository = container_.read(customerRepoProvider);
    std::vector<Customer> found;
    QString failure;
    // A thrown error is kept as text, so the ticket check below applies to failures as well.
    try {
        found = co_await repository->search(query, branch, listLimit);
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    // Only the newest search is shown: an earlier one that ends later is dropped.
    if (!self || ticket != loadTicket_) {
        co_return;
    }
    // Only the current load clears loading_, so an older search dropping out cannot end the
    // loading state early.
    loading_ = false;
    if (!failure.isEmpty()) {
        // Emptying the model keeps old rows and an old total from sitting beside the error.
        model_->setCustomers({});
        banner_->hide();
        area_->showMessage(L::t(QStringLiteral("error")) + QStringLiteral(": ") + failure, std::nullopt, true);
        co_return;
    }
    model_->setCustomers(std::move(found));
    render();
}

void CustomersScreen::render() {
    // The total covers only the listed rows, so a narrowing search also shrinks the banner sum.
    const double total = model_->totalDebt();
    banner_->setVisible(total > 0);
    bannerSum_->setText(formatAmount(total) + QStringLiteral(" soʻm"));
    if (model_->rowCount() == 0) {
        area_->showMessage(QStringLiteral("Mijoz yoʻq"));
    } else {
        area_->showList();
    }
}

QCoro::Task<void> CustomersScreen::refresh() {
    // A refresh asked for while one runs is run right after it: the cashier wants what the
    // server has now.
    if (refreshing_) {
        // The running loop checks this flag after its pull and goes round once more, so any number
        // of requests during one pull become a single extra pull.
        refreshAgain_ = true;
        co_return;
    }
    refreshing_ = true;
    QPointer<CustomersScreen> self(this);
    const auto repository = container_.read(customerRepoProvider);
    do {
        refreshAgain_ = false;
        co_await repository->pull();  // never fails: the local list is shown either way
        // Leaves at once if the screen was destroyed during the pull.
        if (!self) {
            co_return;
        }
    } while (refreshAgain_);
    // Cleared before the reload, so a refresh asked for during that load starts a fresh pull
    // instead of being folded in.
    refreshing_ = false;
    load(search_->text());
}

QCoro::Task<void> CustomersScreen::addCustomer() {
    QPointer<CustomersScreen> self(this);
    // The customersPage look is used here. Nothing comes back when the cashier cancels, and then
    // no reload happens.
    const std::optional<Customer> added = co_await askNewCustomer(this, container_, NewCustomerPlace::customersPage);
    if (self && added) {
        load(search_->text());
    }
}

QCoro::Task<void> CustomersScreen::repay(int row) {
    const Customer* customer = model_->customerAt(row);
    // Unknown rows, customers with no debt and taps while a sheet is open do nothing.
    if (!customer || customer->debtBalance <= 0 || sheetOpen_) {
        co_return;
    }
    sheetOpen_ = true;
    QPointer<CustomersScreen> self(this);
    // Copied because a reload during the sheet resets the model's vector, which would leave the
    // pointer dangling.
    const Customer chosen = *customer;
    // A repayment counts as a change of debts, which reads the list again.
    co_await showRepaySheet(container_, this, chosen);
    // sheetOpen_ is reset only if the screen still exists after the sheet closes.
    if (self) {
        sheetOpen_ = false;
    }
}

}  // namespace savdix
