#pragma once

#include "ui/kit/modal_result.h"

#include <QWidget>

#include <nlohmann/json.hpp>

#include <vector>

namespace savdix {

// The branch's terminals, one row each in the order received; ends with the chosen row's index.
class TerminalList : public QWidget {
    Q_OBJECT
public:
    static constexpr const char* dialogName = "terminalDialog";
    static constexpr int contentWidth = 320;

    TerminalList(const std::vector<nlohmann::ordered_json>& terminals, ModalResult<int> result,
                 QWidget* parent = nullptr);

    // A terminal's name as the cashier reads it: "Kassa" when it has none.
    static QString displayName(const nlohmann::ordered_json& terminal);
};

}  // namespace savdix
