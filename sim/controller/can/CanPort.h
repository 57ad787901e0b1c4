// The controller's CAN node on the bus layer: takes the messages addressed to it and sends its own.
#pragma once
#include "platform/can/CanBus.h"
#include "sim/controller/can/BusSchedule.h"
#include "sim/controller/services/ControllerModel.h"

#include <atomic>
#include <chrono>
#include <optional>

namespace sim::controller {

class CanPort {
public:
    using TimePoint = std::chrono::steady_clock::time_point;
    CanPort(platform::can::CanBus& bus, ControllerModel& model, const std::atomic<bool>& stop);

    // The next message on the controller's receive identifier (logged in the model), or none by
    // the deadline or when stopping. Other identifiers are ignored. Every message on the bus, both
    // ways and for other nodes too, takes its time on the bus at the controller's bit rate, one
    // after the other (BusSchedule).
    std::optional<Bytes> receive(TimePoint deadline);
    // One message on the controller's send identifier; at most 8 bytes.
    bool send(const Bytes& data);
    bool stopping() const { return m_stop.load(); }
    // A frame on its way to the node: queued on the bus, or taken by the last receive and not yet
    // dealt with, which it is once the node asks again. Any thread.
    bool inputPending();

    // Bits of a standard data frame with len data bytes, without stuff bits.
    static std::uint32_t frameBits(std::size_t len) { return 47 + 8 * static_cast<std::uint32_t>(len); }

private:
    // Takes the next frame of the bus: at once when one is queued, else waiting up to wait (and the
    // bus stood idle until it came).
    bool next(platform::can::CanFrame& frame, std::chrono::microseconds wait);
    // Books a frame's bus time; waitForEnd sleeps until its last bit is through. A received
    // frame is only booked: the node's next send waits for it, in one sleep with its own.
    void occupyBus(std::size_t len, bool waitForEnd);
    platform::can::CanBus& m_bus;
    BusSchedule m_schedule;
    ControllerModel& m_model;
    const std::atomic<bool>& m_stop;
    std::atomic<bool> m_held{false};
};

} // namespace sim::controller
