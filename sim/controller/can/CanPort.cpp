#include "sim/controller/can/CanPort.h"

#include <algorithm>
#include <poll.h>
#include <thread>

namespace sim::controller {

using namespace std::chrono;
using platform::can::CanBus;
using platform::can::CanFrame;

namespace {
constexpr microseconds kYieldSpan{40};
} // namespace

CanPort::CanPort(CanBus& bus, ControllerModel& model, const std::atomic<bool>& stop)
    : m_bus(bus), m_model(model), m_stop(stop)
{
}

std::optional<Bytes> CanPort::receive(TimePoint deadline)
{
    while (!stopping()) {
        const auto now = steady_clock::now();
        if (now >= deadline)
            return std::nullopt;
        const auto wait = std::min<microseconds>(duration_cast<microseconds>(deadline - now), milliseconds(50));
        CanFrame frame;
        if (!next(frame, wait))
            continue;
        occupyBus(frame.remote ? 0 : frame.len, false);
        if (frame.extended || frame.remote || frame.id != m_model.canIdToController())
            continue;
        Bytes data(frame.data.begin(), frame.data.begin() + frame.len);
        m_model.logCanMessage({frame.id, data});
        return data;
    }
    return std::nullopt;
}

bool CanPort::send(const Bytes& data)
{
    CanFrame frame;
    frame.id = m_model.canIdFromController();
    frame.len = static_cast<std::uint8_t>(std::min<std::size_t>(data.size(), 8));
    std::copy_n(data.begin(), frame.len, frame.data.begin());
    occupyBus(frame.len, true);
    return m_bus.send(frame);
}

bool CanPort::next(CanFrame& frame, microseconds wait)
{
    // Held before a frame leaves the bus's queue, so another thread sees it queued or held, never gone.
    m_held = true;
    if (m_bus.receive(frame, microseconds(0)) == CanBus::Receive::Frame)
        return true;
    m_held = false;
    pollfd arrivals{m_bus.arrivalDescriptor(), POLLIN, 0};
    if (arrivals.fd >= 0) {
        // Waits without taking the frame, which is taken held as above.
        const auto ms = duration_cast<milliseconds>(wait + microseconds(999)).count();
        if (::poll(&arrivals, 1, static_cast<int>(ms)) <= 0)
            return false;
        m_held = true;
        wait = microseconds(0);
    }
    if (m_bus.receive(frame, wait) != CanBus::Receive::Frame) {
        m_held = false;
        return false;
    }
    m_schedule.idleUntil(steady_clock::now());
    return true;
}

bool CanPort::inputPending()
{
    pollfd arrivals{m_bus.arrivalDescriptor(), POLLIN, 0};
    return (arrivals.fd >= 0 && ::poll(&arrivals, 1, 0) > 0) || m_held.load();
}

void CanPort::occupyBus(std::size_t len, bool waitForEnd)
{
    m_model.updateCounters([&](WireCounters& c) { c.canBusBits += frameBits(len); });
    const std::uint32_t bitrate = m_model.canBitrate();
    if (bitrate == 0)
        return;
    const TimePoint end = m_schedule.book(frameBits(len), bitrate, steady_clock::now());
    if (!waitForEnd)
        return;
    // A sleep ends tens of microseconds late on a busy machine, which a back-and-forth exchange
    // pays with every frame: the last stretch is spent yielding instead.
    std::this_thread::sleep_until(end - kYieldSpan);
    while (steady_clock::now() < end)
        std::this_thread::yield();
}

} // namespace sim::controller
