#include "testsupport/TestPorts.h"

#include <QTcpServer>

#include <cstdio>

namespace testsupport {

quint16 freePort()
{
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

std::string benchBusName(quint16 port)
{
    if (port == 0)
        return processBusName();
    const std::string taken = whyPortTaken(port);
    if (!taken.empty()) {
        std::fprintf(stderr, "the virtual bus's hub port %u cannot be opened: %s\n", unsigned{port}, taken.c_str());
        return {};
    }
    return busName(port);
}

platform::can::BusOptions virtualBus(bool hostsHub)
{
    platform::can::BusOptions options;
    options.plugin = "virtualcan";
    options.mayHostHub = hostsHub;
    return options;
}

} // namespace testsupport
