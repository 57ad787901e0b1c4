// Buses inside this process: every CanBus opened on the same in-process name shares one bus, on
// which a frame reaches the other members' queues within the sender's call, without a socket or
// another thread.
#pragma once

#include "platform/can/BusLink.h"
#include "platform/can/ReceiveQueue.h"

#include <memory>
#include <string>
#include <string_view>

namespace platform::can {

inline constexpr std::string_view kInProcessPrefix = "inprocess:";

bool isInProcessName(const std::string& interfaceName);
// Joins the bus of that name (made by its first member); connected at once.
std::unique_ptr<BusLink> openInProcessBus(std::shared_ptr<ReceiveQueue> queue, const std::string& interfaceName);

} // namespace platform::can
