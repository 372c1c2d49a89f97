#pragma once

#include "core/providers/provider_container.h"
#include "core/theme/theme_controller.h"

namespace savdix {

// The colour theme of the signed-in user; the application root watches it.
extern const StateProvider<ThemeController> themeProvider;

}  // namespace savdix
