#pragma once

#include "ui/kit/retranslatable.h"

#include <QString>
#include <QWidget>

#include <vector>

class QPushButton;

namespace savdix {

// The stock filter of the product area: "all", "out" and "low" as a row of choice chips,
// 44 high, scrolling sideways when narrow. The chips never take the keyboard focus, so the
// scanner keeps typing into the search field.
//
// Inner names: the chips are `stockFilterAll`, `stockFilterOut`, `stockFilterLow`.
class StockFilterChips : public QWidget, public Retranslatable {
    Q_OBJECT
public:
    static constexpr int rowHeight = 44;

    explicit StockFilterChips(QWidget* parent = nullptr);

    // Draws the chip of `value` selected (an unknown value selects none).
    void setFilter(const QString& value);
    QString filter() const { return filter_; }

    void retranslate() override;

Q_SIGNALS:
    // A chip was clicked, also the one already selected.
    void filterChosen(const QString& value);

private:
    QString filter_ = QStringLiteral("all");
    std::vector<QPushButton*> chips_;
};

}  // namespace savdix
