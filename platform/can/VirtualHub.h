// The virtual CAN bus's hub, hosted by the bus layer: it speaks the hub side of the lines in
// VirtualBusText.h, so that clients of Qt's virtualcan plugin and of this bus layer share it.
// Unlike Qt's hub it writes with low delay and forwards what one read brought in one write per
// client.
#pragma once

#include <cstdint>

namespace platform::can {

// On the I/O thread: makes this process the hub of the loopback port unless some process is;
// a hub stays until the process ends, as the bus's other users may outlive its first.
void hostVirtualHub(std::uint16_t port);

} // namespace platform::can
