#pragma once

#include <httplib.h>

namespace savdix::backoffice {

// Once a connection has sent an answer, Linux delays acknowledging what arrives next, hoping to
// carry the acknowledgement on the next answer. A client that leaves Nagle's algorithm on (Qt's
// HTTP stack offers no way to turn it off) holds the tail of a large request body back until
// that acknowledgement comes: 40 ms lost on every outbox push. Called after each answer, this
// switches the connection back to acknowledging at once. Does nothing where the platform has no
// such switch or the socket cannot be found.
void acknowledgeNextRequestAtOnce(const httplib::Request& answered);

}  // namespace savdix::backoffice
