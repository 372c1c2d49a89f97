/*
 * Shows a numeric keypad for one cart line and turns the typed QtyEntry into the dialog's double
 * result. On-screen keys and physical key presses both go through tapDigit, tapDot, backspace and
 * submit, which change entry_ and redraw only when the entry actually changed. Until something is
 * typed the display shows the line's current quantity in the muted colour. showQtyDialog opens the
 * keypad through the dialog service and applies its result to the cart: a positive quantity is
 * set, zero removes the line, and a dismissal leaves the line untouched.
 */
#include "ui/pos/cart/qty_pad_dialog.h"

#include "core/i18n/app_strings.h"
#include "core/pos/pos_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/app_snack.h"
#include "ui/kit/dialog_providers.h"
#include "ui/kit/dialog_service.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"
#include "ui/kit/style_roles.h"
#include "ui/pos/cart/cart_texts.h"
#include "ui/pos/qty_format.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace savdix {

// Whether the point key works is decided once here from the line's product.
QtyPadDialog::QtyPadDialog(CartLine line, ModalResult<double> result)
    : line_(std::move(line)),
      result_(std::move(result)),
      entry_(QtyEntry::allowsDecimals(line_.product)) {
    setObjectName(QStringLiteral("qtyPadContent"));
    // The keypad itself takes the keys: none of its buttons holds the focus, so Enter always
    // submits what is typed rather than pressing the key clicked last.
    setFocusPolicy(Qt::StrongFocus);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* top = new QHBoxLayout();
    top->addStretch(1);
    close_ = new QToolButton(this);
    close_->setObjectName(QStringLiteral("qtyPadClose"));
    close_->setFocusPolicy(Qt::NoFocus);
    close_->setAutoRaise(true);
    close_->setIconSize(QSize(22, 22));
    close_->setCursor(Qt::PointingHandCursor);
    close_->setToolTip(QStringLiteral("Yopish"));
    top->addWidget(close_);
    column->addLayout(top);

    title_ = new QLabel(this);
    title_->setObjectName(QStringLiteral("qtyPadTitle"));
    title_->setStyleSheet(QStringLiteral("font-size: 20px; font-weight: bold;"));
    column->addWidget(title_);
    hint_ = new QLabel(this);
    setRole(hint_, role::muted);
    hint_->setWordWrap(true);
    column->addWidget(hint_);
    name_ = new QLabel(this);
    name_->setObjectName(QStringLiteral("qtyPadName"));
    setRole(name_, role::muted);
    // A minimum width of 1 lets the layout squeeze a long product name instead of widening the
    // dialog.
    name_->setMinimumWidth(1);
    column->addWidget(name_);

    auto* displayBox = new QFrame(this);
    displayBox->setObjectName(QStringLiteral("qtyPadDisplayBox"));
    auto* displayRow = new QHBoxLayout(displayBox);
    displayRow->setContentsMargins(16, 6, 6, 6);
    display_ = new QLabel(displayBox);
    display_->setObjectName(QStringLiteral("qtyPadDisplay"));
    display_->setMinimumHeight(52);
    displayRow->addWidget(display_, 1);
    backspace_ = new QToolButton(displayBox);
    backspace_->setObjectName(QStringLiteral("qtyPadBackspace"));
    backspace_->setFocusPolicy(Qt::NoFocus);
    backspace_->setAutoRaise(true);
    backspace_->setIconSize(QSize(26, 26));
    backspace_->setFixedSize(52, 52);
    backspace_->setCursor(Qt::PointingHandCursor);
    displayRow->addWidget(backspace_);
    column->addSpacing(4);
    column->addWidget(displayBox);
    column->addSpacing(4);

    auto* grid = new QGridLayout();
    grid->setSpacing(8);
    // Row and column come from the digit: 7 gives (6/3, 6%3) = row 2, column 0, so 1 to 3 form the
    // top row like a phone pad.
    for (int digit = 1; digit <= 9; ++digit) {
        grid->addWidget(makeKey(QString::number(digit)), (digit - 1) / 3, (digit - 1) % 3);
    }
    // The bottom row holds 0, the point and Enter.
    grid->addWidget(makeKey(QStringLiteral("0")), 3, 0);
    dot_ = makeKey(QStringLiteral("."));
    grid->addWidget(dot_, 3, 1);
    enter_ = new QPushButton(this);
    enter_->setObjectName(QStringLiteral("qtyPadEnter"));
    setRole(enter_, role::filled);
    enter_->setFocusPolicy(Qt::NoFocus);
    enter_->setFixedHeight(keyHeight);
    enter_->setIconSize(QSize(22, 22));
    enter_->setText(QStringLiteral("Enter"));
    enter_->setCursor(Qt::PointingHandCursor);
    grid->addWidget(enter_, 3, 2);
    column->addLayout(grid);

    connect(close_, &QToolButton::clicked, this, [this] { result_.dismiss(); });
    connect(backspace_, &QToolButton::clicked, this, [this] { backspace(); });
    connect(enter_, &QPushButton::clicked, this, [this] { submit(); });
    // Enter on the keyboard reaches the modal first, which presses this button.
    result_.setDefaultButton(enter_);

    restyle();
    retranslate();
    render();
}

// Every key is kept in keys_ so restyle() can reach them all; the point key maps to tapDot and the
// others to their digit parsed from the label.
QPushButton* QtyPadDialog::makeKey(const QString& text) {
    auto* key = new QPushButton(text, this);
    key->setObjectName(QStringLiteral("qtyKey"));
    key->setProperty("keyText", text);
    key->setFocusPolicy(Qt::NoFocus);
    key->setFixedHeight(keyHeight);
    key->setCursor(Qt::PointingHandCursor);
    if (text == QStringLiteral(".")) {
        connect(key, &QPushButton::clicked, this, [this] { tapDot(); });
    } else {
        const int digit = text.toInt();
        connect(key, &QPushButton::clicked, this, [this, digit] { tapDigit(digit); });
    }
    keys_.append(key);
    return key;
}

void QtyPadDialog::retranslate() {
    title_->setText(L::t(QStringLiteral("enter_quantity")));
    hint_->setText(L::t(QStringLiteral("enter_quantity_hint")));
    name_->setText(line_.product.name);
}

void QtyPadDialog::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

void QtyPadDialog::restyle() {
    const AppColors& c = AppColors::current();
    if (c == colors_) {
        return;  // a style sheet set here, not the palette, changed
    }
    colors_ = c;
    close_->setIcon(glyphIcon(Glyph::close, qColor(c.muted)));
    backspace_->setIcon(glyphIcon(Glyph::backspace, qColor(c.ink)));
    enter_->setIcon(glyphIcon(Glyph::keyReturn, Qt::white));
    // The display box has no member pointer, so it is found by its object name.
    findChild<QFrame*>(QStringLiteral("qtyPadDisplayBox"))
        ->setStyleSheet(QStringLiteral("QFrame#qtyPadDisplayBox { background: %1; border: 1px solid %2;"
                                       " border-radius: 14px; }")
                            .arg(cssColor(c.bg), cssColor(c.line)));
    // The same sheet is applied to every key, with a separate look for the disabled point key.
    const QString keyCss =
        QStringLiteral("QPushButton#qtyKey { background: %1; color: %2; border: 1px solid %3;"
                       " border-radius: 14px; font-size: 22px; font-weight: 600; }"
                       "QPushButton#qtyKey:pressed { background: %4; }"
                       "QPushButton#qtyKey:disabled { color: %5; background: %6; }")
            .arg(cssColor(c.surface), cssColor(c.ink), cssColor(c.line), cssColor(c.brandSoft),
                 cssColor(c.line), cssColor(c.bg));
    for (QPushButton* key : keys_) {
        key->setStyleSheet(keyCss);
    }
    render();
}

void QtyPadDialog::render() {
    const AppColors& c = AppColors::current();
    const bool empty = entry_.isEmpty();
    // An empty entry shows the current quantity in muted ink, hinting that Enter keeps it.
    display_->setText(empty ? qtyFmt(line_.quantity) : entry_.text());
    display_->setStyleSheet(QStringLiteral("font-size: 30px; font-weight: bold; color: %1;")
                                .arg(cssColor(empty ? c.muted : c.ink)));
    // Drawn grey and deaf for goods sold whole.
    dot_->setEnabled(entry_.decimalsAllowed());
}

// tapDigit, tapDot and backspace redraw only when QtyEntry reports a change, so refused taps leave
// the display untouched.
void QtyPadDialog::tapDigit(int digit) {
    if (entry_.tapDigit(digit)) {
        render();
    }
}

void QtyPadDialog::tapDot() {
    if (entry_.tapDot()) {
        render();
    }
}

void QtyPadDialog::backspace() {
    if (entry_.backspace()) {
        render();
    }
}

// An empty entry dismisses instead of returning a value, so the line keeps its quantity; a typed
// "0" returns 0.
void QtyPadDialog::submit() {
    const std::optional<double> value = entry_.value();
    if (value) {
        result_.done(*value);
    } else {
        result_.dismiss();
    }
}

// Digits are read from the key's text, so both the top row and the numeric pad work, and a comma
// counts as the point, as on keyboards whose decimal key types one.
void QtyPadDialog::keyPressEvent(QKeyEvent* event) {
    const QString text = event->text();
    if (event->key() == Qt::Key_Backspace) {
        backspace();
    } else if (text.size() == 1 && text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')) {
        tapDigit(text.at(0).unicode() - u'0');
    } else if (text == QStringLiteral(".") || text == QStringLiteral(",")) {
        tapDot();
    } else if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        submit();
    } else {
        // Escape and everything else goes on to the dialog (Escape closes it).
        QWidget::keyPressEvent(event);
        return;
    }
    // Keys handled here are accepted so they stop at the keypad.
    event->accept();
}

// The guard lets the stock snack be skipped if the host was destroyed while the keypad was open;
// the cart update itself does not depend on it.
QCoro::Task<void> showQtyDialog(QWidget* host, ProviderContainer& container, CartLine line) {
    QPointer<QWidget> guard(host);
    const auto dialogs = container.read(dialogServiceProvider);
    const auto cart = container.read(cartProvider);
    const ModalOptions options =
        ModalOptions::named(QStringLiteral("qtyPad")).withMaxWidth(QtyPadDialog::maxWidth);
    // line is captured by reference for the build call only; QtyPadDialog takes its own copy.
    auto build = [&line](ModalResult<double> result) { return new QtyPadDialog(line, result); };
    const std::optional<double> quantity = co_await dialogs->dialog<double>(host, options, build);
    if (!quantity) {
        co_return;
    }
    if (*quantity > 0) {
        // A false result from setQuantity shows the product's available stock; the snack needs the
        // host still alive.
        if (!cart->setQuantity(line.product.id, *quantity) && guard) {
            showAppSnack(guard, notEnoughStockText(line.product));
        }
    } else {
        // A quantity of 0 (typed "0" or "0.") removes the line.
        cart->removeLine(line.product.id);
    }
}

}  // namespace savdix
