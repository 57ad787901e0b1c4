// Bounded waits of integration tests.
#pragma once

#include "platform/can/CanBus.h"

#include <functional>

namespace testsupport {

// Polls cond, processing Qt events between polls, until it holds or timeoutMs passes; returns cond.
bool waitFor(const std::function<bool()>& cond, int timeoutMs = 5000);

// Receives from bus until a frame comes or timeoutMs passes.
bool receiveWithin(platform::can::CanBus& bus, platform::can::CanFrame& frame, int timeoutMs = 3000);

} // namespace testsupport
