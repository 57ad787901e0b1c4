// What the request-layer benchmarks share: they run inside PlcLink's own main window, count the bits of
// the CAN messages the exchanges put on the bus and the serial bytes they put on the wire, and close the
// message boxes that nobody would click.
#pragma once
#include "platform/can/CanBus.h"

#include <QTimer>

#include <cstddef>
#include <functional>

namespace plclink::bench {

// Bits of a standard data frame with len data bytes, without stuffing: what the simulated bus
// paces a frame by.
inline constexpr double canFrameBits(std::size_t len) { return 47 + 8.0 * static_cast<double>(len); }
inline constexpr double kCanFrameBits = canFrameBits(8);

// Counts the bits of the messages on the bus since start(); a frame dropped unread counts as full.
class BusCount {
public:
    explicit BusCount(platform::can::CanBus* bus) : m_bus(bus) {}
    void start() { m_start = count(); }
    double bits() { return count() - m_start; }

private:
    double count();
    platform::can::CanBus* m_bus;
    double m_seen = 0;
    double m_start = 0;
};

// The bus time of that many bits.
double CanBusSeconds(double bits, double bitrate);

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
