#pragma once

#include <string>

namespace savdix::backoffice {

// Random UUID version 4 in its usual text form.
std::string newUuid();

}  // namespace savdix::backoffice
