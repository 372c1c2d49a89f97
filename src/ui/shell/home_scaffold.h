#pragma once

#include "ui/kit/retranslatable.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QMenu;
class QStackedWidget;
class QToolButton;

namespace savdix {

class ProviderContainer;
class SyncPill;

// The frame a signed-in, unlocked cashier works in: the top bar (logo, who and where, the sync
// pill, the menu), the three working pages kept alive behind the bottom navigation, and the
// opening steps of a working session, run once after the frame's first frame.
class HomeScaffold : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    enum Page { cashierPage = 0, salesPage = 1, customersPage = 2 };

    explicit HomeScaffold(ProviderContainer& container, QWidget* parent = nullptr);

    int currentPage() const { return page_; }
    void selectPage(int page);
    // The menu as it would open now (built afresh: its entries follow the shift state).
    QMenu* buildMenu();

    void retranslate() override;

private:
    void buildTopBar(QWidget* bar);
    void buildBottomBar(QWidget* bar);
    void renderSession();
    void renderCashierPage();
    void renderSidebarButton();
    void openingSteps();
    void runMenuEntry(const QString& value);
    QCoro::Task<void> refreshCatalog();
    QCoro::Task<void> signOut();

    ProviderContainer& container_;
    int page_ = cashierPage;
    QLabel* logo_ = nullptr;
    QLabel* who_ = nullptr;
    SyncPill* pill_ = nullptr;
    QToolButton* menuButton_ = nullptr;
    QStackedWidget* pages_ = nullptr;
    QStackedWidget* cashier_ = nullptr;  // the selling screen, or opening a shift
    QWidget* posScreen_ = nullptr;
    QWidget* openShiftScreen_ = nullptr;
    QToolButton* sidebar_ = nullptr;
    QToolButton* nav_[3] = {};
    bool signingOut_ = false;
};

}  // namespace savdix
