#pragma once

#include <QString>

#include <optional>

namespace savdix {

struct Product;

// What the quantity keypad has typed so far, and the rules of typing it: at most seven
// characters, a point only for goods sold in parts and never as the seventh character, a
// leading 0 replaced by the next digit, a bare point starting as "0.".
class QtyEntry {
public:
    static constexpr int maxLength = 7;

    explicit QtyEntry(bool decimalsAllowed) : decimalsAllowed_(decimalsAllowed) {}

    // Weighed goods and the units measured in parts (kg, g, l, m, m2, exactly so written).
    static bool allowsDecimals(const Product& product);

    const QString& text() const { return text_; }
    bool isEmpty() const { return text_.isEmpty(); }
    bool decimalsAllowed() const { return decimalsAllowed_; }

    // Each returns whether the entry changed.
    bool tapDigit(int digit);
    bool tapDot();
    bool backspace();

    // The quantity typed (a trailing point dropped), or nothing for an empty entry: the line
    // keeps its quantity then.
    std::optional<double> value() const;

private:
    bool decimalsAllowed_;
    QString text_;
};

}  // namespace savdix
