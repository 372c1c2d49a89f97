/*
 * Builds the sync sheet, which has a title and a retry button above a list of outbox rows from the
 * sale repository, and the function that opens it. The constructor lays out the frame, shows an
 * empty list and starts load, which replaces the rows when syncIssues returns. setLines rebuilds
 * the whole body on every call. Retry pushes through the sync engine, refreshes the status and
 * then dismisses the sheet.
 */
#include "ui/shell/sync_sheet.h"

#include "core/pos/pos_providers.h"
#include "core/sync/sync_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/shell/sync_pill.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace savdix {

QString SyncIssueLine::summary() const {
    return entityType + QStringLiteral(" · ") + status + QStringLiteral(" (") + QString::number(attempts) +
           QStringLiteral(" urinish)");
}

// A missing last error becomes an empty string, which setLines treats as having no error line.
SyncIssueLine SyncIssueLine::of(const SyncIssue& issue) {
    return SyncIssueLine{issue.entityType, issue.status, issue.attempts,
                         issue.lastError.value_or(QString())};
}

SyncSheet::SyncSheet(ProviderContainer& container, ModalResult<ModalClosed> result, QWidget* parent)
    : QWidget(parent), container_(container), result_(std::move(result)) {
    setObjectName(QStringLiteral("syncSheetContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    auto* header = new QHBoxLayout();
    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("syncSheetTitle"));
    title_->setStyleSheet(QStringLiteral("font-size: 16px; font-weight: bold;"));
    header->addWidget(title_, 1);
    retry_ = new QPushButton(QStringLiteral("Qayta urinish"), this);
    retry_->setObjectName(QStringLiteral("syncRetry"));
    retry_->setFlat(true);
    retry_->setCursor(Qt::PointingHandCursor);
    header->addWidget(retry_);
    layout->addLayout(header);

    body_ = new QWidget(this);
    bodyLayout_ = new QVBoxLayout(body_);
    bodyLayout_->setContentsMargins(0, 4, 0, 0);
    bodyLayout_->setSpacing(0);
    layout->addWidget(body_);

    connect(retry_, &QPushButton::clicked, this, [this] { retry(); });
    result_.setDefaultButton(retry_);
    // Until the list has loaded the sheet shows it as empty.
    setLines({});
    // load is started but not awaited, so the constructor returns while it runs. Its guard keeps
    // it from touching a sheet that has been destroyed.
    load();
}

void SyncSheet::setLines(std::vector<SyncIssueLine> lines) {
    lines_ = std::move(lines);
    const AppColors& colors = AppColors::current();
    const int n = lineCount();
    // The title and the retry button follow the count: with zero rows the button is hidden,
    // because there is nothing to push.
    title_->setText(n > 0 ? QString::number(n) + QStringLiteral(" ta sinxron kutilmoqda")
                          : QStringLiteral("Hammasi sinxron"));
    retry_->setVisible(n > 0);
    // The icon and style are applied again on every call, so the current theme colours are used
    // each time the lines are set.
    retry_->setIcon(glyphIcon(Glyph::sync, qColor(colors.brand), 18));
    retry_->setStyleSheet(QStringLiteral("QPushButton { color: %1; font-weight: 600; border: none; padding: 6px 10px; border-radius: 10px; }"
                                         "QPushButton:focus, QPushButton:hover { background: %2; }")
                              .arg(qColor(colors.brand).name(), cssColor(colors.brandSoft)));

    // Taking every item out and deleting its widget clears the rows, dividers and empty label
    // alike before the new ones are added.
    while (QLayoutItem* item = bodyLayout_->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (n == 0) {
        auto* empty = new QLabel(QStringLiteral("Hammasi yuborildi — kutilayotgan hodisa yoʻq"), body_);
        empty->setObjectName(QStringLiteral("syncEmpty"));
        empty->setAlignment(Qt::AlignCenter);
        empty->setWordWrap(true);
        setRole(empty, role::muted);
        empty->setMinimumHeight(96);
        bodyLayout_->addWidget(empty);
        return;
    }
    // A divider goes before every row except the first, so three rows give row, divider, row,
    // divider, row.
    for (int i = 0; i < n; ++i) {
        const SyncIssueLine& line = lines_[static_cast<std::size_t>(i)];
        if (i > 0) {
            auto* divider = new QFrame(body_);
            setRole(divider, role::divider);
            bodyLayout_->addWidget(divider);
        }
        auto* row = new QWidget(body_);
        row->setObjectName(QStringLiteral("syncRow%1").arg(i));
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 10, 4, 10);
        rowLayout->setSpacing(12);
        auto* icon = new QLabel(row);
        icon->setFixedSize(22, 22);
        // A failed row gets the error glyph in the danger colour; any other status gets the
        // hourglass in the pill's waiting ink.
        icon->setPixmap(line.failed() ? paintGlyph(Glyph::error, dangerText(colors), 22, devicePixelRatioF())
                                      : paintGlyph(Glyph::hourglass, qColor(SyncPill::amberInk), 22, devicePixelRatioF()));
        rowLayout->addWidget(icon, 0, Qt::AlignTop);
        auto* texts = new QVBoxLayout();
        texts->setSpacing(2);
        auto* summary = new QLabel(line.summary(), row);
        summary->setObjectName(QStringLiteral("syncRowText"));
        summary->setStyleSheet(QStringLiteral("font-size: 13px; font-weight: 600;"));
        texts->addWidget(summary);
        // The error line is added only when the issue carried a last error.
        if (!line.lastError.isEmpty()) {
            auto* error = new QLabel(line.lastError, row);
            error->setObjectName(QStringLiteral("syncRowError"));
            error->setWordWrap(true);
            error->setStyleSheet(QStringLiteral("font-size: 11px; color: %1;").arg(dangerText(colors).name()));
            texts->addWidget(error);
        }
        rowLayout->addLayout(texts, 1);
        bodyLayout_->addWidget(row);
    }
}

QCoro::Task<void> SyncSheet::load() {
    // The guard is taken before the first suspension, because the sheet may be closed and deleted
    // while the read is pending.
    QPointer<SyncSheet> self(this);
    const std::shared_ptr<SaleRepository> sales = container_.read(saleRepoProvider);
    std::vector<SyncIssueLine> lines;
    try {
        // A row that cannot be read is left out; the pill still counts it.
        const RecordList<SyncIssue> issues = co_await sales->syncIssues();
        for (const auto& issue : issues.records) {
            lines.push_back(SyncIssueLine::of(issue));
        }
    } catch (...) {
        // The outbox could not be read: the sheet stays as it is; the pill still counts.
        co_return;
    }
    if (self) {
        setLines(std::move(lines));
    }
}

QCoro::Task<void> SyncSheet::retry() {
    QPointer<SyncSheet> self(this);
    // The button stays disabled; afterwards the sheet is dismissed whether the push succeeded or
    // not, as long as it still exists.
    retry_->setEnabled(false);
    const std::shared_ptr<SyncEngine> engine = container_.read(syncEngineProvider);
    try {
        co_await engine->retryNow();
        // The status is refreshed after the push so that the pill shows the new pending count.
        co_await engine->refreshStatus();
    } catch (...) {
        // A failed push is recorded on its rows; the sheet closes either way.
    }
    if (self) {
        result_.dismiss();
    }
}

QCoro::Task<void> showSyncSheet(ProviderContainer& container, QWidget* context) {
    // The pill is refreshed too while the sheet is open.
    const std::shared_ptr<SyncEngine> engine = container.read(syncEngineProvider);
    // This lambda is called at once and not awaited, so the sheet opens without waiting for the
    // refresh, and any failure is swallowed. The engine is a by-value parameter, so a copy lives
    // in the coroutine frame.
    [](std::shared_ptr<SyncEngine> e) -> QCoro::Task<void> {
        try {
            co_await e->refreshStatus();
        } catch (...) {
        }
    }(engine);
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    const ModalOptions options = ModalOptions::named(QString::fromLatin1(SyncSheet::sheetName));
    // Each opening builds a fresh SyncSheet bound to that opening's result handle.
    auto build = [&container](ModalResult<ModalClosed> result) { return new SyncSheet(container, std::move(result)); };
    co_await dialogs->sheet<ModalClosed>(context, options, build);
}

}  // namespace savdix
