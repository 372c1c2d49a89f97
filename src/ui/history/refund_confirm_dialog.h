#pragma once

#include "ui/kit/modal_result.h"

#include <QWidget>

namespace savdix {

// The question before a refund is recorded: how much goes back and how many kinds of goods,
// with "Cancel" and a red "Refund". Enter answers "Refund". Opened as the dialog
// "confirmRefund"; answers true for "Refund".
class RefundConfirmDialog : public QWidget {
    Q_OBJECT
public:
    RefundConfirmDialog(double refundTotal, int kinds, ModalResult<bool> result, QWidget* parent = nullptr);

    // "15 000 soʻm will be refunded (2 kinds). Stock will be restored." in the chosen language.
    static QString question(double refundTotal, int kinds);

private:
    ModalResult<bool> result_;
};

}  // namespace savdix
