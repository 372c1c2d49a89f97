#include "ui/pos/keyboard/keyboard_panel.h"

#include "core/theme/app_colors.h"
#include "ui/kit/qt_colors.h"
#include "ui/pos/keyboard/kb_suggestions.h"
#include "ui/pos/keyboard/virtual_keyboard.h"

#include <QPainter>

namespace savdix {

KeyboardPanel::KeyboardPanel(ProviderContainer& container, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("kbPanel"));
    setFocusPolicy(Qt::NoFocus);
    suggestions_ = new KbSuggestions(this);
    keyboard_ = new VirtualKeyboard(container, this);
    suggestions_->hide();
}

void KeyboardPanel::setSuggestionsShown(bool shown) {
    suggestionsShown_ = shown;
    suggestions_->setVisible(shown);
    place();
}

int KeyboardPanel::heightForWidth(int width) const {
    const int keyboard = keyboard_->heightForWidth(width);
    // The suggestions card with a gap above and below it.
    return suggestionsShown_ ? keyboard + suggestions_->height() + 2 * suggestionsGap : keyboard;
}

void KeyboardPanel::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
}

void KeyboardPanel::place() {
    const int keyboardHeight = keyboard_->heightForWidth(width());
    keyboard_->setGeometry(0, height() - keyboardHeight, width(), keyboardHeight);
    if (suggestionsShown_) {
        const int h = suggestions_->height();
        suggestions_->setGeometry(suggestionsMargin, keyboard_->y() - suggestionsGap - h,
                                  width() - 2 * suggestionsMargin, h);
    }
}

void KeyboardPanel::paintEvent(QPaintEvent*) {
    if (!suggestionsShown_) {
        return;
    }
    // The suggestions are a card of their own above the keyboard, on a band of the screen's
    // ground, so that the rows never mix with the products behind them.
    const AppColors& c = AppColors::current();
    QPainter p(this);
    p.fillRect(QRect(0, 0, width(), keyboard_->y() + 16), qColor(c.bg));
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(qColor(c.line));
    p.setBrush(qColor(c.surface));
    p.drawRoundedRect(QRectF(suggestions_->geometry()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
}

}  // namespace savdix
