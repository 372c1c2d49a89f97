#include "ui/shell/screen_hooks.h"

#include "core/i18n/app_strings.h"
#include "ui/kit/retranslatable.h"
#include "ui/kit/style_roles.h"
#include "ui/pos/pos_screen.h"
#include "ui/settings/settings_screen.h"
#include "ui/shift/close_shift_sheet.h"
#include "ui/shift/open_shift_screen.h"
#include "ui/shift/shift_report_printing.h"
#include "ui/shift/shift_report_view.h"
#include "ui/update/update_prompts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace savdix {

namespace {

// Stands in for a screen whose family is not built yet: its name and nothing else, so that the
// frame around it can be used and tested.
class NamedFrame : public QWidget, public Retranslatable {
public:
    NamedFrame(const QString& objectName, QString titleKey) : key_(std::move(titleKey)) {
        setObjectName(objectName);
        auto* layout = new QVBoxLayout(this);
        label_ = new QLabel(this);
        label_->setAlignment(Qt::AlignCenter);
        setRole(label_, role::muted);
        label_->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 600;"));
        layout->addWidget(label_);
        retranslate();
    }
    void retranslate() override { label_->setText(L::t(key_)); }

private:
    QString key_;
    QLabel* label_ = nullptr;
};

}  // namespace

QWidget* createSettingsScreen(ProviderContainer& container) { return new SettingsScreen(container); }

QWidget* createOpenShiftScreen(ProviderContainer& container) { return new OpenShiftScreen(container); }

QWidget* createPosScreen(ProviderContainer& container) { return new PosScreen(container); }

QWidget* createHistoryScreen(ProviderContainer&) {
    return new NamedFrame(QStringLiteral("HistoryScreen"), QStringLiteral("nav_sales"));
}

QWidget* createCustomersScreen(ProviderContainer&) {
    return new NamedFrame(QStringLiteral("CustomersScreen"), QStringLiteral("nav_customers"));
}

QCoro::Task<void> showCloseShift(ProviderContainer& container, QWidget* context) {
    return showCloseShiftSheet(container, context);
}

QWidget* createShiftReportView(ProviderContainer& container, const ShiftReport& report,
                               std::function<void()> close) {
    auto* view = new ShiftReportView(report);
    view->setOnClose(std::move(close));
    enableShiftReportPrinting(view, container);
    return view;
}

void checkForUpdatesOnStartup(ProviderContainer& container, QWidget* frame) {
    runStartupUpdateCheck(frame, container);
}

}  // namespace savdix
