/*
 * Implements the update checker's UI through the dialog service: askToUpdate builds a later/update
 * dialog and awaits its answer, notify maps each notice kind to a snack, and showProgress opens a
 * progress dialog without awaiting it. The progress dialog's builder and the returned
 * ProgressDialog share a Parts block, through which the checker moves the bar and closes the
 * dialog. Every dialog and snack is anchored on the context widget, falling back to its window and
 * then to the active window.
 */
#include "ui/update/widget_update_ui.h"

#include "core/theme/app_colors.h"
#include "core/update/update_texts.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>

namespace savdix {

namespace {

constexpr Argb downloadErrorRed = 0xFFE53935;

// A wrapping bold title beside a 24 px sync glyph in the brand colour, kept aligned with the
// title's first line.
QWidget* titleRow(const QString& text, QWidget* parent) {
    auto* row = new QWidget(parent);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(10);
    auto* icon = new QLabel(row);
    icon->setPixmap(paintGlyph(Glyph::sync, qColor(AppColors::current().brand), 24,
                                  row->devicePixelRatioF()));
    auto* title = new QLabel(text, row);
    QFont font = title->font();
    font.setPixelSize(18);
    font.setBold(true);
    title->setFont(font);
    title->setWordWrap(true);
    layout->addWidget(icon, 0, Qt::AlignTop);
    layout->addWidget(title, 1);
    return row;
}

// The progress dialog's widgets, which the checker updates while the download runs. The
// dialog may never have been built (a test answered it in advance): then nothing is shown.
class ProgressDialog final : public UpdateProgress {
public:
    // Shared between the dialog builder and ProgressDialog; the QPointers go null if the dialog's
    // widgets are destroyed, and result is set only once the builder has run.
    struct Parts {
        QPointer<QProgressBar> bar;
        QPointer<QLabel> percent;
        std::optional<ModalResult<ModalClosed>> result;
    };

    explicit ProgressDialog(std::shared_ptr<Parts> parts) : parts_(std::move(parts)) {}

    void setFraction(std::optional<double> fraction) override {
        // Widgets not built, or already gone: nothing to update.
        if (!parts_->bar || !parts_->percent) {
            return;
        }
        // With no fraction, or a fraction of zero or less, the range 0..0 turns the bar into a
        // busy indicator and the percentage is cleared.
        if (!fraction || *fraction <= 0) {
            parts_->bar->setRange(0, 0);  // moves without a value
            parts_->percent->clear();
            return;
        }
        // Clamped to 1 and scaled to 1000 steps: 0.4567 gives bar value 457 and the label "46 %",
        // and 1.3 gives 1000 and "100 %".
        const double share = std::min(1.0, *fraction);
        parts_->bar->setRange(0, 1000);
        parts_->bar->setValue(static_cast<int>(std::lround(share * 1000)));
        parts_->percent->setText(QString::number(std::lround(share * 100)) + QStringLiteral(" %"));
    }

    void close() override {
        // Closes the dialog only if it was built; otherwise this is a no-op.
        if (parts_->result) {
            parts_->result->dismiss();
        }
    }

private:
    std::shared_ptr<Parts> parts_;
};

}  // namespace

WidgetUpdateUi::WidgetUpdateUi(QWidget* context, std::shared_ptr<DialogService> dialogs)
    : context_(context), window_(context ? context->window() : nullptr), dialogs_(std::move(dialogs)) {}

// True as long as the context widget still exists.
bool WidgetUpdateUi::isShown() const { return !context_.isNull(); }

QWidget* WidgetUpdateUi::anchor() const {
    if (context_) {
        return context_;
    }
    if (window_) {
        return window_;
    }
    // Neither widget is left: snacks and dialogs go to whatever window is active.
    return QApplication::activeWindow();
}

QCoro::Task<bool> WidgetUpdateUi::askToUpdate(UpdateOffer offer) {
    ModalOptions options;
    options.name = QString::fromLatin1(updateDialogName);
    options.maxWidth = 460;
    // The offer is captured by value, so the builder does not depend on this call's frame.
    auto build = [offer](ModalResult<bool> result) {
        auto* content = new QWidget();
        content->setObjectName(QStringLiteral("updateDialogContent"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(14);
        column->addWidget(titleRow(UpdateTexts::dialogTitle(), content));
        auto* body = new QLabel(UpdateTexts::dialogBody(offer.version), content);
        body->setObjectName(QStringLiteral("updateDialogText"));
        body->setWordWrap(true);
        column->addWidget(body);
        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(10);
        auto* later = new QPushButton(UpdateTexts::later(), content);
        later->setObjectName(QStringLiteral("updateLater"));
        setRole(later, role::outlined);
        auto* update = new QPushButton(UpdateTexts::update(), content);
        update->setObjectName(QStringLiteral("updateNow"));
        setRole(update, role::filled);
        update->setIcon(glyphIcon(Glyph::download, Qt::white, 20));
        // The content widget is the connection context, so the connections end when the dialog's
        // content is destroyed.
        QObject::connect(later, &QPushButton::clicked, content, [result] { result.done(false); });
        QObject::connect(update, &QPushButton::clicked, content, [result] { result.done(true); });
        result.setDefaultButton(update);
        buttons->addStretch(1);
        buttons->addWidget(later);
        buttons->addWidget(update);
        column->addLayout(buttons);
        return content;
    };
    const std::optional<bool> answer = co_await dialogs_->dialog<bool>(anchor(), options, build);
    // A dialog closed without an answer counts as "later".
    co_return answer.value_or(false);
}

void WidgetUpdateUi::notify(Notice kind, QString text) {
    switch (kind) {
        // Up-to-date gets the default snack; info is muted with the info glyph; errors are red
        // with the error glyph.
        case Notice::upToDate:
            showAppSnack(anchor(), text);
            break;
        case Notice::info:
            showAppSnack(anchor(), text, AppColors::current().muted, Glyph::info);
            break;
        case Notice::error:
            showAppSnack(anchor(), text, downloadErrorRed, Glyph::error);
            break;
    }
}

std::unique_ptr<UpdateProgress> WidgetUpdateUi::showProgress(std::function<void()> cancel) {
    auto parts = std::make_shared<ProgressDialog::Parts>();
    ModalOptions options;
    options.name = QString::fromLatin1(progressDialogName);
    // Not dismissible: only close() from the checker ends it; the cancel button only runs the
    // callback.
    options.dismissible = false;
    options.maxWidth = 420;
    auto build = [parts, cancel](ModalResult<ModalClosed> result) {
        // Stored before the widgets are built, so close() can dismiss the dialog as soon as the
        // builder has run.
        parts->result = result;
        auto* content = new QWidget();
        content->setObjectName(QStringLiteral("updateProgressContent"));
        auto* column = new QVBoxLayout(content);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(12);
        auto* title = new QLabel(UpdateTexts::downloading(), content);
        QFont font = title->font();
        font.setPixelSize(18);
        font.setBold(true);
        title->setFont(font);
        column->addWidget(title);
        auto* bar = new QProgressBar(content);
        bar->setObjectName(QStringLiteral("updateProgressBar"));
        bar->setTextVisible(false);
        bar->setFixedHeight(8);
        bar->setRange(0, 0);
        column->addWidget(bar);
        auto* percent = new QLabel(content);
        percent->setObjectName(QStringLiteral("updateProgressPercent"));
        setRole(percent, role::muted);
        column->addWidget(percent);
        auto* stop = new QPushButton(UpdateTexts::cancel(), content);
        stop->setObjectName(QStringLiteral("updateCancel"));
        setRole(stop, role::outlined);
        // The button disables itself before cancelling, so repeated clicks call cancel only once.
        QObject::connect(stop, &QPushButton::clicked, content, [cancel, stop] {
            stop->setEnabled(false);
            cancel();
        });
        auto* buttons = new QHBoxLayout();
        buttons->addStretch(1);
        buttons->addWidget(stop);
        column->addLayout(buttons);
        // The shared parts get the widgets last; until then setFraction does nothing.
        parts->bar = bar;
        parts->percent = percent;
        return content;
    };
    // On the main window: it stays while the download runs, whatever screen started it.
    QWidget* host = window_ ? window_.data() : anchor();
    // Not awaited: the checker closes it through close().
    dialogs_->dialog<ModalClosed>(host, options, build);
    // The returned object shares parts with the builder; if the builder never ran, its calls do
    // nothing.
    return std::make_unique<ProgressDialog>(parts);
}

}  // namespace savdix
