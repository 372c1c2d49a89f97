/*
 * Shows a centred card inside a scroll area with an icon, a title, a hint, the opening-cash field
 * and the open button. It listens to shiftProvider so the button's loading state and text follow
 * the provider's busy flag. The button or Enter starts openShift, which reads the session's branch
 * and terminal and the typed amount, then awaits the shift provider's open call and reports the
 * outcome in a snack. Palette changes repaint the icons in the current colours, and each show puts
 * focus on the cash field with its text selected.
 */
#include "ui/shift/open_shift_screen.h"

#include "core/auth/auth_providers.h"
#include "core/format/money_input.h"
#include "core/i18n/app_strings.h"
#include "core/shift/shift_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/brand_button.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/kit/thousands_separator_input_formatter.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

namespace savdix {

namespace {

// Snack colour for a failed open call; the success snack uses the default style.
constexpr Argb failureRed = 0xFFDC2626;
constexpr int cardMaxWidth = 420;

// Takes the font by value and returns the changed copy, so each label gets a size derived from the
// widget's font without changing that font.
QFont sized(QFont font, int pixelSize, bool bold) {
    font.setPixelSize(pixelSize);
    font.setBold(bold);
    return font;
}

}  // namespace

OpenShiftScreen::OpenShiftScreen(ProviderContainer& container, QWidget* parent)
    : QWidget(parent), container_(container) {
    setObjectName(QStringLiteral("OpenShiftScreen"));
    // The scroll area keeps the card reachable when the window is shorter than the card; the page
    // and viewport skip filling so the screen's own background shows through.
    auto* scroll = new QScrollArea(this);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    auto* page = new QWidget(scroll);
    page->setAutoFillBackground(false);
    scroll->setWidget(page);
    scroll->viewport()->setAutoFillBackground(false);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(scroll);

    auto* card = new QFrame(page);
    card->setObjectName(QStringLiteral("openShiftCard"));
    setRole(card, role::card);
    card->setMaximumWidth(cardMaxWidth);
    card->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Maximum);

    // A 3x3 grid with the card in the middle cell: rows 0 and 2 and columns 0 and 2 take all spare
    // space equally, so the card stays centred, and cardMaxWidth stops it growing wider than 420
    // px.
    auto* centre = new QGridLayout(page);
    centre->setContentsMargins(16, 24, 16, 24);
    centre->addWidget(card, 1, 1);
    centre->setRowStretch(0, 1);
    centre->setRowStretch(2, 1);
    centre->setColumnStretch(0, 1);
    centre->setColumnStretch(2, 1);

    auto* column = new QVBoxLayout(card);
    column->setContentsMargins(28, 28, 28, 28);
    column->setSpacing(10);

    icon_ = new QLabel(card);
    icon_->setObjectName(QStringLiteral("openShiftIcon"));
    icon_->setAlignment(Qt::AlignCenter);
    column->addWidget(icon_);

    title_ = new QLabel(card);
    title_->setFont(sized(font(), 22, true));
    title_->setAlignment(Qt::AlignCenter);
    title_->setWordWrap(true);
    column->addWidget(title_);

    hint_ = new QLabel(card);
    setRole(hint_, role::muted);
    hint_->setFont(sized(font(), 14, false));
    hint_->setAlignment(Qt::AlignCenter);
    hint_->setWordWrap(true);
    column->addWidget(hint_);
    column->addSpacing(10);

    amountLabel_ = new QLabel(card);
    setRole(amountLabel_, role::muted);
    amountLabel_->setFont(sized(font(), 13, false));
    column->addWidget(amountLabel_);

    amount_ = new QLineEdit(card);
    amount_->setObjectName(QStringLiteral("openingCashField"));
    amount_->setFont(sized(font(), 22, true));
    ThousandsSeparatorInputFormatter::attach(amount_);
    // Starts at "0"; showEvent selects this text so the first digit typed replaces it.
    amount_->setText(QStringLiteral("0"));
    // An action with an empty icon for now; paintIcons fills it in, which is why paintIcons checks
    // that this pointer exists.
    amountIcon_ = amount_->addAction(QIcon(), QLineEdit::LeadingPosition);
    amountLabel_->setBuddy(amount_);
    column->addWidget(amount_);
    column->addSpacing(8);

    openButton_ = new BrandButton(QString(), card);
    openButton_->setObjectName(QStringLiteral("openShiftButton"));
    openButton_->setIcon(glyphIcon(Glyph::lockOpen, Qt::white));
    // The task openShift returns is not awaited here; openShift guards its own lifetime across its
    // await with a QPointer.
    openButton_->setAction([this] { openShift(); });
    column->addWidget(openButton_);

    // Enter goes through the same gate as the button: nothing starts unless the button reports
    // itself active.
    connect(amount_, &QLineEdit::returnPressed, this, [this] {
        if (openButton_->isActive()) {
            openShift();
        }
    });
    setTabOrder(amount_, openButton_);

    // Runs followShiftState on each shiftProvider change, so the button's loading state and label
    // track the busy flag.
    container_.listen(shiftProvider, this, [this] { followShiftState(); });
    paintIcons();
    // retranslate ends in followShiftState, so this call also sets the button's first text and
    // loading state.
    retranslate();
}

void OpenShiftScreen::paintIcons() {
    if (!icon_ || !amountIcon_) {
        return;  // a palette change during construction
    }
    const AppColors& colors = AppColors::current();
    // The 56 px glyph is painted at the device pixel ratio so it stays sharp on high-density
    // screens.
    icon_->setPixmap(paintGlyph(Glyph::terminal, qColor(colors.brand), 56, devicePixelRatioF()));
    amountIcon_->setIcon(glyphIcon(Glyph::banknotes, qColor(colors.muted)));
}

void OpenShiftScreen::changeEvent(QEvent* event) {
    // Both the widget's own and the application's palette changes repaint, since the icon colours
    // come from AppColors::current() at paint time.
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        paintIcons();
    }
    QWidget::changeEvent(event);
}

void OpenShiftScreen::retranslate() {
    title_->setText(L::t(QStringLiteral("open_shift")));
    hint_->setText(L::t(QStringLiteral("open_shift_hint")));
    amountLabel_->setText(L::t(QStringLiteral("opening_cash")));
    // The button label depends on the busy flag, so its text is set in followShiftState rather
    // than here.
    followShiftState();
}

void OpenShiftScreen::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The cashier types the amount straight away; the "0" goes with the first digit.
    QTimer::singleShot(0, amount_, [field = QPointer<QLineEdit>(amount_)] {
        if (field && field->isVisible()) {
            field->setFocus(Qt::OtherFocusReason);
            field->selectAll();
        }
    });
}

void OpenShiftScreen::followShiftState() {
    const bool busy = container_.read(shiftProvider)->state().busy;
    openButton_->setLoading(busy);
    // Chooses the progress label while busy, otherwise the same "open_shift" text as the title.
    openButton_->setText(L::t(busy ? QStringLiteral("opening_progress") : QStringLiteral("open_shift")));
}

QCoro::Task<void> OpenShiftScreen::openShift() {
    const auto& auth = container_.read(authProvider)->state();
    // Without a session there is no branch or terminal to open for, so it returns with no message.
    if (!auth.session) {
        co_return;
    }
    // Both ids are copied out before the coroutine suspends, so later changes to the auth state do
    // not affect this request.
    const QString branchId = auth.session->branchId;
    const QString terminalId = auth.session->terminalId;
    // The field holds thousands-separated text; moneyFieldValue turns it into a number, converted
    // to the double that open() takes.
    const double amount = static_cast<double>(moneyFieldValue(amount_->text()));
    const auto shift = container_.read(shiftProvider);
    // Taken before the await: if the screen is destroyed while the request runs, the check below
    // returns before `this` is touched.
    QPointer<OpenShiftScreen> self(this);
    const Outcome<Shift> opened = co_await shift->open(branchId, terminalId, amount);
    if (!self) {
        co_return;
    }
    if (opened) {
        showAppSnack(this, L::t(QStringLiteral("shift_opened")));
    } else if (!opened.failure().isIgnored()) {
        showAppSnack(this, opened.failure().text, failureRed, Glyph::error);
    }
}

}  // namespace savdix
