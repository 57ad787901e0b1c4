#include "testsupport/TestPorts.h"

#include <QTcpServer>

#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <fstream>
#include <random>

namespace testsupport {

namespace {

// The lowest port the system hands out by itself (for a bind to port 0 and for every outgoing
// connection); 0 when it cannot be read.
unsigned lowestEphemeralPort()
{
    std::ifstream range("/proc/sys/net/ipv4/ip_local_port_range");
    unsigned low = 0;
    range >> low;
    return range ? low : 0;
}

} // namespace

quint16 freePort()
{
    // A port the system hands out itself may go to another program's socket the moment the probe
    // releases it, so ports are drawn below that range, where only a port asked for by number lands.
    constexpr unsigned kLowest = 10000;
    static const unsigned below = lowestEphemeralPort();
    if (below > kLowest + 1000) {
        thread_local std::mt19937 draw{std::random_device{}()};
        std::uniform_int_distribution<unsigned> pick(kLowest, below - 1);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const auto port = static_cast<quint16>(pick(draw));
            QTcpServer probe;
            if (probe.listen(QHostAddress::LocalHost, port))
                return port;
        }
    }
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

quint16 processHubPort()
{
    // Hosted here at once: a port that was merely free could meanwhile become another test
    // program's hub, and this one's buses would then share that program's bus and lose it when
    // it ends.
    static const quint16 port = platform::can::CanBus::hostVirtualHubOnFreePort();
    return port;
}

std::string busName(quint16 port, int channel)
{
    return "tcp://127.0.0.1:" + std::to_string(port) + "/can" + std::to_string(channel);
}

std::string processBusName(int channel) { return busName(processHubPort(), channel); }

std::string unusedBusName() { return busName(freePort()); }

std::string whyPortTaken(quint16 port)
{
    QTcpServer probe;
    return probe.listen(QHostAddress::LocalHost, port) ? std::string{} : probe.errorString().toStdString();
}

bool givenPortFree(quint16 port, const char* what)
{
    const std::string taken = port ? whyPortTaken(port) : std::string{};
    if (!taken.empty())
        std::fprintf(stderr, "%s port %u cannot be opened: %s\n", what, unsigned{port}, taken.c_str());
    return taken.empty();
}

std::string benchBusName(quint16 port)
{
    if (port == 0)
        return processBusName();
    return givenPortFree(port, "the virtual bus's hub") ? busName(port) : std::string{};
}

bool closedByPeer(int fd)
{
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n == 0)
            return true;
        if (n < 0)
            return errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR;
    }
}

platform::can::BusOptions virtualBus(bool hostsHub)
{
    platform::can::BusOptions options;
    options.plugin = "virtualcan";
    options.mayHostHub = hostsHub;
    return options;
}

} // namespace testsupport
