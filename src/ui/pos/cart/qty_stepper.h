#pragma once

#include "core/theme/app_colors.h"

#include <QFrame>

class QLabel;
class QToolButton;

namespace savdix {

// Minus, the quantity, plus, on a soft brand box. The buttons only report the press; the cart
// decides what a quantity may be.
//
// Names for tests: `stepperMinus`, `stepperPlus`, `stepperQty`.
class QtyStepper : public QFrame {
    Q_OBJECT
public:
    static constexpr int buttonWidth = 34;
    static constexpr int buttonHeight = 36;
    static constexpr int quantityMinWidth = 42;

    explicit QtyStepper(double quantity, QWidget* parent = nullptr);

Q_SIGNALS:
    void minusClicked();
    void plusClicked();

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    AppColors colors_;  // the palette the style sheets were made from
    QToolButton* minus_ = nullptr;
    QToolButton* plus_ = nullptr;
    QLabel* quantity_ = nullptr;
};

}  // namespace savdix
