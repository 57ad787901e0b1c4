#include "ServerTestSupport.h"

#include <QCoreApplication>
#include <QTcpServer>
#include <QThread>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace servertest {

quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

quint16 processHubPort()
{
    static const quint16 port = freePort();
    return port;
}

std::string busName(quint16 port, int channel)
{
    return "tcp://127.0.0.1:" + std::to_string(port) + "/can" + std::to_string(channel);
}

bool waitFor(const std::function<bool()>& cond, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!cond()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
    return true;
}

bool receiveWithin(platform::can::CanBus& bus, platform::can::CanFrame& frame, int timeoutMs)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < end)
        if (bus.receive(frame, std::chrono::milliseconds(20)) == platform::can::CanBus::Receive::Frame)
            return true;
    return false;
}

std::string makeTempDir(const char* tag)
{
    std::string pattern = std::string("/tmp/") + tag + "-XXXXXX";
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp");
    return pattern;
}

} // namespace servertest
