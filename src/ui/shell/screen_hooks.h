#pragma once

#include <QCoroTask>

#include <functional>

class QWidget;

namespace savdix {

class ProviderContainer;
struct ShiftReport;

// The screens and steps that the frames open but that live in other screen families. Each is
// one function, so that the frames know none of those families directly.
QWidget* createSettingsScreen(ProviderContainer& container);
QWidget* createOpenShiftScreen(ProviderContainer& container);
QWidget* createPosScreen(ProviderContainer& container);
QWidget* createHistoryScreen(ProviderContainer& container);
QWidget* createCustomersScreen(ProviderContainer& container);
// The close-shift sheet, over the window of `context`; returns when it is closed.
QCoro::Task<void> showCloseShift(ProviderContainer& container, QWidget* context);
// The body of the X report sheet: the report and a close action.
QWidget* createShiftReportView(ProviderContainer& container, const ShiftReport& report,
                               std::function<void()> close);
// The start-up update check of a new home frame (never shows an error).
void checkForUpdatesOnStartup(ProviderContainer& container, QWidget* frame);

}  // namespace savdix
