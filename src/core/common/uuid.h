#pragma once

#include <QString>

#include <functional>

namespace savdix {

// Makes the random ids of records made on the till. Handed in, so tests can fix the ids.
using UuidGenerator = std::function<QString()>;

// A random (version 4) UUID in its usual lower-case form without braces.
QString newUuid();

}  // namespace savdix
