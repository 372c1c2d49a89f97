/*
 * Runs the close-shift flow. showCloseShiftSheet refreshes the shift, captures a report with its
 * local summary and hosts a CloseSheet. The sheet's close button follows the provider's busy flag.
 * Closing sends the counted cash to the shift controller. On success the same report is marked
 * closed and becomes printable, and the input parts are hidden. A failure shows a snack unless it
 * is marked as ignored.
 */
#include "ui/shift/close_shift_sheet.h"

#include "core/auth/auth_providers.h"
#include "core/auth/auth_controller.h"
#include "core/format/money_input.h"
#include "core/i18n/app_strings.h"
#include "core/shift/shift_providers.h"
#include "core/shift/shift_report.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/retranslatable.h"
#include "ui/kit/style_roles.h"
#include "ui/kit/thousands_separator_input_formatter.h"
#include "ui/shift/shift_report_printing.h"
#include "ui/shift/shift_report_view.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace savdix {

namespace {

// The colour of the failure snacks in both the summary step and the close step.
constexpr Argb failureRed = 0xFFDC2626;

// The report of the shift being closed, with the counted-cash field and the close button
// until the shift is closed; then the Z report with the difference and the "Close" button.
// The summary, opening cash and opening time are those captured when the sheet was opened.
class CloseSheet final : public QWidget, public Retranslatable {
public:
    CloseSheet(ProviderContainer& container, ShiftReport report, ModalResult<ModalClosed> result)
        : container_(container), result_(std::move(result)) {
        setObjectName(QStringLiteral("closeShiftContent"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);

        view_ = new ShiftReportView(std::move(report), this);
        column->addWidget(view_);

        countedLabel_ = new QLabel(QStringLiteral("Sanab olingan naqd (soʻm)"), this);
        setRole(countedLabel_, role::muted);
        column->addSpacing(4);
        column->addWidget(countedLabel_);
        counted_ = new QLineEdit(this);
        counted_->setObjectName(QStringLiteral("countedCashField"));
        QFont bold = counted_->font();
        bold.setPixelSize(20);
        bold.setBold(true);
        counted_->setFont(bold);
        // When closing, moneyFieldValue reads this field's text back into an amount.
        ThousandsSeparatorInputFormatter::attach(counted_);
        counted_->addAction(glyphIcon(Glyph::calculator, qColor(AppColors::current().muted)),
                            QLineEdit::LeadingPosition);
        countedLabel_->setBuddy(counted_);
        column->addWidget(counted_);

        closeButton_ = new BrandButton(QString(), this);
        closeButton_->setObjectName(QStringLiteral("closeShiftButton"));
        closeButton_->setIcon(glyphIcon(Glyph::lock, Qt::white));
        // Both the button and Enter in the field lead to closeShift; Enter does so only while the
        // button reports itself active.
        closeButton_->setAction([this] { closeShift(); });
        column->addWidget(closeButton_);
        result_.setDefaultButton(closeButton_);
        connect(counted_, &QLineEdit::returnPressed, this, [this] {
            if (closeButton_->isActive()) {
                closeShift();
            }
        });

        // The button follows busy changes from any source, and the direct call below gives it the
        // right label from the start.
        container_.listen(shiftProvider, this, [this] { followBusy(); });
        followBusy();
    }

    // The label is a translated text, so a language change runs followBusy again.
    void retranslate() override { followBusy(); }

protected:
    void showEvent(QShowEvent* event) override {
        QWidget::showEvent(event);
        // The cashier counts the drawer and types at once: the field, not the print button,
        // takes the keys when the sheet opens.
        QTimer::singleShot(0, counted_, [field = QPointer<QLineEdit>(counted_)] {
            if (field && field->isVisible()) {
                field->setFocus(Qt::OtherFocusReason);
            }
        });
    }

private:
    void followBusy() {
        const bool busy = container_.read(shiftProvider)->state().busy;
        // Once the shift is closed, the button no longer shows loading even if the provider stays
        // busy.
        closeButton_->setLoading(busy && !closed_);
        closeButton_->setText(L::t(busy ? QStringLiteral("closing_progress")
                                        : QStringLiteral("menu_close_shift")));
    }

    QCoro::Task<void> closeShift() {
        // After a successful close, further calls do nothing; a failed close leaves closed_ false,
        // so the cashier can try again.
        if (closed_) {
            co_return;
        }
        // The amount is converted to double once and used both for the close request and as the
        // report's counted cash, so the two always match.
        const double counted = static_cast<double>(moneyFieldValue(counted_->text()));
        const auto shift = container_.read(shiftProvider);
        QPointer<CloseSheet> self(this);
        const Outcome<ShiftSummary> closing = co_await shift->close(counted);
        // The sheet may have been deleted or dismissed during the await; in either case nothing
        // more is shown.
        if (!self || !result_.isOpen()) {
            co_return;
        }
        if (!closing) {
            if (!closing.failure().isIgnored()) {
                showAppSnack(this, closing.failure().text, failureRed, Glyph::error);
            }
            co_return;
        }
        // The report keeps the summary of the sheet's opening; the server's closing summary is
        // not shown.
        closed_ = true;
        ShiftReport report = view_->report();
        report.closed = true;
        // The closing time comes from the environment's clock, in UTC.
        report.closedAt = container_.environment().clock->utcNow();
        report.countedCash = counted;
        view_->setReport(std::move(report));
        // The close callback copies the result handle and ends the modal with done.
        view_->setOnClose([result = result_] { result.done(ModalClosed{}); });
        // The Z report goes into the drawer with the cash.
        enableShiftReportPrinting(view_, container_);
        countedLabel_->hide();
        counted_->hide();
        closeButton_->hide();
        result_.setDefaultButton(nullptr);
    }

    ProviderContainer& container_;
    ModalResult<ModalClosed> result_;
    ShiftReportView* view_ = nullptr;
    QLabel* countedLabel_ = nullptr;
    QLineEdit* counted_ = nullptr;
    BrandButton* closeButton_ = nullptr;
    bool closed_ = false;
};

}  // namespace

QCoro::Task<> showCloseShiftSheet(ProviderContainer& container, QWidget* context) {
    // Each await below can outlive the caller, so the caller is checked through this guard after
    // every one.
    QPointer<QWidget> caller(context);
    const auto shift = container.read(shiftProvider);
    co_await shift->refresh();  // a failed refresh keeps what was known
    if (!caller) {
        co_return;
    }
    const ShiftState state = shift->state();
    // A closed or missing shift shows a muted info snack, not the failure style.
    if (!state.hasOpen()) {
        showAppSnack(caller, QStringLiteral("Ochiq smena yoʻq"), AppColors::current().muted,
                     Glyph::info);
        co_return;
    }

    // Captured now and kept: after closing, the state no longer holds the shift.
    ShiftReport report = shiftReportOf(*state.shift, container.read(authProvider)->state().session);
    const auto repository = container.read(shiftRepoProvider);
    try {
        report.summary = co_await repository->localSummary(state.shift->id, state.shift->openingCash);
    } catch (const std::exception&) {
        if (caller) {
            showAppSnack(caller, QStringLiteral("Hisobotni tayyorlab boʻlmadi"), failureRed, Glyph::error);
        }
        co_return;
    }
    if (!caller) {
        co_return;
    }

    ModalOptions options;
    options.name = QStringLiteral("closeShiftSheet");
    // The report is captured by copy, so the sheet gets its own copy of the values computed above.
    auto build = [&container, report](ModalResult<ModalClosed> result) {
        return new CloseSheet(container, report, std::move(result));
    };
    const auto dialogs = container.read(dialogServiceProvider);
    QWidget* const host = caller;
    co_await dialogs->sheet<ModalClosed>(host, options, build);
}

}  // namespace savdix
