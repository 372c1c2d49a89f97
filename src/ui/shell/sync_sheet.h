#pragma once

#include "core/models/stored_sale.h"
#include "ui/kit/modal_result.h"

#include <QCoroTask>
#include <QString>
#include <QWidget>

#include <vector>

class QLabel;
class QPushButton;
class QVBoxLayout;

namespace savdix {

class ProviderContainer;

// One waiting outbox row as the sheet shows it.
struct SyncIssueLine {
    QString entityType;
    QString status;
    int attempts = 0;
    QString lastError;

    bool failed() const { return status == QLatin1String("failed"); }
    // "sale · pending (2 urinish)"
    QString summary() const;
    static SyncIssueLine of(const SyncIssue& issue);
};

// The outbox rows that wait for the server (at most 20, newest first), with their attempts and
// last errors, and "Qayta urinish" to push them at once.
class SyncSheet : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* sheetName = "syncSheet";

    SyncSheet(ProviderContainer& container, ModalResult<ModalClosed> result, QWidget* parent = nullptr);

    void setLines(std::vector<SyncIssueLine> lines);
    int lineCount() const { return static_cast<int>(lines_.size()); }

private:
    QCoro::Task<void> load();
    QCoro::Task<void> retry();

    ProviderContainer& container_;
    ModalResult<ModalClosed> result_;
    std::vector<SyncIssueLine> lines_;
    QLabel* title_ = nullptr;
    QPushButton* retry_ = nullptr;
    QWidget* body_ = nullptr;
    QVBoxLayout* bodyLayout_ = nullptr;
};

// Opens the sync sheet over the window of `context`; returns when it is closed.
QCoro::Task<void> showSyncSheet(ProviderContainer& container, QWidget* context);

}  // namespace savdix
