// A bus reached through a Qt SerialBus plugin (socketcan on a real machine).
#pragma once

#include "platform/can/BusLink.h"
#include "platform/can/CanBus.h"
#include "platform/can/ReceiveQueue.h"

#include <memory>
#include <string>

namespace platform::can {

// Starts connecting the plugin's device on the I/O thread; the queue's status tells how it went.
std::unique_ptr<BusLink> openQtDevice(std::shared_ptr<ReceiveQueue> queue, const std::string& interfaceName,
                                      const BusOptions& options);

} // namespace platform::can
