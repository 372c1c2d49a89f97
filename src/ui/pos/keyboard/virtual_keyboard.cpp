/*
 * Builds a touch keyboard whose letters come from the layout held by a shared KbLayoutController.
 * The constructor reads the controller's state and builds the top bar once. showLayout rebuilds
 * only the key rows, and it runs whenever the provider reports a change. Chip taps only ask the
 * controller to select a layout; the rows are redrawn through that listener, not by the chip
 * itself. placeKeys positions every button from kbKeySize at the current width, and heightForWidth
 * uses the same sizes, so the parent can reserve exactly the height the keys need.
 */
#include "ui/pos/keyboard/virtual_keyboard.h"

#include "core/pos/kb_layout_controller.h"
#include "core/pos/kb_layout_providers.h"
#include "core/theme/app_colors.h"
#include "ui/kit/painted_icons.h"
#include "ui/kit/qt_colors.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QTimer>

#include <cmath>
#include <exception>

namespace savdix {

namespace {

// These are the vertical gaps: rowGap between key rows, and topGap between the top bar and the
// digit row.
constexpr int rowGap = 5;
constexpr int topGap = 8;
constexpr int letterRowsShown = 3;  // every layout has three letter rows

// A chip's choice is in effect at once; a store that refuses it only forgets it at the end of
// the run, which the cashier need not hear of.
QCoro::Task<void> selectLayout(std::shared_ptr<KbLayoutController> layouts, KbLayoutDef layout) {
    // Any std::exception from select is swallowed here, so a failed save never surfaces from the
    // chip's click.
    try {
        co_await layouts->select(std::move(layout));
    } catch (const std::exception&) {
    }
}

// Every button refuses focus and is not an auto-default button, so the focused field keeps
// receiving typing while keys are tapped.
QPushButton* makeButton(QWidget* parent, const QString& name) {
    auto* button = new QPushButton(parent);
    button->setObjectName(name);
    button->setFocusPolicy(Qt::NoFocus);
    button->setAutoDefault(false);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

}  // namespace

// layout_ is initialised from layouts_. This works only because layouts_ is declared before it in
// the class.
VirtualKeyboard::VirtualKeyboard(ProviderContainer& container, QWidget* parent)
    : QFrame(parent), layouts_(container.read(kbLayoutProvider)), layout_(layouts_->state()) {
    setObjectName(QStringLiteral("virtualKeyboard"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_StyledBackground, false);
    buildTopBar();

    space_ = makeButton(this, QStringLiteral("kbSpace"));
    space_->setProperty("kb", QStringLiteral("space"));
    space_->setText(QStringLiteral("bo\u02BBsh joy"));
    connect(space_, &QPushButton::clicked, this, [this] { Q_EMIT keyTyped(QStringLiteral(" ")); });

    backspace_ = makeButton(this, QStringLiteral("kbBackspace"));
    backspace_->setProperty("kb", QStringLiteral("key"));
    // A press on backspace starts a single-shot 550 ms timer, and a release stops it. If the timer
    // fires first, the field is cleared and longPressed_ is set, so the clicked signal Qt sends
    // after the release does not also delete a character. A short tap emits backspacePressed, and
    // the flag is reset in both handlers.
    longPress_ = new QTimer(this);
    longPress_->setSingleShot(true);
    longPress_->setInterval(longPressMs);
    connect(longPress_, &QTimer::timeout, this, [this] {
        longPressed_ = true;
        Q_EMIT clearRequested();
    });
    connect(backspace_, &QPushButton::pressed, this, [this] {
        longPressed_ = false;
        longPress_->start();
    });
    connect(backspace_, &QPushButton::released, this, [this] { longPress_->stop(); });
    connect(backspace_, &QPushButton::clicked, this, [this] {
        if (!longPressed_) {
            Q_EMIT backspacePressed();
        }
        longPressed_ = false;
    });

    // Draws the starting layout, then redraws it on every provider change.
    showLayout(layout_);
    container.listen(kbLayoutProvider, this, [this] { showLayout(layouts_->state()); });
    restyle();
}

void VirtualKeyboard::buildTopBar() {
    topBar_ = new QWidget(this);
    auto* bar = new QHBoxLayout(topBar_);
    bar->setContentsMargins(0, 0, 0, 0);
    bar->setSpacing(8);
    auto* icon = new QLabel(topBar_);
    icon->setObjectName(QStringLiteral("kbIcon"));
    bar->addWidget(icon);
    // There is one chip per known layout, named after its id so showLayout can find the current
    // one by name. Each click passes its own copy of the layout.
    for (const KbLayoutDef& layout : kbLayouts()) {
        QPushButton* chip = makeButton(topBar_, QStringLiteral("kbChip_") + layout.id);
        chip->setProperty("kb", QStringLiteral("chip"));
        chip->setText(layout.label);
        connect(chip, &QPushButton::clicked, this,
                [this, layout] { selectLayout(layouts_, layout); });
        chips_.push_back(chip);
        bar->addWidget(chip);
    }
    bar->addStretch(1);
    close_ = makeButton(topBar_, QStringLiteral("kbClose"));
    close_->setProperty("kb", QStringLiteral("close"));
    close_->setText(QStringLiteral("Yopish"));
    connect(close_, &QPushButton::clicked, this, &VirtualKeyboard::closeRequested);
    bar->addWidget(close_);
}

// A key may be created after the keyboard is already visible, and a child added to a shown parent
// stays hidden until shown. That is why each key is shown explicitly.
QPushButton* VirtualKeyboard::makeKey(const QString& text) {
    QPushButton* key = makeButton(this, QStringLiteral("kbKey"));
    key->setProperty("kb", QStringLiteral("key"));
    key->setProperty("keyText", text);
    // Two-character keys ("oʻ") are drawn smaller, so they fit the same key.
    key->setProperty("long", text.size() > 1);
    key->setText(text);
    connect(key, &QPushButton::clicked, this, [this, text] { Q_EMIT keyTyped(text); });
    key->show();
    return key;
}

// Replaces every key row. Old keys are hidden at once and deleted later by the event loop. The
// digit row comes first, then one row for each letter row of the layout.
void VirtualKeyboard::showLayout(const KbLayoutDef& layout) {
    layout_ = layout;
    for (auto& row : rows_) {
        for (QPushButton* key : row) {
            key->hide();
            key->deleteLater();
        }
    }
    rows_.clear();
    std::vector<QPushButton*> digits;
    for (const QString& digit : kbDigitRow()) {
        digits.push_back(makeKey(digit));
    }
    rows_.push_back(std::move(digits));
    for (const QStringList& letters : layout_.rows) {
        std::vector<QPushButton*> row;
        for (const QString& letter : letters) {
            row.push_back(makeKey(letter));
        }
        rows_.push_back(std::move(row));
    }
    for (QPushButton* chip : chips_) {
        chip->setProperty("current", chip->objectName() == QStringLiteral("kbChip_") + layout_.id);
        // The stylesheet selects on the "current" property, and Qt only reapplies it after an
        // unpolish and polish.
        chip->style()->unpolish(chip);
        chip->style()->polish(chip);
    }
    placeKeys();
    // Key height depends on the layout, so the parent is told to ask heightForWidth again.
    updateGeometry();
}

KbKeySize VirtualKeyboard::keySize() const {
    return kbKeySize(layout_, width() - 2 * marginSide);
}

int VirtualKeyboard::heightForWidth(int width) const {
    const KbKeySize key = kbKeySize(layout_, width - 2 * marginSide);
    // The digits, the letter rows and the bottom row, 5 apart.
    const int rows = 1 + letterRowsShown + 1;
    // For example, with a key height of 40: 8 + 38 + 8 + round(5 × 40) + 4 × 5 + 10 = 284.
    return marginTop + topBarHeight + topGap + static_cast<int>(std::round(rows * key.height)) +
           (rows - 1) * rowGap + marginBottom;
}

QSize VirtualKeyboard::sizeHint() const {
    // Before the widget has a width, the hint is computed for 800 px.
    const int w = width() > 0 ? width() : 800;
    return {w, heightForWidth(w)};
}

void VirtualKeyboard::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    placeKeys();
}

void VirtualKeyboard::placeKeys() {
    const int inner = width() - 2 * marginSide;
    topBar_->setGeometry(marginSide, marginTop, inner, topBarHeight);
    const KbKeySize key = keySize();
    const int keyHeight = static_cast<int>(std::round(key.height));
    // Rows are laid from top to bottom, starting below the top bar.
    double y = marginTop + topBarHeight + topGap;
    for (const auto& row : rows_) {
        const auto n = static_cast<double>(row.size());
        const double rowWidth = n * key.width + (n - 1) * kbKeyGap;
        double x = marginSide + (inner - rowWidth) / 2;  // centred, also when wider than the panel
        for (QPushButton* button : row) {
            // x stays fractional and both edges are rounded separately. Key widths then differ by
            // at most a pixel, and rounding never accumulates along the row.
            const int left = static_cast<int>(std::round(x));
            const int right = static_cast<int>(std::round(x + key.width));
            button->setGeometry(left, static_cast<int>(y), right - left, keyHeight);
            x += key.width + kbKeyGap;
        }
        y += keyHeight + rowGap;
    }
    // The space bar takes five parts of the row and backspace two, 5 apart.
    const double part = (inner - kbKeyGap) / 7.0;
    // Backspace takes whatever remains up to the right edge. Rounding the space bar therefore
    // never leaves a gap or an overflow at the end of the row.
    const int spaceWidth = static_cast<int>(std::round(5 * part));
    space_->setGeometry(marginSide, static_cast<int>(y), spaceWidth, keyHeight);
    const int backLeft = marginSide + spaceWidth + static_cast<int>(kbKeyGap);
    backspace_->setGeometry(backLeft, static_cast<int>(y), marginSide + inner - backLeft, keyHeight);
}

void VirtualKeyboard::changeEvent(QEvent* event) {
    QFrame::changeEvent(event);
    if (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange) {
        restyle();
    }
}

void VirtualKeyboard::restyle() {
    const AppColors& c = AppColors::current();
    // The close button gets a translucent danger colour: alpha 60 on a dark theme, 28 on a light
    // one.
    QColor softRed = qColor(c.danger);
    softRed.setAlpha(c.dark ? 60 : 28);
    // Buttons are styled by their "kb" property. %5 (brandSoft) and %6 (brand) each serve pressed
    // keys as well as chips.
    setStyleSheet(
        QStringLiteral(
            "QPushButton[kb=\"key\"], QPushButton[kb=\"space\"] {"
            "  background: %1; color: %2; border: 1px solid %3; border-radius: 10px;"
            "  font-size: 18px; font-weight: 600; padding: 0; }"
            "QPushButton[kb=\"key\"][long=\"true\"] { font-size: 15px; }"
            "QPushButton[kb=\"space\"] { font-size: 15px; font-weight: 500; color: %4; }"
            "QPushButton[kb=\"key\"]:pressed, QPushButton[kb=\"space\"]:pressed {"
            "  background: %5; border-color: %6; }"
            "QPushButton[kb=\"chip\"] { background: %5; color: %6; border: none;"
            "  border-radius: 14px; padding: 4px 14px; min-height: 20px; font-weight: 600; }"
            "QPushButton[kb=\"chip\"][current=\"true\"] { background: %6; color: white; }"
            "QPushButton[kb=\"close\"] { background: %7; color: %8; border: none;"
            "  border-radius: 14px; padding: 4px 14px; min-height: 20px; font-weight: 600; }")
            .arg(cssColor(c.bg), cssColor(c.ink), cssColor(c.line), cssColor(c.muted),
                 cssColor(c.brandSoft), cssColor(c.brand), softRed.name(QColor::HexArgb),
                 dangerText(c).name()));
    // Glyph pixmaps and icons carry their colour, so they are repainted here on every palette
    // change.
    topBar_->findChild<QLabel*>(QStringLiteral("kbIcon"))
        ->setPixmap(paintGlyph(Glyph::keyboard, qColor(c.muted), 24, devicePixelRatioF()));
    close_->setIcon(glyphIcon(Glyph::keyboardHide, dangerText(c), 18));
    backspace_->setIcon(glyphIcon(Glyph::backspace, qColor(c.ink), 26));
    backspace_->setIconSize(QSize(26, 26));
    update();
}

void VirtualKeyboard::paintEvent(QPaintEvent*) {
    // Raised over the screen: the surface with rounded top corners and a line along its edge.
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The rectangle runs 20 px below the widget, so its lower rounded corners are cut off and only
    // the top ones show. The 0.5 offsets keep the 1 px line on whole pixels.
    const QRectF panel(0.5, 0.5, width() - 1, height() + 20);
    p.setPen(qColor(c.line));
    p.setBrush(qColor(c.surface));
    p.drawRoundedRect(panel, 16, 16);
}

}  // namespace savdix
