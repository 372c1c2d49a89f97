/*
 * Opens a loopback TCP listener on an ephemeral port and never accepts from it. It then connects
 * non-blocking filler sockets until one does not complete, which means the kernel's accept queue
 * is full and later connects hang. The listener and every filler stay open until destruction.
 */
#include "testkit/stalled_listener.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>

namespace savdix::testkit {

namespace {

sockaddr_in loopback(int port) {
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    return addr;
}

}  // namespace

StalledListener::StalledListener() {
    listener_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr = loopback(0);
    socklen_t length = sizeof addr;
    // A backlog of 0 asks for the smallest queue, so few fillers are needed; getsockname reads
    // back the port the kernel chose for port 0.
    if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener_, 0) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &length) != 0) {
        throw std::runtime_error("cannot open the stalled listener");
    }
    port_ = ntohs(addr.sin_port);

    // Fill the accept queue: connections complete until it is full; the first one that does
    // not complete shows that every later attempt will hang as well.
    for (int attempt = 0; attempt < 16; ++attempt) {
        const int filler = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(filler, F_SETFL, ::fcntl(filler, F_GETFL) | O_NONBLOCK);
        const sockaddr_in target = loopback(port_);
        ::connect(filler, reinterpret_cast<const sockaddr*>(&target), sizeof target);
        fillers_.push_back(filler);
        pollfd entry{filler, POLLOUT, 0};
        // No POLLOUT within 200 ms means this connect is still pending while the earlier ones
        // completed. If all 16 complete, the constructor throws.
        if (::poll(&entry, 1, 200) == 0) {
            return;
        }
    }
    throw std::runtime_error("the stalled listener's queue never filled up");
}

StalledListener::~StalledListener() {
    for (const int filler : fillers_) {
        ::close(filler);
    }
    if (listener_ >= 0) {
        ::close(listener_);
    }
}

}  // namespace savdix::testkit
