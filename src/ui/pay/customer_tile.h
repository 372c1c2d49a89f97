#pragma once

#include "core/models/customer.h"
#include "core/theme/app_colors.h"

#include <QPushButton>

#include <optional>

class QLabel;

namespace savdix {

// The payment sheet's customer tile: a person, then "Select customer" or the chosen customer's
// name with their current debt in red when they owe something, and a chevron. Pressing it asks
// for a customer (the sheet's business).
class CustomerTile : public QPushButton {
    Q_OBJECT
public:
    explicit CustomerTile(QWidget* parent = nullptr);

    void setCustomer(const std::optional<Customer>& customer);
    // Fetches its texts again in the current language.
    void retranslate();

    QSize sizeHint() const override;

protected:
    void changeEvent(QEvent* event) override;

private:
    void restyle();

    std::optional<Customer> customer_;
    QLabel* person_ = nullptr;
    QLabel* name_ = nullptr;
    QLabel* debt_ = nullptr;
    QLabel* chevron_ = nullptr;
    AppColors colors_;
};

}  // namespace savdix
