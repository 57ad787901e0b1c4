// What the request-layer benchmarks share: they run inside PlcLink's own main window, count the CAN
// messages the exchanges put on the bus and the serial bytes they put on the wire, and close the
// message boxes that nobody would click.
#pragma once
#include "platform/can/CanBus.h"

#include <QTimer>

#include <cstddef>
#include <functional>

namespace plclink::bench {

// Counts the messages on the bus since start().
class BusCount {
public:
    explicit BusCount(platform::can::CanBus* bus) : m_bus(bus) {}
    void start() { m_start = count(); }
    std::size_t messages() { return count() - m_start; }

private:
    std::size_t count();
    platform::can::CanBus* m_bus;
    std::size_t m_seen = 0;
    std::size_t m_start = 0;
};

// A standard frame of 8 data bytes, without stuffing.
inline constexpr double kCanFrameBits = 111;
// The bus time of `messages` such frames.
double CanBusSeconds(std::size_t messages, double bitrate);

// The share of the wire that `payload` bytes have in one run of the exchange over the serial link:
// payload over every byte of the frames and acknowledges it sends and receives, as the serial dump
// logs them. 0 when the exchange fails.
double SerialWireShare(std::size_t payload, const std::function<bool()>& exchange);

// Prints and closes the window's modal message box twice a second.
class MessageBoxCloser {
public:
    MessageBoxCloser();

private:
    QTimer m_timer;
};

} // namespace plclink::bench
