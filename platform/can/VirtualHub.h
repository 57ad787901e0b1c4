// The virtual CAN bus's hub, hosted by the bus layer: it speaks the hub side of the lines in
// VirtualBusText.h, so that clients of Qt's virtualcan plugin and of this bus layer share it.
// Unlike Qt's hub it writes with low delay and forwards what one read brought in one write per
// client.
#pragma once

#include <cstdint>
#include <memory>

namespace platform::can {

class ReceiveQueue;

// On the I/O thread: makes this process the hub of the loopback port unless some process is;
// a hub stays until the process ends, as the bus's other users may outlive its first.
void hostVirtualHub(std::uint16_t port);

// On the I/O thread: a client of this process, connected from clientPort to the loopback hub
// on hubPort, takes the frames that a hub hosted here forwards to it straight into its queue,
// without the round through both ends of its socket. It must be registered before it joins a
// channel and unregistered before its socket closes.
void addLocalClient(std::uint16_t clientPort, std::uint16_t hubPort, std::shared_ptr<ReceiveQueue> queue);
void removeLocalClient(std::uint16_t clientPort, std::uint16_t hubPort);

} // namespace platform::can
