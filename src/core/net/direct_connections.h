#pragma once

namespace savdix {

// Makes every connection the process opens go straight to its host: no system proxy, no proxy
// from the environment. Certificates are still verified by Qt's normal rules.
void installDirectConnections();

}  // namespace savdix
