// The virtual CAN bus of a test program: this process hosts its hub on one free port (a process
// can host only one), the adapters under test open it by name, and a peer plays the controller.
#pragma once
#include "platform/can/CanBus.h"
#include "platform/canadapter/AdapterBus.h"
#include "platform/testsupport/TestPorts.h"

#include <QCoreApplication>

#include <chrono>
#include <string>
#include <vector>

namespace plclink::testing {

// A bus on a port that nobody serves now.
inline std::string unusedBusName() { return testsupport::busName(testsupport::freePort()); }

// The bus of the hub this process hosts for all its tests.
inline std::string testBusName() { return testsupport::busName(testsupport::processHubPort()); }

// The controller's side of the bus; opening it first makes this process the hub.
class CanPeer {
public:
    CanPeer()
    {
        m_open = m_bus.open(testBusName(), testsupport::virtualBus(true));
        platform::can::setAdapterInterface(testBusName());
    }
    ~CanPeer() { platform::can::clearAdapterInterface(); }

    bool isOpen() const { return m_open; }
    bool send(std::uint32_t id, std::vector<std::uint8_t> bytes)
    {
        platform::can::CanFrame frame;
        frame.id = id;
        frame.len = static_cast<std::uint8_t>(bytes.size());
        std::copy(bytes.begin(), bytes.end(), frame.data.begin());
        return m_bus.send(frame);
    }
    // Frames that reach the peer within the bounded time, up to count.
    std::vector<platform::can::CanFrame> receive(std::size_t count, int boundMs = 2000)
    {
        std::vector<platform::can::CanFrame> got;
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (got.size() < count && std::chrono::steady_clock::now() < end) {
            QCoreApplication::processEvents();
            platform::can::CanFrame frame;
            if (m_bus.receive(frame, std::chrono::milliseconds(5)) == platform::can::CanBus::Receive::Frame)
                got.push_back(frame);
        }
        return got;
    }

private:
    platform::can::CanBus m_bus;
    bool m_open = false;
};

} // namespace plclink::testing
