#include "core/auth/auth_providers.h"

namespace savdix {

const StateProvider<AuthController> authProvider{
    "authProvider", [](Ref&) { return std::make_shared<AuthController>(); }};

}  // namespace savdix
