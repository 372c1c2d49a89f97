#pragma once

#include <QString>

class QWidget;

namespace savdix {

// An operation of a sheet failed and nothing was done: "Xatolik: <why>" in red over the window
// of `context`, the sheet left as it was for another try.
void showFailureSnack(QWidget* context, const QString& why);

}  // namespace savdix
