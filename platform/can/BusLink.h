// One open bus behind a CanBus: it puts what it receives into the bus's queue and reports its
// state there. Each kind of bus (a Qt SerialBus device, the virtual bus, a bus inside this
// process) is one implementation.
#pragma once

#include "platform/can/CanFrame.h"

#include <cstddef>

namespace platform::can {

class BusLink {
public:
    virtual ~BusLink() = default;
    // From any thread, in order; false when the bus is not connected.
    virtual bool send(const CanFrame* frames, std::size_t count) = 0;
    // Frames send took that will never reach the bus, since the last call: those still waiting
    // to go out when the connection broke and, with dropWaiting, those waiting now, which are
    // dropped (and nothing is sent after them). A link that hands frames over within send loses none.
    virtual std::size_t takeLostSends(bool /*dropWaiting*/) { return 0; }
};

} // namespace platform::can
