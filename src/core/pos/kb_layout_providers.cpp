/*
 * Creates the keyboard layout controller on first read, over the storage provider's store.
 */
#include "core/pos/kb_layout_providers.h"

#include "core/providers/app_providers.h"

namespace savdix {

const StateProvider<KbLayoutController> kbLayoutProvider{
    "kbLayoutProvider",
    [](Ref& ref) { return std::make_shared<KbLayoutController>(ref.read(storageProvider)); }};

}  // namespace savdix
