/*
 * Registers the theme controller as a state provider built on the storage provider's store.
 */
#include "core/theme/theme_providers.h"

#include "core/providers/app_providers.h"

namespace savdix {

const StateProvider<ThemeController> themeProvider{"themeProvider", [](Ref& ref) {
    return std::make_shared<ThemeController>(ref.read(storageProvider));
}};

}  // namespace savdix
