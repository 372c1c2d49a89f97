#pragma once

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

class QWidget;

namespace savdix {

class ProviderContainer;

// What the cashier screen does on a key, so that a cashier with a scanner and a keyboard never
// needs the mouse.
enum class PosAction {
    showKeys,      // F1
    focusSearch,   // F2
    editTopQty,    // F4
    park,          // F7
    showHeld,      // F8
    pay,           // F9
    raiseTop,      // + with an empty search field
    removeTop,     // Delete with an empty search field
};

// One line of the keys sheet: the key as written on its button, what it does (a text key),
// and the screen action when it is one of the cashier screen's own.
struct ShortcutKey {
    QString keyName;
    QString textKey;
    std::optional<PosAction> action;
    int qtKey = 0;
    bool inPaymentSheet = false;
};

// The one list of keys: the screen binds its keys from it and the keys sheet shows it.
const std::vector<ShortcutKey>& shortcutKeys();
// The key of a screen action as its button shows it: "F9".
QString keyNameOf(PosAction action);

// The sheet listing every key (a sheet named "keysSheet"); completes when it is closed.
QCoro::Task<void> showKeysSheet(QWidget* host, ProviderContainer& container);

}  // namespace savdix
