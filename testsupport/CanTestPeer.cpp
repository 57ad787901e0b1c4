/*
 * Gives a test its own end of a virtual CAN bus, to send frames and to collect what arrives within
 * a time limit. Both receiving methods poll through one helper that first processes pending Qt
 * events and then waits up to 5 ms for a frame, so the test and the Qt objects of its thread can
 * share that thread. A frame taken from the bus is gone: what receiveFrom() passes over cannot be
 * fetched later with receive().
 */
#include "testsupport/CanTestPeer.h"

#include "testsupport/TestPorts.h"

#include <QCoreApplication>

#include <algorithm>
#include <chrono>
#include <stdexcept>

namespace testsupport {

namespace {

using Clock = std::chrono::steady_clock;

// One short receive with Qt events processed first, so peers of this process keep running.
bool receiveOne(platform::can::CanBus& bus, platform::can::CanFrame& frame)
{
    QCoreApplication::processEvents();
    return bus.receive(frame, std::chrono::milliseconds(5)) == platform::can::CanBus::Receive::Frame;
}

} // namespace

CanTestPeer::CanTestPeer(const std::string& busName, bool hostsHub)
{
    if (!m_bus.open(busName, virtualBus(hostsHub)))
        throw std::runtime_error("cannot open the virtual bus " + busName);
}

bool CanTestPeer::send(std::uint32_t id, const std::vector<std::uint8_t>& bytes)
{
    platform::can::CanFrame frame;
    frame.id = id;
    // Bytes beyond the frame's capacity are dropped without notice, and len is cut to match what
    // is copied.
    frame.len = static_cast<std::uint8_t>(std::min<std::size_t>(bytes.size(), frame.data.size()));
    std::copy_n(bytes.begin(), frame.len, frame.data.begin());
    return m_bus.send(frame);
}

std::vector<platform::can::CanFrame> CanTestPeer::receive(std::size_t count, int boundMs)
{
    std::vector<platform::can::CanFrame> got;
    const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
    // When time runs out the frames so far are returned, so the caller has to check the size.
    while (got.size() < count && Clock::now() < end) {
        platform::can::CanFrame frame;
        if (receiveOne(m_bus, frame))
            got.push_back(frame);
    }
    return got;
}

std::optional<std::vector<std::uint8_t>> CanTestPeer::receiveFrom(std::uint32_t id, int boundMs)
{
    const auto end = Clock::now() + std::chrono::milliseconds(boundMs);
    while (Clock::now() < end) {
        platform::can::CanFrame frame;
        if (receiveOne(m_bus, frame) && frame.id == id)
            return std::vector<std::uint8_t>(frame.data.begin(), frame.data.begin() + frame.len);
    }
    return std::nullopt;
}

} // namespace testsupport
