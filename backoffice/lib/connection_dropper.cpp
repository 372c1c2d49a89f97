/*
 * Finds a socket in this process by its local and peer addresses and shuts it down.
 * findAcceptedSocket walks /proc/self/fd and keeps descriptors that fstat reports as sockets. It
 * then asks socketHasEndpoints to compare their getsockname and getpeername results with the given
 * host and port pairs. dropConnection shuts the first match down in both directions without
 * closing it, so the descriptor stays with its owner.
 */
#include "connection_dropper.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>

namespace savdix::backoffice {

namespace {

// Addresses are compared as inet_ntop text, so host must be written the same way. An IPv4-mapped
// IPv6 peer prints as "::ffff:a.b.c.d" and does not equal "a.b.c.d". Families other than IPv4 and
// IPv6, such as Unix sockets, never match.
bool sameEndpoint(const sockaddr_storage& address, const std::string& host, int port) {
    char text[INET6_ADDRSTRLEN] = {};
    int actualPort = -1;
    if (address.ss_family == AF_INET) {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&address);
        inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
        actualPort = ntohs(v4->sin_port);
    } else if (address.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        actualPort = ntohs(v6->sin6_port);
    } else {
        return false;
    }
    return actualPort == port && host == text;
}

}  // namespace

bool socketHasEndpoints(int fd, const std::string& localAddr, int localPort,
                        const std::string& remoteAddr, int remotePort) {
    sockaddr_storage local{};
    sockaddr_storage peer{};
    socklen_t localSize = sizeof local;
    socklen_t peerSize = sizeof peer;
    // A listening socket has no peer, so getpeername fails and the socket is skipped. Only
    // connected sockets can match.
    return getsockname(fd, reinterpret_cast<sockaddr*>(&local), &localSize) == 0 &&
           getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &peerSize) == 0 &&
           sameEndpoint(local, localAddr, localPort) && sameEndpoint(peer, remoteAddr, remotePort);
}

int findAcceptedSocket(const std::string& localAddr, int localPort, const std::string& remoteAddr,
                       int remotePort) {
    std::error_code error;
    // With the error_code overload, an unreadable or missing /proc/self/fd ends the loop at once
    // and the result is -1. The iterator's own directory descriptor also appears in the listing
    // but fails S_ISSOCK.
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        const int fd = std::atoi(entry.path().filename().c_str());
        struct stat info {};
        if (fstat(fd, &info) == 0 && S_ISSOCK(info.st_mode) &&
            socketHasEndpoints(fd, localAddr, localPort, remoteAddr, remotePort)) {
            return fd;
        }
    }
    return -1;
}

bool dropConnection(const std::string& localAddr, int localPort, const std::string& remoteAddr,
                    int remotePort) {
    const int fd = findAcceptedSocket(localAddr, localPort, remoteAddr, remotePort);
    // shutdown, not close, so the descriptor number stays valid for whoever owns it.
    return fd >= 0 && ::shutdown(fd, SHUT_RDWR) == 0;
}

}  // namespace savdix::backoffice
