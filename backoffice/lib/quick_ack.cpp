#include "quick_ack.h"

#include "connection_dropper.h"

#ifdef __linux__
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#endif

namespace savdix::backoffice {

void acknowledgeNextRequestAtOnce(const httplib::Request& answered) {
#ifdef TCP_QUICKACK
    // A worker thread serves one connection at a time, so the socket found for the first
    // request is the one for the rest; it is checked, not trusted, as descriptors are reused.
    thread_local int served = -1;
    if (served < 0 || !socketHasEndpoints(served, answered.local_addr, answered.local_port,
                                          answered.remote_addr, answered.remote_port)) {
        served = findAcceptedSocket(answered.local_addr, answered.local_port,
                                    answered.remote_addr, answered.remote_port);
    }
    if (served >= 0) {
        const int on = 1;
        setsockopt(served, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
    }
#else
    (void)answered;
#endif
}

}  // namespace savdix::backoffice
