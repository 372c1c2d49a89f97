/*
 * Shows one stored sale or refund and lets the cashier take back part or all of a sale.
 * openSaleDetail opens the screen as a page and turns its result into true only when a refund was
 * recorded. The constructor builds a two-page stack: a loading page, and a content page that has a
 * scrolling body and a fixed footer. load() then reads the record's lines, payments and earlier
 * refunds, builds plan_ and calls build(). build() recreates body_ and footer_ from scratch, while
 * render() only updates the existing widgets from plan_ and busy_. Steps and the toggle replace
 * plan_ and re-render; doRefund confirms first, then records the refund.
 */
#include "ui/history/sale_detail_screen.h"

#include "core/auth/auth_providers.h"
#include "core/format/date_text.h"
#include "core/format/number_text.h"
#include "core/i18n/app_strings.h"
#include "core/pos/pos_providers.h"
#include "core/sales/payment_label.h"
#include "core/sales/refund_controller.h"
#include "core/theme/app_colors.h"
#include "ui/history/refund_confirm_dialog.h"
#include "ui/history/refund_line_block.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/scroll_styles.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/pay/receipt_sheet.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace savdix {

namespace {

// Caps both the body column and the refund box, so on a wide window the receipt stays one readable
// column centred in its host.
constexpr int bodyWidth = 760;
constexpr Argb failureRed = 0xFFDC2626;

// Two amount formats: soum appends a fixed suffix, and withSum appends the translated word for the
// "sum" key; the totals card mixes both.
QString soum(double amount) { return formatAmount(amount) + QStringLiteral(" soʻm"); }
QString withSum(double amount) { return formatAmount(amount) + QLatin1Char(' ') + L::t(QStringLiteral("sum")); }

// The line is styled only through role::divider; it separates line blocks and groups of totals
// rows.
QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    setRole(line, role::divider);
    return line;
}

// A row of the totals card: a label on the left, a figure on the right.
QWidget* totalsRow(QWidget* parent, const QString& name, const QString& left, const QString& right,
                   const QString& css) {
    auto* row = new QWidget(parent);
    row->setObjectName(name);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(16, 6, 16, 6);
    auto* l = new QLabel(left, row);
    l->setStyleSheet(css);
    l->setWordWrap(true);
    auto* r = new QLabel(right, row);
    // The figure gets the row's name plus "Value" (for example "totalsReceiptValue"), so it can be
    // found apart from its caption.
    r->setObjectName(name + QStringLiteral("Value"));
    r->setStyleSheet(css);
    r->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // The caption takes all the stretch and wraps, so the figure keeps its natural width at the
    // right edge.
    layout->addWidget(l, 1);
    layout->addWidget(r);
    return row;
}

}  // namespace

QCoro::Task<bool> openSaleDetail(ProviderContainer& container, QWidget* host, StoredSale record) {
    const ModalOptions options = ModalOptions::named(QStringLiteral("saleDetail"))
                                     .withTitleKey(record.isRefund() ? QStringLiteral("refund_receipt")
                                                                     : QStringLiteral("receipt"));
    // The container is captured by reference and kept by the screen, so it must outlive the page;
    // the record is copied into the lambda.
    auto build = [&container, record](ModalResult<bool> result) {
        return new SaleDetailScreen(container, record, result);
    };
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    // A page closed without a result yields an empty optional, which counts as "no refund".
    const std::optional<bool> refunded = co_await dialogs->page<bool>(host, options, build);
    co_return refunded.value_or(false);
}

SaleDetailScreen::SaleDetailScreen(ProviderContainer& container, StoredSale record, ModalResult<bool> result,
                                   QWidget* parent)
    : QWidget(parent), container_(container), record_(std::move(record)), result_(std::move(result)) {
    setObjectName(QStringLiteral("SaleDetailScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The print action sits at the top right, under the page's bar.
    auto* actions = new QHBoxLayout();
    actions->setContentsMargins(16, 8, 16, 0);
    actions->addStretch(1);
    layout->addLayout(actions);
    // Page 0 is the loading page and page 1 the content; load() switches to page 1 only after a
    // successful read.
    stack_ = new QStackedWidget(this);
    layout->addWidget(stack_, 1);

    auto* loadingPage = new QWidget(stack_);
    loadingPage->setObjectName(QStringLiteral("saleDetailLoading"));
    auto* loadingLayout = new QVBoxLayout(loadingPage);
    spinner_ = new ProgressSpinner(36, 3.5, loadingPage);
    loadingLayout->addWidget(spinner_, 0, Qt::AlignCenter);
    loadError_ = new QLabel(loadingPage);
    loadError_->setObjectName(QStringLiteral("saleDetailError"));
    loadError_->setAlignment(Qt::AlignCenter);
    loadError_->setWordWrap(true);
    // Stays hidden unless load() fails, and then replaces the spinner's place in the page.
    loadError_->hide();
    loadingLayout->addWidget(loadError_);
    stack_->addWidget(loadingPage);

    // The lines and totals scroll; the refund box stays at the bottom edge, so the button is in
    // reach however long the receipt is.
    auto* page = new QWidget(stack_);
    auto* pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    pageLayout->setSpacing(0);
    scroll_ = new QScrollArea(page);
    scroll_->setObjectName(QStringLiteral("saleDetailScroll"));
    scroll_->setFrameShape(QFrame::NoFrame);
    // Resizable so body_ follows the viewport width; the horizontal bar is off because the width
    // is capped instead.
    scroll_->setWidgetResizable(true);
    scroll_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // An HBox host: each build() adds its fresh body_ here after deleting the previous one.
    bodyHost_ = new QWidget(scroll_);
    auto* hostLayout = new QHBoxLayout(bodyHost_);
    hostLayout->setContentsMargins(16, 16, 16, 24);
    scroll_->setWidget(bodyHost_);
    pageLayout->addWidget(scroll_, 1);
    // Sits outside the scroll area and stays hidden until build() puts a refund box in it.
    footerHost_ = new QWidget(page);
    auto* footerLayout = new QHBoxLayout(footerHost_);
    footerLayout->setContentsMargins(16, 8, 16, 16);
    pageLayout->addWidget(footerHost_);
    stack_->addWidget(page);

    reprint_ = new QToolButton(this);
    reprint_->setObjectName(QStringLiteral("reprintButton"));
    reprint_->setToolTip(QStringLiteral("Chop etish"));
    reprint_->setAutoRaise(true);
    reprint_->setIconSize(QSize(24, 24));
    reprint_->setFixedSize(44, 44);
    reprint_->setCursor(Qt::PointingHandCursor);
    // The returned task is not kept; reprintReceipt guards against overlapping runs with
    // printing_.
    connect(reprint_, &QToolButton::clicked, this, [this] { reprintReceipt(); });
    actions->addWidget(reprint_);

    // loading_ is still true here, so this call only styles the fixed widgets and does not build
    // content yet.
    retranslate();
    // Runs until its first await and returns; the rest continues when the repository answers.
    load();
}

// Parented to the current body_, so build() must create body_ before calling this; the label dies
// with body_ on the next rebuild.
QLabel* SaleDetailScreen::label(const QString& name, const QString& css) {
    auto* l = new QLabel(body_);
    l->setObjectName(name);
    l->setStyleSheet(css);
    return l;
}

QCoro::Task<void> SaleDetailScreen::load() {
    // The screen may be closed while the reads are awaited; the pointer turns null then, and
    // nothing below may touch members.
    QPointer<SaleDetailScreen> self(this);
    const auto repository = container_.read(saleRepoProvider);
    const QString id = record_.id();
    const bool isRefund = record_.isRefund();
    RecordList<SaleItem> items;
    RecordList<SalePayment> payments;
    std::map<QString, double> returned;
    RecordList<StoredSale> refunds;
    QString failure;
    // A refund record only needs its lines and payments; for it, returned and refunds stay empty.
    try {
        items = co_await repository->saleItems(id);
        payments = co_await repository->salePayments(id);
        if (!isRefund) {
            returned = co_await repository->refundedQtyByProduct(id);
            refunds = co_await repository->refundsOf(id);
        }
    } catch (const std::exception& e) {
        failure = QString::fromUtf8(e.what());
    }
    if (!self) {
        co_return;
    }
    if (!failure.isEmpty()) {
        // Nothing can be refunded from a record that could not be read; say why instead of
        // turning for ever.
        spinner_->hide();
        loadError_->setText(L::t(QStringLiteral("error")) + QStringLiteral(": ") + failure);
        loadError_->show();
        co_return;
    }
    // Adds up the error entries of the three lists, so build() can warn that the receipt shows
    // fewer rows than stored.
    unreadRows_ = static_cast<int>(items.errors.size() + payments.errors.size() + refunds.errors.size());
    plan_ = RefundPlan(isRefund, std::move(items.records), std::move(returned));
    payments_ = std::move(payments.records);
    refunds_ = std::move(refunds.records);
    // Cleared before build(), so later palette or language changes rebuild the content instead of
    // skipping it.
    loading_ = false;
    build();
    stack_->setCurrentIndex(1);
}

// Colours and texts are baked into style sheets when widgets are made, so once loaded the whole
// content is rebuilt rather than patched.
void SaleDetailScreen::retranslate() {
    const AppColors& c = AppColors::current();
    spinner_->setColor(qColor(c.brand));
    loadError_->setStyleSheet(QStringLiteral("color: %1; font-size: 15px;").arg(dangerText(c).name()));
    reprint_->setIcon(glyphIcon(Glyph::printer, qColor(c.ink)));
    scroll_->setStyleSheet(transparentScrollAreaStyle());
    if (!loading_) {
        build();
    }
}

void SaleDetailScreen::changeEvent(QEvent* event) {
    // Rebuilt after the event has gone round: the children it would delete may still be
    // waiting for the same event.
    if ((event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) &&
        !restylePending_) {
        restylePending_ = true;
        // With this as context, the queued rebuild is dropped if the screen is destroyed first.
        QTimer::singleShot(0, this, [this] {
            restylePending_ = false;
            retranslate();
        });
    }
    QWidget::changeEvent(event);
}

void SaleDetailScreen::build() {
    const AppColors& c = AppColors::current();
    const QString ink = qColor(c.ink).name();
    const QString muted = qColor(c.muted).name();
    const QString danger = dangerText(c).name();
    const QString brand = qColor(c.brand).name();
    const bool isRefund = record_.isRefund();
    const Sale& sale = record_.sale;

    // Deleting body_ also deletes the line blocks and the toggle, so blocks_ is cleared and the
    // pointers are reset below before render() can use them.
    delete body_;
    delete footer_;
    footer_ = nullptr;
    // Hidden until a refund box is added; otherwise an empty footer would still take up its
    // margins.
    footerHost_->hide();
    blocks_.clear();
    body_ = new QWidget(bodyHost_);
    body_->setMaximumWidth(bodyWidth);
    static_cast<QHBoxLayout*>(bodyHost_->layout())->addWidget(body_);
    auto* column = new QVBoxLayout(body_);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);

    // Header.
    auto* icon = new QLabel(body_);
    icon->setAlignment(Qt::AlignCenter);
    icon->setPixmap(paintGlyph(isRefund ? Glyph::arrowBack : Glyph::receipt, isRefund ? dangerText(c) : qColor(c.brand), 40,
                               devicePixelRatioF()));
    column->addWidget(icon);
    QLabel* when = label(QStringLiteral("detailDate"), QStringLiteral("font-size: 16px; font-weight: 600; color: %1;").arg(ink));
    when->setText(formatLocalDateTimeWide(sale.soldAt));
    when->setAlignment(Qt::AlignCenter);
    column->addWidget(when);
    const QString code = sale.cashierCode.value_or(QString());
    // The cashier line is left out entirely when the record has no code, or an empty one.
    if (!code.isEmpty()) {
        QLabel* who = label(QStringLiteral("detailCashier"), QStringLiteral("font-size: 13px; color: %1;").arg(muted));
        who->setText(L::t(isRefund ? QStringLiteral("refunded_by") : QStringLiteral("seller")) + QStringLiteral(": ") + code);
        who->setAlignment(Qt::AlignCenter);
        column->addWidget(who);
    }
    if (isRefund) {
        QLabel* caps = label(QStringLiteral("detailRefundCaps"),
                             QStringLiteral("font-size: 15px; font-weight: bold; letter-spacing: 1px; color: %1;").arg(danger));
        caps->setText(L::t(QStringLiteral("refund_caps")));
        caps->setAlignment(Qt::AlignCenter);
        column->addWidget(caps);
    }
    if (unreadRows_ > 0) {
        QLabel* unread = label(QStringLiteral("detailUnreadRows"), QStringLiteral("font-size: 12px; color: %1;").arg(danger));
        unread->setText(QStringLiteral("%1 ta qatorni oʻqib boʻlmadi").arg(unreadRows_));
        unread->setAlignment(Qt::AlignCenter);
        column->addWidget(unread);
    }

    const bool allowed = plan_.refundAllowed();
    // Reset because the old toggle went with the old body_; render() skips it while it is null.
    toggle_ = nullptr;
    if (allowed) {
        auto* row = new QHBoxLayout();
        row->addStretch(1);
        toggle_ = new QPushButton(body_);
        toggle_->setObjectName(QStringLiteral("refundToggle"));
        setRole(toggle_, role::outlined);
        toggle_->setCursor(Qt::PointingHandCursor);
        // Ignored while a refund is being recorded; otherwise the plan flips between all and
        // nothing selected, and render() shows it.
        connect(toggle_, &QPushButton::clicked, this, [this] {
            if (!busy_) {
                plan_ = plan_.toggled();
                render();
            }
        });
        row->addWidget(toggle_);
        column->addLayout(row);
    }

    // Lines.
    auto* lines = new QFrame(body_);
    lines->setObjectName(QStringLiteral("detailLines"));
    setRole(lines, role::card);
    auto* linesLayout = new QVBoxLayout(lines);
    linesLayout->setContentsMargins(0, 4, 0, 4);
    linesLayout->setSpacing(0);
    // Gives each block its index, which becomes the suffix of its children's names, and adds
    // dividers only between blocks.
    int position = 0;
    for (const SaleItem& line : plan_.lines()) {
        if (position > 0) {
            linesLayout->addWidget(divider(lines));
        }
        auto* block = new RefundLineBlock(line, position++, lines);
        connect(block, &RefundLineBlock::stepped, this, &SaleDetailScreen::step);
        linesLayout->addWidget(block);
        blocks_.push_back(block);
    }
    column->addWidget(lines);
    column->addWidget(totalsCard());

    // Both lived in the deleted footer_; render() checks them for null when no refund box is
    // built.
    refundTotal_ = nullptr;
    refundButton_ = nullptr;
    if (allowed) {
        // Parented to footerHost_, outside the scroll, so the refund button stays visible however
        // long the lines are.
        auto* box = new QFrame(footerHost_);
        footer_ = box;
        box->setObjectName(QStringLiteral("refundBox"));
        box->setMaximumWidth(bodyWidth);
        setRole(box, role::card);
        auto* boxLayout = new QVBoxLayout(box);
        boxLayout->setContentsMargins(16, 14, 16, 16);
        boxLayout->setSpacing(12);
        auto* amountRow = new QHBoxLayout();
        auto* caption = new QLabel(L::t(QStringLiteral("refundable_amount")), box);
        caption->setStyleSheet(QStringLiteral("font-size: 15px; color: %1;").arg(ink));
        amountRow->addWidget(caption, 1);
        refundTotal_ = new QLabel(box);
        refundTotal_->setObjectName(QStringLiteral("refundTotal"));
        refundTotal_->setStyleSheet(QStringLiteral("font-size: 22px; font-weight: bold; color: %1;").arg(brand));
        amountRow->addWidget(refundTotal_);
        boxLayout->addLayout(amountRow);
        refundButton_ = new BrandButton(QString(), box);
        refundButton_->setObjectName(QStringLiteral("refundButton"));
        refundButton_->setIcon(glyphIcon(Glyph::arrowBack, Qt::white));
        boxLayout->addWidget(refundButton_);
        static_cast<QHBoxLayout*>(footerHost_->layout())->addWidget(box);
        footerHost_->show();
    } else if (!isRefund) {
        auto* box = new QFrame(body_);
        box->setObjectName(QStringLiteral("fullyRefundedBox"));
        QColor tint = qColor(c.danger);
        // The tint is stronger on the dark theme (0.18 against 0.08), so it still shows against a
        // dark card.
        tint.setAlphaF(c.dark ? 0.18f : 0.08f);
        box->setStyleSheet(QStringLiteral("QFrame#fullyRefundedBox { background: %1; border-radius: 16px; }").arg(cssColor(tint.rgba())));
        auto* boxLayout = new QHBoxLayout(box);
        boxLayout->setContentsMargins(16, 14, 16, 14);
        boxLayout->setSpacing(12);
        auto* info = new QLabel(box);
        info->setPixmap(paintGlyph(Glyph::info, dangerText(c), 22, devicePixelRatioF()));
        boxLayout->addWidget(info);
        auto* text = new QLabel(L::t(QStringLiteral("receipt_fully_refunded")), box);
        text->setWordWrap(true);
        text->setStyleSheet(QStringLiteral("font-size: 15px; font-weight: 600; color: %1;").arg(danger));
        boxLayout->addWidget(text, 1);
        column->addWidget(box);
    }
    column->addStretch(1);
    // build() lays out the fixed parts; the changing texts, enabled states and the button action
    // come from render().
    render();
}

// Lists the receipt total and one row per payment. For a sale it adds what earlier refunds took,
// what remains, and one row per earlier refund.
QWidget* SaleDetailScreen::totalsCard() {
    const AppColors& c = AppColors::current();
    const QString ink = qColor(c.ink).name();
    const QString plain = QStringLiteral("font-size: 14px; color: %1;").arg(ink);
    const QString bold = QStringLiteral("font-size: 16px; font-weight: bold; color: %1;").arg(ink);
    const Sale& sale = record_.sale;
    auto* card = new QFrame(body_);
    card->setObjectName(QStringLiteral("detailTotals"));
    setRole(card, role::card);
    auto* layout = new QVBoxLayout(card);
    layout->setContentsMargins(0, 8, 0, 8);
    layout->setSpacing(0);
    layout->addWidget(totalsRow(card, QStringLiteral("totalsReceipt"), L::t(QStringLiteral("receipt_total")),
                                withSum(sale.total), bold));
    int i = 0;
    for (const SalePayment& payment : payments_) {
        layout->addWidget(totalsRow(card, QStringLiteral("totalsPayment%1").arg(i++), paymentLabel(payment),
                                    withSum(payment.amount), plain));
    }
    // A refund record has no earlier refunds of its own, so its card ends after the payments.
    if (record_.isRefund()) {
        return card;
    }
    const double already = plan_.alreadyRefundedTotal();
    // Only shown after a refund. For example, a total of 100000 with 30000 already refunded gives
    // "−" plus soum(30000), then the remaining row shows withSum(70000).
    if (already > 0) {
        layout->addWidget(divider(card));
        layout->addWidget(totalsRow(card, QStringLiteral("totalsAlreadyRefunded"), QStringLiteral("Avval qaytarilgan"),
                                    QStringLiteral("−") + soum(already),
                                    QStringLiteral("font-size: 14px; color: %1;").arg(dangerText(c).name())));
        layout->addWidget(totalsRow(card, QStringLiteral("totalsRemaining"), L::t(QStringLiteral("receipt_remaining")),
                                    withSum(sale.total - already), bold));
    }
    if (!refunds_.empty()) {
        layout->addWidget(divider(card));
        int r = 0;
        // A refund with no cashier code shows a dash in place of the code.
        for (const StoredSale& refund : refunds_) {
            const QString code = refund.sale.cashierCode.value_or(QString());
            layout->addWidget(totalsRow(card, QStringLiteral("totalsRefund%1").arg(r++),
                                        QStringLiteral("Qaytardi: ") + (code.isEmpty() ? QStringLiteral("—") : code),
                                        QStringLiteral("−") + soum(refund.sale.total),
                                        QStringLiteral("font-size: 13px; color: %1;").arg(qColor(c.muted).name())));
        }
    }
    return card;
}

void SaleDetailScreen::render() {
    const bool allowed = plan_.refundAllowed();
    for (RefundLineBlock* block : blocks_) {
        // Steppers are editable only while no refund is being recorded.
        block->render(plan_, allowed, !busy_);
    }
    if (toggle_) {
        toggle_->setText(L::t(plan_.anySelected() ? QStringLiteral("clear") : QStringLiteral("refund_all")));
        toggle_->setEnabled(!busy_);
    }
    if (refundTotal_) {
        refundTotal_->setText(soum(plan_.refundTotal()));
    }
    if (refundButton_) {
        refundButton_->setText(L::t(busy_ ? QStringLiteral("refunding") : QStringLiteral("refund")));
        refundButton_->setLoading(busy_);
        // doRefund is attached only while the plan has a selection; otherwise the button's action
        // is cleared.
        if (plan_.anySelected()) {
            refundButton_->setAction([this] { doRefund(); });
        } else {
            refundButton_->setAction({});
        }
    }
}

// Steps arriving during a refund are dropped; otherwise plan_ is replaced by the stepped copy and
// redrawn.
void SaleDetailScreen::step(const QString& lineId, int direction) {
    if (busy_) {
        return;
    }
    plan_ = plan_.stepped(lineId, direction);
    render();
}

QCoro::Task<void> SaleDetailScreen::doRefund() {
    // Returns at once while a refund runs, while the confirm dialog is already open, or when no
    // one is signed in.
    if (busy_ || confirming_ || !container_.read(authProvider)->state().session) {
        co_return;
    }
    const std::vector<RefundLine> lines = plan_.selection();
    if (lines.empty()) {
        co_return;
    }
    // Taken before the dialog opens, so the dialog shows the selection at the moment of the click;
    // for example, two selected lines give kinds = 2.
    const double total = plan_.refundTotal();
    const int kinds = static_cast<int>(lines.size());
    QPointer<SaleDetailScreen> self(this);
    // Set before the await, so a second click cannot open another confirm dialog.
    confirming_ = true;
    const ModalOptions options =
        ModalOptions::named(QStringLiteral("confirmRefund")).withTitleKey(QStringLiteral("confirm_refund"));
    auto build = [total, kinds](ModalResult<bool> result) { return new RefundConfirmDialog(total, kinds, result); };
    const std::shared_ptr<DialogService> dialogs = container_.read(dialogServiceProvider);
    const std::optional<bool> confirmed = co_await dialogs->dialog<bool>(this, options, build);
    if (!self) {
        co_return;
    }
    confirming_ = false;
    // A closed dialog counts as a refusal. busy_ is checked again because the dialog was awaited.
    if (!confirmed.value_or(false) || busy_) {
        co_return;
    }
    // Rendering with busy_ set locks the steppers and toggle and puts the button in its loading
    // state before the refund is awaited.
    busy_ = true;
    render();
    const auto refunds = container_.read(refundProvider);
    const Outcome<Sale> outcome = co_await refunds->refund(record_, lines);
    if (!self) {
        co_return;
    }
    // On success the page closes with true; busy_ is left set so nothing can be changed while it
    // closes.
    if (outcome) {
        showAppSnack(this, QStringLiteral("Qaytarildi: ") + soum(outcome.value().total));
        result_.done(true);
        co_return;
    }
    busy_ = false;
    render();
    // Failures marked as ignored restore the screen without a message.
    if (!outcome.failure().isIgnored()) {
        showAppSnack(this, L::t(QStringLiteral("refund_error")), failureRed, Glyph::error);
    }
}

QCoro::Task<void> SaleDetailScreen::reprintReceipt() {
    // A second press while a receipt is being prepared or shown does nothing.
    if (printing_) {
        co_return;
    }
    printing_ = true;
    QPointer<SaleDetailScreen> self(this);
    const auto repository = container_.read(saleRepoProvider);
    std::optional<Sale> sale;
    try {
        // Any exception leaves sale empty, which is reported as a failure just below.
        sale = co_await repository->receiptSale(record_);
    } catch (const std::exception&) {
        // Told below: a receipt is never shown with a part missing.
    }
    if (!self) {
        co_return;
    }
    if (!sale) {
        printing_ = false;
        showAppSnack(this, QStringLiteral("Chekni tayyorlab boʻlmadi"), failureRed, Glyph::error);
        co_return;
    }
    // printing_ stays set until the preview closes, which keeps a second preview from opening over
    // it.
    co_await showReceiptPreview(this, container_, *sale, false);
    if (self) {
        printing_ = false;
    }
}

}  // namespace savdix
