#pragma once

#include "core/i18n/locale_controller.h"
#include "core/providers/provider_container.h"

namespace savdix {

// The interface language of the signed-in user; the application root watches it.
extern const StateProvider<LocaleController> localeProvider;

}  // namespace savdix
