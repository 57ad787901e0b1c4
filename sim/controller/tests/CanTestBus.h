// The PC's end of the virtual CAN bus for tests: a scripted client on the controller's identifiers.
#pragma once
#include "platform/can/CanBus.h"
#include "platform/testsupport/TestPorts.h"
#include "sim/controller/WireBytes.h"

#include <chrono>
#include <optional>
#include <stdexcept>
#include <string>

namespace sim::controller::testing {

// The bus of the hub this process hosts for all its tests.
inline std::string testBusName() { return testsupport::busName(testsupport::processHubPort()); }

class CanClient {
public:
    CanClient(std::uint32_t toController, std::uint32_t fromController) : m_to(toController), m_from(fromController)
    {
        if (!m_bus.open(testBusName(), testsupport::virtualBus()))
            throw std::runtime_error("no virtual bus");
    }

    void send(const Bytes& data)
    {
        platform::can::CanFrame frame;
        frame.id = m_to;
        frame.len = static_cast<std::uint8_t>(data.size());
        for (std::size_t i = 0; i < data.size() && i < 8; ++i)
            frame.data[i] = data[i];
        if (!m_bus.send(frame))
            throw std::runtime_error("send refused");
    }

    // The next message from the controller, or none within boundMs.
    std::optional<Bytes> receive(int boundMs = 2000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(boundMs);
        while (std::chrono::steady_clock::now() < end) {
            platform::can::CanFrame frame;
            if (m_bus.receive(frame, std::chrono::milliseconds(10)) == platform::can::CanBus::Receive::Frame &&
                frame.id == m_from)
                return Bytes(frame.data.begin(), frame.data.begin() + frame.len);
        }
        return std::nullopt;
    }

    // Sends and returns the answer (empty when none came).
    Bytes ask(const Bytes& data, int boundMs = 2000)
    {
        send(data);
        return receive(boundMs).value_or(Bytes{});
    }

private:
    platform::can::CanBus m_bus;
    std::uint32_t m_to, m_from;
};

} // namespace sim::controller::testing
