#pragma once

#include "core/providers/provider_container.h"
#include "ui/kit/dialog_service.h"

namespace savdix {

// The one dialog service of the program; tests read it to queue answers.
extern const ValueProvider<DialogService> dialogServiceProvider;

}  // namespace savdix
