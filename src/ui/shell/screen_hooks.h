#pragma once

#include <QCoroTask>

class QWidget;

namespace savdix {

class ProviderContainer;

// The screens and steps that the frames open but that live in other screen families. Each is
// one function, so that a family that arrives is wired in here alone; until then a named,
// empty frame stands in for its screen.
QWidget* createSettingsScreen(ProviderContainer& container);
QWidget* createOpenShiftScreen(ProviderContainer& container);
QWidget* createPosScreen(ProviderContainer& container);
QWidget* createHistoryScreen(ProviderContainer& container);
QWidget* createCustomersScreen(ProviderContainer& container);
// The close-shift sheet, over the window of `context`; returns when it is closed.
QCoro::Task<void> showCloseShift(ProviderContainer& container, QWidget* context);
// The X report of the open shift in a sheet; returns when it is closed.
QCoro::Task<void> showXReport(ProviderContainer& container, QWidget* context);
// The start-up update check of a new home frame (never shows an error).
void checkForUpdatesOnStartup(ProviderContainer& container, QWidget* frame);

}  // namespace savdix
