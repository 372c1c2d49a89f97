#pragma once

#include "core/theme/app_colors.h"

#include "core/models/cart_line.h"

#include <QFrame>

class QLabel;

namespace savdix {

class QtyStepper;

// One cart line: name, the unit price × quantity and unit, the stepper, and the line total in
// a slot 82 wide. A click outside the stepper asks for the keypad.
//
// Names for tests: `cartLineTile`, `cartLineName`, `cartLinePrice`, `cartLineTotal`.
class CartLineTile : public QFrame {
    Q_OBJECT
public:
    static constexpr int totalWidth = 82;

    explicit CartLineTile(CartLine line, QWidget* parent = nullptr);

    const CartLine& line() const { return line_; }
    QtyStepper* stepper() const { return stepper_; }

Q_SIGNALS:
    void minusClicked();
    void plusClicked();
    void tapped();

protected:
    void mouseReleaseEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void restyle();
    void elideName();

    AppColors colors_;  // the palette the style sheets were made from
    CartLine line_;
    QLabel* name_ = nullptr;
    QLabel* price_ = nullptr;
    QLabel* total_ = nullptr;
    QtyStepper* stepper_ = nullptr;
};

}  // namespace savdix
