// What the request-layer benchmarks share: they run inside PlcLink's own main window, count the bits of
// the CAN messages the exchanges put on the bus and the serial bytes they put on the wire, and close the
// message boxes that nobody would click.
#pragma once
#include "platform/can/CanBus.h"

#include <QTimer>

#include <cstddef>
#include <cstdint>
#include <functional>

namespace plclink::bench {

// Bits of a standard data frame with len data bytes, without stuffing: what the simulated bus
// paces a frame by.
inline constexpr std::uint64_t canFrameBits(std::size_t len) { return 47 + 8 * std::uint64_t{len}; }
inline constexpr std::uint64_t kCanFrameBits = canFrameBits(8);

// Counts the bits of the messages on the bus since start(); a frame dropped unread counts as full.
class BusCount {
public:
    explicit BusCount(platform::can::CanBus* bus) : m_bus(bus) {}
    void start() { m_start = count(); }
    std::uint64_t bits() { return count() - m_start; }

private:
    std::uint64_t count();
    platform::can::CanBus* m_bus;
    std::uint64_t m_seen = 0;
    std::uint64_t m_start = 0;
};

// The bus time of that many bits.
double CanBusSeconds(std::uint64_t bits, double bitrate);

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
