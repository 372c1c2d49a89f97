#pragma once

#include <QCoroTask>

class QWidget;

namespace savdix {

class ProviderContainer;

// The update check with its dialogs and messages shown over `screen` (through the dialog
// service). Each completes when the update dialog has been answered; a download the person
// accepted goes on by itself, with its own progress dialog on the main window.

// The quiet check of a home frame that has just opened: at most one dialog per run, no message.
QCoro::Task<void> runStartupUpdateCheck(QWidget* frame, ProviderContainer& container);
// The check the person asked for on the settings page.
QCoro::Task<void> runManualUpdateCheck(QWidget* screen, ProviderContainer& container);

}  // namespace savdix
