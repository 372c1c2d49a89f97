#pragma once

#include "core/providers/app_environment.h"

namespace savdix {

// The environment of the real program: the user's application data folder, the system's
// temporary folder, the system clock and the OS keyring (or the private file fallback).
AppEnvironment defaultEnvironment();

}  // namespace savdix
