#pragma once

#include <string>

namespace savdix::backoffice {

// cpp-httplib does not hand its accepted socket to handlers, and a handler cannot stop the
// library from writing an answer. To drop a connection without one, the socket is found
// among the process's descriptors by its two addresses and shut down in both directions;
// the library's own write then fails and it closes the socket as usual.
// Returns false where the socket could not be found (or the platform has no /proc).
bool dropConnection(const std::string& localAddr, int localPort, const std::string& remoteAddr,
                    int remotePort);

// The accepted socket with these addresses, or -1. Exposed so a test can inspect it.
int findAcceptedSocket(const std::string& localAddr, int localPort, const std::string& remoteAddr,
                       int remotePort);

// Whether the socket fd has exactly these two addresses.
bool socketHasEndpoints(int fd, const std::string& localAddr, int localPort,
                        const std::string& remoteAddr, int remotePort);

}  // namespace savdix::backoffice
