#include "ui/shell/screen_hooks.h"

#include "core/i18n/app_strings.h"
#include "ui/kit/retranslatable.h"
#include "ui/kit/style_roles.h"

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

QWidget* createSettingsScreen(ProviderContainer&) {
    return new NamedFrame(QStringLiteral("SettingsScreen"), QStringLiteral("settings_title"));
}

QWidget* createOpenShiftScreen(ProviderContainer&) {
    return new NamedFrame(QStringLiteral("OpenShiftScreen"), QStringLiteral("open_shift"));
}

QWidget* createPosScreen(ProviderContainer&) {
    return new NamedFrame(QStringLiteral("PosScreen"), QStringLiteral("cash_title"));
}

QWidget* createHistoryScreen(ProviderContainer&) {
    return new NamedFrame(QStringLiteral("HistoryScreen"), QStringLiteral("nav_sales"));
}

QWidget* createCustomersScreen(ProviderContainer&) {
    return new NamedFrame(QStringLiteral("CustomersScreen"), QStringLiteral("nav_customers"));
}

QCoro::Task<void> showCloseShift(ProviderContainer&, QWidget*) { co_return; }

QWidget* createShiftReportView(ProviderContainer&, const ShiftReport&, std::function<void()>) {
    return new NamedFrame(QStringLiteral("ShiftReportView"), QStringLiteral("menu_xreport"));
}

void checkForUpdatesOnStartup(ProviderContainer&, QWidget*) {}

}  // namespace savdix
