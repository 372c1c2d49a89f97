#pragma once

#include "core/models/sale.h"

#include <QFrame>

#include <optional>

class QVBoxLayout;

namespace savdix {

// What the receipt carries besides the sale: the header and the cashier.
struct ReceiptHeader {
    QString title;                       // the branch, or "Doʻkon"
    std::optional<QString> cashierName;  // absent when nobody is signed in
    QString soldAt;                      // "dd.MM.yyyy HH:mm", local time
};

// A sale or refund drawn as paper on screen: near-white, black monospace text in fixed Uzbek
// words, the rows of the printed receipt with the on-screen labels ("Nasiya", the method code
// of a mobile payment). Rows are two texts pushed to the sides; each left text is named
// "receiptLeft<n>" and its right text "receiptRight<n>" in order from the top, so a test can read
// the paper as a list of rows.
class ReceiptPaper : public QFrame {
    Q_OBJECT
public:
    ReceiptPaper(const Sale& sale, const ReceiptHeader& header, QWidget* parent = nullptr);

    // The on-screen label of a payment method.
    static QString payLabel(const QString& method);

private:
    void addRow(const QString& left, const QString& right, int pixelSize = 13, bool bold = false);
    void addRule();
    void addCentred(const QString& text, int pixelSize, bool bold, const QString& name);

    QVBoxLayout* column_ = nullptr;
    int rows_ = 0;
};

}  // namespace savdix
