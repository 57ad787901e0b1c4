// The bus layer: one open CAN interface over Qt SerialBus. send and receive may be called from
// any thread; open and close only while no other thread uses the object. The plugin
// comes from CANBUS_PLUGIN (default socketcan); virtualcan interfaces are named
// tcp://127.0.0.1:PORT/can0 (or can1), plain can0 meaning the default hub port.
// The Qt devices live on one process-wide I/O thread; a QCoreApplication must exist.
#pragma once

#include "platform/can/CanFrame.h"

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <vector>

namespace platform::can {

struct BusOptions {
    std::string plugin;             // empty: CANBUS_PLUGIN, else socketcan
    bool mayHostHub = false;        // virtualcan: this process may become the bus's hub
    bool reconnect = true;          // after the bus went away, reopen it by itself every 100 ms
    int connectTimeoutMs = 1000;
};

class CanBus {
public:
    enum class Receive { Frame, Empty, Lost };

    CanBus();
    ~CanBus();
    CanBus(const CanBus&) = delete;
    CanBus& operator=(const CanBus&) = delete;

    // False when the plugin, the interface or (virtualcan, mayHostHub false) the hub is missing.
    bool open(const std::string& interfaceName, const BusOptions& options = {});
    void close();
    bool isOpen() const;
    // The bus is there now; false while a lost bus is waiting to be reopened.
    bool isConnected() const;

    // Queues a frame for the bus; false when the bus is not connected.
    bool send(const CanFrame& frame);
    // Takes the oldest received frame, waiting up to wait for one when none is queued.
    // Lost: nothing queued and the bus is gone (or closed).
    Receive receive(CanFrame& frame, std::chrono::microseconds wait);
    // Frames dropped because the receive queue was full (nobody read them).
    std::size_t droppedFrames() const;

    static std::string pluginFromEnvironment();
    // Before the first open: the I/O thread takes its events in rounds this far apart instead of
    // as they come, trading that much latency for far fewer wake-ups under a stream of frames.
    static void setEventBatching(std::chrono::milliseconds interval);

    struct Shared;
    class Link;

private:
    std::shared_ptr<Shared> m_shared;
    Link* m_link = nullptr;  // lives on the I/O thread
};

} // namespace platform::can
