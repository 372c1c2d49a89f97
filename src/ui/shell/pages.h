#pragma once

#include <QCoroTask>

class QWidget;

namespace savdix {

class ProviderContainer;

// Pages that open over the whole window from more than one screen. Each returns when the page
// has been closed (its back button or Escape).
QCoro::Task<void> openSettingsPage(ProviderContainer& container, QWidget* context);

}  // namespace savdix
