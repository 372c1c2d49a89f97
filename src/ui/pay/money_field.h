#pragma once

#include <QLineEdit>

class QLabel;

namespace savdix {

// A money field of the payment sheet: the money input filter (whole so'm grouped in threes),
// and the unit word ("soʻm") drawn inside its right edge, where the digits never run under it.
class MoneyField : public QLineEdit {
    Q_OBJECT
public:
    explicit MoneyField(QWidget* parent = nullptr);

    void setSuffix(const QString& text);
    // The amount typed: 0 for an empty field.
    double amount() const;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void placeSuffix();

    QLabel* suffix_ = nullptr;
};

}  // namespace savdix
