#pragma once

#include "core/theme/app_colors.h"

#include "core/models/cart_line.h"
#include "ui/kit/modal_result.h"
#include "ui/kit/retranslatable.h"
#include "ui/pos/cart/qty_entry.h"

#include <QCoroTask>
#include <QWidget>

class QLabel;
class QPushButton;
class QToolButton;

namespace savdix {

class ProviderContainer;

// The quantity keypad of one cart line: ten digits, the point (greyed for goods sold whole),
// backspace and Enter, on screen and on the keyboard. Closes with the number typed, or with
// nothing when the entry is empty, on Escape, on its close button or a click outside.
//
// Names for tests: `qtyKey` buttons with the property `keyText` ("0".."9", "."),
// `qtyPadEnter`, `qtyPadBackspace`, `qtyPadClose`, `qtyPadDisplay`.
class QtyPadDialog : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    static constexpr int keyHeight = 60;
    static constexpr int maxWidth = 420;

    QtyPadDialog(CartLine line, ModalResult<double> result);

    const QtyEntry& entry() const { return entry_; }
    void retranslate() override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    QPushButton* makeKey(const QString& text);
    void tapDigit(int digit);
    void tapDot();
    void backspace();
    void submit();
    void render();
    void restyle();

    AppColors colors_;  // the palette the style sheets were made from
    CartLine line_;
    ModalResult<double> result_;
    QtyEntry entry_;
    QLabel* title_ = nullptr;
    QLabel* hint_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* display_ = nullptr;
    QToolButton* close_ = nullptr;
    QToolButton* backspace_ = nullptr;
    QPushButton* dot_ = nullptr;
    QPushButton* enter_ = nullptr;
    QList<QPushButton*> keys_;
};

// Opens the keypad (a dialog named "qtyPad") for the line and applies what it closes with: a
// number above 0 sets the quantity (a tracked product's stock cuts it, with the stock message),
// 0 takes the line out of the cart, nothing leaves it. Completes when done.
QCoro::Task<void> showQtyDialog(QWidget* host, ProviderContainer& container, CartLine line);

}  // namespace savdix
