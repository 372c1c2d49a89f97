/*
 * Builds the home frame: a top bar with the logo, the signed-in user, the sync pill and a menu
 * button; a stack of three pages; and a bottom bar with a sidebar toggle and three navigation
 * buttons. Page 0 is itself a stack that holds either the shift-opening screen or the selling
 * screen, each created the first time the shift state needs it. Listeners on the auth, shift,
 * sidebar and theme providers re-render the affected parts. The menu is rebuilt on every click, so
 * its entries follow the shift state. The start-up work is deferred until after the first frame.
 */
#include "ui/shell/home_scaffold.h"

#include "core/auth/auth_providers.h"
#include "core/auth/pin_providers.h"
#include "core/i18n/app_strings.h"
#include "core/i18n/i18n_providers.h"
#include "core/pos/pos_providers.h"
#include "core/providers/app_providers.h"
#include "core/shift/shift_providers.h"
#include "core/sync/sync_providers.h"
#include "core/theme/app_colors.h"
#include "core/theme/theme_providers.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/brand_images.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/screen_layout.h"
#include "ui/kit/style_roles.h"
#include "ui/shell/pages.h"
#include "ui/shell/screen_hooks.h"
#include "ui/shell/sync_pill.h"
#include "ui/shell/x_report_sheet.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPointer>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace savdix {

namespace {

// key is a translation key and name an object name. An entry's index is also its page index, its
// button-group id and its slot in nav_.
struct NavEntry {
    const char* key;
    const char* name;
    Glyph glyph;
};
// The order must match the order in which the constructor adds pages to pages_: cashier, history,
// customers.
constexpr NavEntry navEntries[] = {
    {"nav_cash", "navCash", Glyph::terminal},
    {"nav_sales", "navSales", Glyph::receipt},
    {"nav_customers", "navCustomers", Glyph::people},
};

// Muted when not chosen, brand when chosen.
QIcon navIcon(Glyph glyph) {
    // The colours are taken when the icon is built, so retranslate() rebuilds the icons after a
    // theme change.
    const AppColors& colors = AppColors::current();
    QIcon icon;
    // Pixmaps for both 1x and 2x screens let QIcon pick the sharp one.
    for (const qreal dpr : {1.0, 2.0}) {
        // Off and On are the icon's unchecked and checked states, so a chosen navigation button
        // shows the brand colour.
        icon.addPixmap(paintGlyph(glyph, qColor(colors.muted), 24, dpr), QIcon::Normal, QIcon::Off);
        icon.addPixmap(paintGlyph(glyph, qColor(colors.brand), 24, dpr), QIcon::Normal, QIcon::On);
    }
    return icon;
}

}  // namespace

HomeScaffold::HomeScaffold(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("HomeScaffold"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* top = new QFrame(this);
    top->setObjectName(QStringLiteral("homeTopBar"));
    setRole(top, role::topBar);
    buildTopBar(top);
    layout->addWidget(top);
    auto* topLine = new QFrame(this);
    setRole(topLine, role::divider);
    layout->addWidget(topLine);

    pages_ = new QStackedWidget(this);
    pages_->setObjectName(QStringLiteral("homePages"));
    // The cashier stack goes in first, which makes it index 0 of pages_.
    cashier_ = new QStackedWidget(pages_);
    cashier_->setObjectName(QStringLiteral("cashierPage"));
    pages_->addWidget(cashier_);
    pages_->addWidget(createHistoryScreen(container_));
    pages_->addWidget(createCustomersScreen(container_));
    layout->addWidget(pages_, 1);

    auto* bottomLine = new QFrame(this);
    setRole(bottomLine, role::divider);
    layout->addWidget(bottomLine);
    auto* bottom = new QFrame(this);
    bottom->setObjectName(QStringLiteral("homeBottomBar"));
    setRole(bottom, role::bottomNav);
    buildBottomBar(bottom);
    layout->addWidget(bottom);

    container_.listen(authProvider, this, [this] { renderSession(); });
    container_.listen(shiftProvider, this, [this] { renderCashierPage(); });
    container_.listen(posSidebarProvider, this, [this] { renderSidebarButton(); });
    // A theme change also goes through retranslate(), because that is where every colour-dependent
    // icon and the logo are repainted.
    container_.listen(themeProvider, this, [this] { retranslate(); });
    // This must come after both bars are built, since it touches nav_, menuButton_, logo_ and
    // sidebar_.
    retranslate();
    renderCashierPage();
    // Besides showing page 0, this checks its navigation button.
    selectPage(cashierPage);
    // After the first frame: the cashier sees the frame before any of this starts.
    afterFirstFrame(this, [this] { openingSteps(); });
}

void HomeScaffold::buildTopBar(QWidget* bar) {
    bar->setFixedHeight(64);
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(16, 8, 12, 8);
    layout->setSpacing(12);

    auto* identity = new QVBoxLayout();
    identity->setSpacing(2);
    logo_ = new QLabel(bar);
    logo_->setObjectName(QStringLiteral("homeLogo"));
    identity->addWidget(logo_);
    who_ = new QLabel(bar);
    who_->setObjectName(QStringLiteral("homeWho"));
    setRole(who_, role::muted);
    who_->setStyleSheet(QStringLiteral("font-size: 11px;"));
    identity->addWidget(who_);
    layout->addLayout(identity);
    layout->addStretch(1);

    pill_ = new SyncPill(container_, bar);
    layout->addWidget(pill_, 0, Qt::AlignVCenter);

    menuButton_ = new QToolButton(bar);
    menuButton_->setObjectName(QStringLiteral("homeMenuButton"));
    menuButton_->setAutoRaise(true);
    menuButton_->setIconSize(QSize(24, 24));
    menuButton_->setFixedSize(44, 44);
    menuButton_->setFocusPolicy(Qt::StrongFocus);
    // A new menu is built on every click and deletes itself on close. The x offset aligns the
    // menu's right edge with the button's: a 44 px button and a 200 px menu give x = −156.
    connect(menuButton_, &QToolButton::clicked, this, [this] {
        QMenu* menu = buildMenu();
        menu->popup(menuButton_->mapToGlobal(QPoint(menuButton_->width() - menu->sizeHint().width(),
                                                    menuButton_->height())));
    });
    layout->addWidget(menuButton_, 0, Qt::AlignVCenter);
}

void HomeScaffold::buildBottomBar(QWidget* bar) {
    auto* layout = new QHBoxLayout(bar);
    layout->setContentsMargins(12, 4, 12, 4);
    layout->setSpacing(8);

    sidebar_ = new QToolButton(bar);
    sidebar_->setObjectName(QStringLiteral("sidebarButton"));
    sidebar_->setAutoRaise(true);
    sidebar_->setIconSize(QSize(26, 26));
    sidebar_->setFixedSize(48, 48);
    sidebar_->setToolTip(QStringLiteral("Toifalar"));
    sidebar_->setFocusPolicy(Qt::StrongFocus);
    // The sidebar belongs to the selling screen, so toggling it from another page also brings the
    // cashier page back.
    connect(sidebar_, &QToolButton::clicked, this, [this] {
        const auto flag = container_.read(posSidebarProvider);
        flag->set(!flag->state());
        if (page_ != cashierPage) {
            selectPage(cashierPage);
        }
    });
    layout->addWidget(sidebar_);

    auto* group = new QButtonGroup(bar);
    group->setExclusive(true);
    layout->addStretch(1);
    // The count 3 matches navEntries and the size used for nav_. The exclusive group keeps exactly
    // one destination checked.
    for (int i = 0; i < 3; ++i) {
        auto* item = new QToolButton(bar);
        item->setObjectName(QString::fromLatin1(navEntries[i].name));
        setRole(item, role::navItem);
        item->setCheckable(true);
        item->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
        item->setIconSize(QSize(24, 24));
        item->setMinimumWidth(112);
        item->setFocusPolicy(Qt::StrongFocus);
        item->setCursor(Qt::PointingHandCursor);
        group->addButton(item, i);
        layout->addWidget(item);
        nav_[i] = item;
        // i is captured by value and doubles as the page index.
        connect(item, &QToolButton::clicked, this, [this, i] { selectPage(i); });
    }
    layout->addStretch(1);
    // The sidebar button on the left is balanced on the right, so the destinations are centred.
    layout->addSpacing(48);
}

void HomeScaffold::retranslate() {
    for (int i = 0; i < 3; ++i) {
        nav_[i]->setText(L::t(QString::fromLatin1(navEntries[i].key)));
        nav_[i]->setIcon(navIcon(navEntries[i].glyph));
    }
    // The icon colour is read from the current theme, so it is set here rather than once at build
    // time.
    menuButton_->setIcon(glyphIcon(Glyph::moreVert, qColor(AppColors::current().ink)));
    menuButton_->setToolTip(L::t(QStringLiteral("menu_settings")));
    // Both are rerun here because the logo and the sidebar icon depend on the theme's colours.
    renderSession();
    renderSidebarButton();
}

void HomeScaffold::renderSession() {
    // The logo variant follows whether the current theme is dark.
    logo_->setPixmap(brandLogo(26, devicePixelRatioF(), AppColors::current().dark));
    const auto& state = container_.read(authProvider)->state();
    // Without a session the line is cleared and hidden, so the logo stands alone.
    if (!state.session) {
        who_->clear();
        who_->hide();
        return;
    }
    // With no branch name, the line still ends in the separator, e.g. "Aziz · ".
    who_->setText(state.session->userName + QStringLiteral(" · ") + state.session->branchName.value_or(QString()));
    who_->show();
}

void HomeScaffold::renderSidebarButton() {
    const bool shown = container_.read(posSidebarProvider)->state();
    sidebar_->setIcon(glyphIcon(shown ? Glyph::menuOpen : Glyph::menu, qColor(AppColors::current().brand), 26));
}

void HomeScaffold::renderCashierPage() {
    // Opening a shift turns page 0 into the selling screen without changing the chosen page.
    const bool open = container_.read(shiftProvider)->state().hasOpen();
    if (open) {
        // Each screen is created at most once and kept in the stack, so closing and reopening a
        // shift reuses it.
        if (!posScreen_) {
            posScreen_ = createPosScreen(container_);
            cashier_->addWidget(posScreen_);
        }
        cashier_->setCurrentWidget(posScreen_);
    } else {
        if (!openShiftScreen_) {
            openShiftScreen_ = createOpenShiftScreen(container_);
            cashier_->addWidget(openShiftScreen_);
        }
        cashier_->setCurrentWidget(openShiftScreen_);
    }
}

void HomeScaffold::selectPage(int page) {
    // Indices outside the three pages are ignored and leave the current page as it is.
    if (page < cashierPage || page > customersPage) {
        return;
    }
    // The history is read again every time it is opened.
    if (page == salesPage) {
        // Invalidating the sales list makes it load again the next time it is read.
        container_.invalidate(salesListProvider);
    }
    page_ = page;
    pages_->setCurrentIndex(page);
    // Checking the button here keeps the bottom bar in step when the page is changed from code, as
    // the sidebar button does.
    nav_[page]->setChecked(true);
}

QMenu* HomeScaffold::buildMenu() {
    const AppColors& colors = AppColors::current();
    const QColor ink = qColor(colors.ink);
    const QColor brand = qColor(colors.brand);
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("homeMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Each action stores its value string and sends it to runMenuEntry(). Capturing the char
    // pointer is fine because every caller passes a string literal, which lives for the whole
    // program.
    const auto entry = [this, menu](Glyph glyph, const QColor& color, const char* key, const char* value) {
        QAction* action = menu->addAction(glyphIcon(glyph, color, 20), L::t(QString::fromLatin1(key)));
        action->setObjectName(QString::fromLatin1(key));
        action->setData(QString::fromLatin1(value));
        connect(action, &QAction::triggered, this, [this, value] { runMenuEntry(QString::fromLatin1(value)); });
        return action;
    };
    entry(Glyph::sync, ink, "menu_refresh", "refresh");
    entry(Glyph::settings, ink, "menu_settings", "settings");
    entry(Glyph::lock, ink, "menu_lock", "lock");
    // The X-report and close-shift entries appear only while a shift is open.
    if (container_.read(shiftProvider)->state().hasOpen()) {
        menu->addSeparator();
        entry(Glyph::report, brand, "menu_xreport", "x_report");
        entry(Glyph::stopCircle, brand, "menu_close_shift", "close_shift");
    }
    menu->addSeparator();
    entry(Glyph::logout, qColor(colors.danger), "menu_logout", "logout");
    menu->setStyleSheet(QStringLiteral("QMenu { padding: 6px; } QMenu::item { padding: 10px 24px 10px 12px; border-radius: 8px; }"
                                       "QMenu::item:selected { background: %1; color: %2; }")
                            .arg(cssColor(colors.brandSoft), qColor(colors.ink).name()));
    return menu;
}

// Unknown values fall through every branch and do nothing.
void HomeScaffold::runMenuEntry(const QString& value) {
    if (value == QLatin1String("refresh")) {
        // The coroutine's task is not awaited, so the menu handler returns while the download
        // runs.
        refreshCatalog();
    } else if (value == QLatin1String("settings")) {
        openSettingsPage(container_, this);
    } else if (value == QLatin1String("lock")) {
        container_.read(lockProvider)->set(true);
    } else if (value == QLatin1String("x_report")) {
        showXReport(container_, this);
    } else if (value == QLatin1String("close_shift")) {
        showCloseShift(container_, this);
    } else if (value == QLatin1String("logout")) {
        signOut();
    }
}

void HomeScaffold::openingSteps() {
    // The sync engine starts before anything else. The theme and language saved for the user are
    // loaded only when a session supplies a non-empty user id.
    container_.read(syncEngineProvider)->start();
    container_.read(shiftProvider)->refresh();
    const auto& state = container_.read(authProvider)->state();
    const QString userId = state.session ? state.session->userId : QString();
    if (!userId.isEmpty()) {
        container_.read(themeProvider)->loadFor(userId);
        container_.read(localeProvider)->loadFor(userId);
    }
    checkForUpdatesOnStartup(container_, this);
}

QCoro::Task<void> HomeScaffold::refreshCatalog() {
    // The QPointer shows whether the frame was destroyed while the download was awaited.
    QPointer<HomeScaffold> self(this);
    const std::shared_ptr<SyncEngine> engine = container_.read(syncEngineProvider);
    co_await engine->pullCatalogNow();
    // Shown whenever the call returns: a failed or already running download reports nothing.
    if (self) {
        showAppSnack(this, L::t(QStringLiteral("catalog_updated")), std::nullopt, Glyph::sync);
    }
}

QCoro::Task<void> HomeScaffold::signOut() {
    // The flag stops a second sign-out while one is running. It is never cleared, because the
    // frame is replaced at the end.
    if (signingOut_) {
        co_return;
    }
    signingOut_ = true;
    // A local reference to the container lets the later steps avoid reading through this.
    ProviderContainer& container = container_;
    // The shared_ptr keeps the engine alive across the await.
    const std::shared_ptr<SyncEngine> engine = container.read(syncEngineProvider);
    try {
        co_await engine->flush();
    } catch (...) {
        // What did not reach the server stays in the outbox for the next sign-in.
    }
    // The cart is emptied only after the flush attempt, whether it succeeded or failed.
    container.read(cartProvider)->clear();
    const std::shared_ptr<PinService> pin = container.read(pinServiceProvider);
    try {
        co_await pin->clear();
    } catch (...) {
        // A store that cannot forget the PIN must not keep the cashier signed in.
    }
    // The frame is replaced by the login screen here; nothing of it is touched afterwards.
    // The till is signed out even when the tokens could not be deleted.
    const std::shared_ptr<AuthController> auth = container.read(authProvider);
    co_await auth->logout();
}

}  // namespace savdix
