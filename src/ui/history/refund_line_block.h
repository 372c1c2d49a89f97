#pragma once

#include "core/models/sale.h"
#include "ui/kit/painted_icons.h"

#include <QWidget>

#include <functional>

class QLabel;
class QToolButton;

namespace savdix {

class RefundPlan;

// One line of the sale detail: the product, quantity × price, what earlier refunds took back,
// the line total (struck through once all of it came back) and, while a refund can be
// prepared, the stepper of what stays with the customer and the amount that goes back.
// Children are named with the line's position: lineRemaining0, lineMinus0, linePlus0...
class RefundLineBlock : public QWidget {
    Q_OBJECT
public:
    static constexpr int stepSize = 34;

    RefundLineBlock(SaleItem line, int position, QWidget* parent = nullptr);

    const SaleItem& line() const { return line_; }
    // Draws the line as the plan has it; `editable` when a refund can be prepared and nothing
    // is being recorded.
    void render(const RefundPlan& plan, bool refundAllowed, bool editable);

Q_SIGNALS:
    // -1: one more unit comes back, +1: one more stays.
    void stepped(const QString& lineId, int direction);

private:
    void styleStep(QToolButton* button, bool enabled, Glyph glyph);

    SaleItem line_;
    QLabel* name_ = nullptr;
    QLabel* quantity_ = nullptr;
    QLabel* returned_ = nullptr;
    QLabel* total_ = nullptr;
    QLabel* fully_ = nullptr;
    QWidget* stepper_ = nullptr;
    QLabel* remainingLabel_ = nullptr;
    QToolButton* minus_ = nullptr;
    QLabel* remaining_ = nullptr;
    QToolButton* plus_ = nullptr;
    QLabel* refund_ = nullptr;
};

}  // namespace savdix
