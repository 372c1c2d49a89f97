#pragma once

#include <optional>

namespace savdix {

// The receipt printer settings: paper width in millimetres (58 or 80) and the auto-print
// preference.
struct PrinterConfig {
    int paperWidth = 80;
    bool autoPrint = false;

    PrinterConfig copyWith(std::optional<int> nextWidth = std::nullopt,
                           std::optional<bool> nextAuto = std::nullopt) const {
        return PrinterConfig{nextWidth.value_or(paperWidth), nextAuto.value_or(autoPrint)};
    }

    bool operator==(const PrinterConfig&) const = default;
};

}  // namespace savdix
