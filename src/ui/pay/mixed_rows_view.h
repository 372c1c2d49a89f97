#pragma once

#include "core/pos/payment_plan.h"

#include "core/theme/app_colors.h"

#include <QWidget>

#include <vector>

class QComboBox;
class QFrame;
class QLabel;
class QPushButton;
class QToolButton;
class QVBoxLayout;

namespace savdix {

class MoneyField;

// The rows of a mixed payment: each a method drop-down and a typed amount, the last one the
// remainder with what the others leave; "Add row" while there are fewer than three, a remove
// button on the typed rows of three. The rules are payment_plan.h's; this draws them.
//
// Children by name (i from 0): mixedRow<i>, mixedMethod<i>, mixedAmount<i> (typed rows),
// mixedError<i> (the over-total text under a typed row), mixedRemove<i>, mixedRemainder (the
// remainder's amount) and mixedAddRow.
class MixedRowsView : public QWidget {
    Q_OBJECT
public:
    MixedRowsView(double amountToPay, QWidget* parent = nullptr);

    const std::vector<MixedRow>& rows() const { return rows_; }
    void retranslate();
    void focusFirstAmount();

Q_SIGNALS:
    void rowsChanged();

protected:
    void changeEvent(QEvent* event) override;

private:
    struct RowWidgets {
        QWidget* box = nullptr;
        QComboBox* method = nullptr;
        MoneyField* amount = nullptr;   // typed rows
        QFrame* remainder = nullptr;    // the last row
        QLabel* remainderCaption = nullptr;
        QLabel* remainderValue = nullptr;
        QToolButton* remove = nullptr;
        QLabel* error = nullptr;        // typed rows
    };

    RowWidgets makeRow(bool remainder);
    int indexOf(const QWidget* box) const;
    void addRow();
    void removeRow(int index);
    void setMethod(int index, const QString& method);
    void changed();
    void refresh();
    void restyle();

    const double amountToPay_;
    std::vector<MixedRow> rows_ = initialMixedRows();
    std::vector<RowWidgets> widgets_;
    QVBoxLayout* rowsLayout_ = nullptr;
    QPushButton* add_ = nullptr;
    AppColors colors_;
};

}  // namespace savdix
