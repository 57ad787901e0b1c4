/*
 * Wraps Linux TCP calls so that callers see plain results instead of errno: a descriptor or -1, or
 * a byte count where 0 means nothing can move right now. A client passes the digits from
 * numericAddress to startConnect, settles a pending connection with connectSucceeded, then uses
 * readSome and writeSome. A server goes through listenLoopback and acceptPending. Nothing is
 * remembered between calls, and the caller owns and closes each descriptor it is given.
 */
#include "platform/can/SocketIo.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <linux/sockios.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

namespace platform::can::sockets {

void setLowDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void acknowledgeNow(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_QUICKACK, &on, sizeof on);
}

std::string numericAddress(const std::string& host)
{
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // Without a socket type the resolver would list each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (host.empty() || ::getaddrinfo(host.c_str(), nullptr, &hints, &found) != 0)
        return {};
    const addrinfo* chosen = nullptr;
    for (const addrinfo* a = found; a; a = a->ai_next)
        if (!chosen || (a->ai_family == AF_INET && chosen->ai_family != AF_INET))
            chosen = a;
    char text[INET6_ADDRSTRLEN] = {};
    const void* address = nullptr;
    if (chosen && chosen->ai_family == AF_INET)
        address = &reinterpret_cast<const sockaddr_in*>(chosen->ai_addr)->sin_addr;
    else if (chosen && chosen->ai_family == AF_INET6)
        address = &reinterpret_cast<const sockaddr_in6*>(chosen->ai_addr)->sin6_addr;
    // Written out before the list is freed, since address points into it.
    const bool written = address && ::inet_ntop(chosen->ai_family, address, text, sizeof text);
    ::freeaddrinfo(found);
    return written ? text : std::string();
}

int startConnect(const std::string& host, std::uint16_t port, bool& inProgress)
{
    inProgress = false;
    sockaddr_storage address{};
    socklen_t length = 0;
    // Both pointers view the same storage; the branch whose text parses fills it, and its family
    // picks the socket's. A host name parses as neither and gives -1, so no resolver can block
    // here.
    auto* v4 = reinterpret_cast<sockaddr_in*>(&address);
    auto* v6 = reinterpret_cast<sockaddr_in6*>(&address);
    if (::inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
        v4->sin_family = AF_INET;
        v4->sin_port = htons(port);
        length = sizeof *v4;
    } else if (::inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
        v6->sin6_family = AF_INET6;
        v6->sin6_port = htons(port);
        length = sizeof *v6;
    } else {
        return -1;
    }
    const int fd = ::socket(address.ss_family, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    setLowDelay(fd);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0)
        return fd;
    // For a non-blocking socket this is the usual answer, not a failure.
    if (errno == EINPROGRESS) {
        inProgress = true;
        return fd;
    }
    ::close(fd);
    return -1;
}

bool connectSucceeded(int fd)
{
    int error = 0;
    socklen_t length = sizeof error;
    // Reading SO_ERROR also clears it, so ask once per connection attempt: a second call would no
    // longer see the error.
    return ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
}

int listenLoopback(std::uint16_t port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    // As Qt's servers do: a port whose last connections linger in TIME_WAIT is free again.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // With port 0 the system picks a free port, which localPort then tells.
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 64) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

int acceptPending(int listenFd)
{
    // On Linux an accepted socket does not inherit the listener's non-blocking mode, so the flags
    // are given again.
    const int fd = ::accept4(listenFd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd >= 0)
        setLowDelay(fd);
    return fd;
}

long writeSome(int fd, const char* data, std::size_t size)
{
    for (;;) {
        // MSG_NOSIGNAL turns a write to a broken connection into an error instead of a SIGPIPE,
        // which would end the process by default. Fewer bytes than size may be taken; the caller
        // keeps the rest.
        const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n >= 0)
            return n;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

long readSome(int fd, char* buffer, std::size_t size)
{
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, size, MSG_DONTWAIT);
        if (n > 0)
            return n;
        // The peer closed its end; it becomes -1 because 0 means nothing there yet. The size must
        // be above zero, as an empty read would look the same.
        if (n == 0)
            return -1;
        if (errno == EINTR)
            continue;
        return errno == EAGAIN || errno == EWOULDBLOCK ? 0 : -1;
    }
}

long unacknowledged(int fd)
{
    int bytes = 0;
    // Counts unsent bytes as well as unacknowledged ones: after 100 bytes handed over, 30 here
    // means that 70 have arrived.
    return ::ioctl(fd, SIOCOUTQ, &bytes) == 0 ? bytes : -1;
}

void resetOnClose(int fd)
{
    // Lingering switched on with a time of zero makes close discard unsent data and send a reset.
    const linger reset{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &reset, sizeof reset);
}

namespace {

std::uint16_t portOf(const sockaddr_storage& address)
{
    if (address.ss_family == AF_INET)
        return ntohs(reinterpret_cast<const sockaddr_in&>(address).sin_port);
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6&>(address).sin6_port);
    return 0;
}

} // namespace

std::uint16_t localPort(int fd)
{
    // Large enough for either family; portOf reads the family to find the port.
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 ? portOf(address) : 0;
}

std::uint16_t peerPort(int fd)
{
    sockaddr_storage address{};
    socklen_t length = sizeof address;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0 ? portOf(address) : 0;
}

void closeSocket(int fd)
{
    // A descriptor of -1 is let through, so callers need not check whether they have a socket.
    if (fd >= 0)
        ::close(fd);
}

} // namespace platform::can::sockets
