#pragma once

#include "core/pos/kb_layout_controller.h"
#include "core/providers/provider_container.h"

namespace savdix {

// The on-screen keyboard's layout, made on first use; never rebuilt (it is not per user).
extern const StateProvider<KbLayoutController> kbLayoutProvider;

}  // namespace savdix
