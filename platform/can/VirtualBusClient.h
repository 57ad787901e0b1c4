// This bus layer's own client of the virtual CAN bus's hub (see VirtualBusText.h): low delay
// writes straight from the sender's thread, a whole batch of frames in one write, and reading
// on the I/O thread without a Qt frame object, allocation or clock read per frame.
#pragma once

#include "platform/can/BusLink.h"
#include "platform/can/CanBus.h"
#include "platform/can/ReceiveQueue.h"

#include <memory>
#include <string>

namespace platform::can {

// Starts connecting to the hub that interfaceName names (tcp://127.0.0.1:PORT/can0 or can1, a host
// name in place of the address, or can0 alone for the default port), hosting the hub first when
// the options allow; none when the name is no virtual bus interface or its host has no address.
std::unique_ptr<BusLink> openVirtualBus(std::shared_ptr<ReceiveQueue> queue, const std::string& interfaceName,
                                        const BusOptions& options);

} // namespace platform::can
