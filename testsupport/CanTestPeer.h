// A test's own end of the virtual CAN bus: it plays the far side of the code under test.
#pragma once

#include "platform/can/CanBus.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testsupport {

class CanTestPeer {
public:
    // Opens busName; hostsHub: this peer may host the hub when nobody does yet. Throws when the bus
    // cannot be opened, so a test never runs against a peer that is not there.
    explicit CanTestPeer(const std::string& busName, bool hostsHub = false);

    // Sends up to 8 bytes on id; false when the bus refused it.
    bool send(std::uint32_t id, const std::vector<std::uint8_t>& bytes);
    // Frames that reach the peer within boundMs, up to count; Qt events keep flowing meanwhile.
    std::vector<platform::can::CanFrame> receive(std::size_t count, int boundMs = 2000);
    // The data of the next frame on id within boundMs; frames on other identifiers are passed over.
    std::optional<std::vector<std::uint8_t>> receiveFrom(std::uint32_t id, int boundMs = 2000);

private:
    platform::can::CanBus m_bus;
};

} // namespace testsupport
