/*
 * Registers the locale state provider, whose LocaleController is built on the store read from
 * storageProvider.
 */
#include "core/i18n/i18n_providers.h"

#include "core/providers/app_providers.h"

namespace savdix {

const StateProvider<LocaleController> localeProvider{"localeProvider", [](Ref& ref) {
    return std::make_shared<LocaleController>(ref.read(storageProvider));
}};

}  // namespace savdix
