/*
 * Supplies a DialogService made with make_shared; the Ref argument is unused.
 */
#include "ui/kit/dialog_providers.h"

namespace savdix {

const ValueProvider<DialogService> dialogServiceProvider{
    "dialogServiceProvider", [](Ref&) { return std::make_shared<DialogService>(); }};

}  // namespace savdix
