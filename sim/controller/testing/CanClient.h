// The PC's end of the virtual CAN bus for tests and the bench: a scripted client on the controller's
// identifiers, on the bus of the hub the process hosts.
#pragma once
#include "sim/controller/services/WireBytes.h"
#include "testsupport/CanTestPeer.h"
#include "testsupport/TestPorts.h"

#include <optional>
#include <stdexcept>

namespace sim::controller::testing {

class CanClient {
public:
    CanClient(std::uint32_t toController, std::uint32_t fromController)
        : m_peer(testsupport::processBusName()), m_to(toController), m_from(fromController)
    {
    }

    void send(const Bytes& data)
    {
        if (!m_peer.send(m_to, data))
            throw std::runtime_error("send refused");
    }

    // The next message from the controller, or none within boundMs.
    std::optional<Bytes> receive(int boundMs = 2000) { return m_peer.receiveFrom(m_from, boundMs); }

    // Sends and returns the answer (empty when none came).
    Bytes ask(const Bytes& data, int boundMs = 2000)
    {
        send(data);
        return receive(boundMs).value_or(Bytes{});
    }

private:
    testsupport::CanTestPeer m_peer;
    std::uint32_t m_to, m_from;
};

} // namespace sim::controller::testing
