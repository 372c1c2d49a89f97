/*
 * Shows a sale as a receipt inside a sheet from the dialog service and runs its printing.
 * showReceiptPreview reads the session and clock once into a ReceiptContext. The dialog service
 * then builds a ReceiptContent, which keeps its own copies of the sale and context along with the
 * ModalResult that closes the sheet. The content pairs a scrolling ReceiptPaper with a close
 * button and a print button; followPrinting drives the print button's text, icon, spinner and
 * enabled state from `printing_`. print sends the text from buildReceiptText to the receipt
 * printer, and autoPrint calls it once after opening for a fresh sale. Both coroutines hold a
 * QPointer because the sheet can close while they wait.
 */
#include "ui/pay/receipt_sheet.h"

#include "core/auth/auth_providers.h"
#include "core/common/clock.h"
#include "core/format/date_text.h"
#include "core/receipt/receipt_providers.h"
#include "core/receipt/receipt_text.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/progress_spinner.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/pay/receipt_paper.h"

#include <QCoroSignal>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace savdix {

namespace {

// The scroll area never grows past this height; a longer receipt scrolls inside it.
constexpr int paperMaxHeight = 420;
constexpr int buttonHeight = 56;

// What the receipt says about who sold where, read once as the sheet opens.
struct ReceiptContext {
    ReceiptHeader header;
    std::optional<QString> subtitle;
    std::optional<QString> terminalName;
};

// The branch counts only when there is a session with a non-blank branch name. Example: a name of
// "  " gives the title "Doʻkon" and no subtitle, so the fallback title is never also passed as a
// subtitle.
ReceiptContext contextOf(const std::optional<PosSession>& session, const Sale& sale, const Clock& clock) {
    ReceiptContext context;
    const std::optional<QString> branch =
        session && session->branchName && !session->branchName->trimmed().isEmpty() ? session->branchName
                                                                                    : std::nullopt;
    context.header.title = branch.value_or(QStringLiteral("Doʻkon"));
    context.subtitle = branch;
    // Without a session, the cashier and the terminal stay absent.
    if (session) {
        context.header.cashierName = session->userName;
        context.terminalName = session->terminalName;
    }
    // When the sale's time formats to an empty text, the injected clock's current local time is
    // used in the same format.
    context.header.soldAt = formatLocalDateTime(sale.soldAt);
    if (context.header.soldAt.isEmpty()) {
        context.header.soldAt = clock.localNow().toString(QStringLiteral("dd.MM.yyyy HH:mm"));
    }
    return context;
}

// The sheet's content: the paper and the two buttons.
class ReceiptContent final : public QWidget {
public:
    // The sale and context arrive by value and are moved in, so the content keeps its own copies
    // for a print made later.
    ReceiptContent(ProviderContainer& container, Sale sale, ReceiptContext context, bool fresh,
                   ModalResult<ModalClosed> result)
        : container_(container), sale_(std::move(sale)), context_(std::move(context)), result_(std::move(result)) {
        setObjectName(QStringLiteral("receiptContent"));
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(16);

        auto* scroll = new QScrollArea(this);
        scroll->setObjectName(QStringLiteral("receiptScroll"));
        scroll->setWidgetResizable(true);
        scroll->setFrameShape(QFrame::NoFrame);
        scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        scroll->setStyleSheet(QStringLiteral("QScrollArea { background: transparent; }"));
        // The paper is created without a parent; setWidget then makes the scroll area its owner.
        auto* paper = new ReceiptPaper(sale_, context_.header);
        scroll->setWidget(paper);
        scroll->viewport()->setAutoFillBackground(false);
        scroll->setMaximumHeight(paperMaxHeight);
        // The minimum height is the paper's natural height plus 2, capped at the maximum. Example:
        // a hint of 300 gives a minimum of 302, so a short receipt shows whole; a hint of 600
        // gives 420 and the receipt scrolls.
        scroll->setMinimumHeight(std::min(paperMaxHeight, paper->sizeHint().height() + 2));
        column->addWidget(scroll);

        auto* buttons = new QHBoxLayout();
        buttons->setSpacing(12);
        auto* close = new QPushButton(QStringLiteral("Yopish"), this);
        close->setObjectName(QStringLiteral("receiptClose"));
        setRole(close, role::outlined);
        close->setFixedHeight(buttonHeight);
        close->setCursor(Qt::PointingHandCursor);
        buttons->addWidget(close, 1);

        // The button paints nothing itself. An inner layout centres the icon, spinner and text
        // between two stretches, and those parts let mouse events through so every press reaches
        // the button.
        print_ = new QPushButton(this);
        print_->setObjectName(QStringLiteral("receiptPrint"));
        setRole(print_, role::filled);
        print_->setFixedHeight(buttonHeight);
        print_->setCursor(Qt::PointingHandCursor);
        auto* inside = new QHBoxLayout(print_);
        inside->setContentsMargins(12, 0, 12, 0);
        inside->setSpacing(10);
        inside->addStretch(1);
        printIcon_ = new QLabel(print_);
        printIcon_->setPixmap(paintGlyph(Glyph::printer, Qt::white, 22, devicePixelRatioF()));
        spinner_ = new ProgressSpinner(20, 2.4, print_);
        spinner_->hide();
        printText_ = new QLabel(print_);
        printText_->setObjectName(QStringLiteral("receiptPrintText"));
        printText_->setStyleSheet(QStringLiteral("color: white; font-size: 16px; font-weight: 700; background: transparent;"));
        for (QWidget* part : {static_cast<QWidget*>(printIcon_), static_cast<QWidget*>(spinner_),
                              static_cast<QWidget*>(printText_)}) {
            part->setAttribute(Qt::WA_TransparentForMouseEvents);
            inside->addWidget(part);
        }
        inside->addStretch(1);
        buttons->addWidget(print_, 2);
        column->addLayout(buttons);

        // Closing completes the sheet's result with ModalClosed, which ends the sheet's await in
        // showReceiptPreview.
        connect(close, &QPushButton::clicked, this, [this] { result_.done(ModalClosed{}); });
        connect(print_, &QPushButton::clicked, this, [this] { print(); });
        // Enter after a sale closes the receipt: the next customer is waiting.
        result_.setDefaultButton(close);
        // Sets the idle look before any print starts.
        followPrinting();

        if (fresh) {
            // Once the sheet is in its window, where the print's message shows.
            QTimer::singleShot(0, this, [this] { autoPrint(); });
        }
    }

private:
    // The only place that turns `printing_` into the button's look. The button is disabled while
    // printing, which matches the guard in print.
    void followPrinting() {
        printText_->setText(printing_ ? QStringLiteral("Tayyorlanmoqda…") : QStringLiteral("Chop etish"));
        printIcon_->setVisible(!printing_);
        spinner_->setVisible(printing_);
        print_->setEnabled(!printing_);
    }

    // The printer's auto-print switch prints a new sale's receipt once, as the sheet opens. The
    // stored switch may still be loading when the first sale of the day is made.
    QCoro::Task<void> autoPrint() {
        // Becomes null if the content is destroyed during the wait for the printer settings.
        QPointer<ReceiptContent> self(this);
        const std::shared_ptr<PrinterController> printer = container_.read(printerProvider);
        // Waits for the loaded signal for at most five seconds, then reads the switch only if the
        // content still exists.
        if (!printer->isLoaded()) {
            co_await qCoro(printer.get(), &PrinterController::loaded, std::chrono::seconds(5));
        }
        if (self && printer->state().autoPrint) {
            print();
        }
    }

    QCoro::Task<void> print() {
        // A second print request while one is running is dropped at once.
        if (printing_) {
            co_return;
        }
        printing_ = true;
        followPrinting();
        QPointer<ReceiptContent> self(this);
        // The paper width is read from the printer settings at the moment of printing, not when
        // the sheet opened.
        const int paperWidth = container_.read(printerProvider)->state().paperWidth;
        const QString text = buildReceiptText(sale_, context_.subtitle, context_.header.cashierName,
                                              context_.header.title, context_.terminalName, paperWidth,
                                              container_.environment().clock.get());
        // Reading the printer provider may throw. The catch leaves `printer` null and `printed`
        // false, so the cashier gets the failure snack.
        std::shared_ptr<ReceiptPrintTarget> printer;
        try {
            printer = container_.read(receiptPrinterProvider);
        } catch (const std::exception&) {
            // No printer in this environment: told like a failed print.
        }
        bool printed = false;
        if (printer) {
            printed = co_await printer->printTextDirect(text);
        }
        // Returns before touching any member or showing a snack once the widget is gone or the
        // sheet has closed.
        if (!self || !result_.isOpen()) {
            co_return;  // closed meanwhile: the print ends without a word
        }
        // Resets the button first, so the snack appears over a button that can be pressed again.
        printing_ = false;
        followPrinting();
        if (printed) {
            showAppSnack(this, QStringLiteral("Chek chop etishga yuborildi"), std::nullopt, Glyph::printer);
        } else {
            showAppSnack(this, QStringLiteral("Chop etib boʻlmadi \u2014 printer ulanganini tekshiring"),
                         AppColors::current().danger, Glyph::error);
        }
    }

    ProviderContainer& container_;
    const Sale sale_;
    const ReceiptContext context_;
    ModalResult<ModalClosed> result_;
    QPushButton* print_ = nullptr;
    QLabel* printIcon_ = nullptr;
    QLabel* printText_ = nullptr;
    ProgressSpinner* spinner_ = nullptr;
    bool printing_ = false;
};

}  // namespace

QCoro::Task<void> showReceiptPreview(QWidget* host, ProviderContainer& container, Sale sale, bool fresh) {
    // The session is read once, so a sign-in or sign-out while the sheet is open does not change
    // this receipt.
    const std::optional<PosSession> session = container.read(authProvider)->state().session;
    ReceiptContext context = contextOf(session, sale, *container.environment().clock);
    const std::shared_ptr<DialogService> dialogs = container.read(dialogServiceProvider);
    const ModalOptions options = ModalOptions::named(QStringLiteral("receiptSheet")).withMaxWidth(520);
    // Captures locals by reference. They live in this coroutine's frame until the sheet completes,
    // and ReceiptContent copies the sale and context it needs.
    auto build = [&container, &sale, &context, fresh](ModalResult<ModalClosed> result) -> QWidget* {
        return new ReceiptContent(container, sale, context, fresh, std::move(result));
    };
    // Completes only when the sheet closes; the result value is not used.
    co_await dialogs->sheet<ModalClosed>(host, options, build);
}

}  // namespace savdix
