// The bus layer: one open CAN interface. send and receive may be called from any thread; open
// and close only while no other thread uses the object. A QCoreApplication must exist.
//
// Interfaces by name:
// - tcp://127.0.0.1:PORT/can0 (or can1; plain can0 means the default hub port 35468; a host name
//   such as localhost is looked up at the open) with the plugin virtualcan: the virtual bus. This
//   layer speaks the hub's text lines itself and hosts the hub when it may, and clients of Qt's
//   virtualcan plugin share that hub. The bus is classic CAN: CAN FD frames are left aside.
// - inprocess:NAME, whatever the plugin: a bus shared only by the buses of this process opened on
//   the same name; a frame reaches them within the sending call.
// - anything else: the Qt SerialBus plugin's interface (socketcan: can0, vcan0 ...).
// The plugin comes from the options, else CANBUS_PLUGIN, else socketcan. Qt devices and virtual
// bus sockets live on one process-wide I/O thread, the hubs this process hosts on another.
//
// Arrivals: receive and receiveMany wait on a condition variable that the arrival of frames
// signals; arrivalDescriptor gives an event loop the same signal as a descriptor to watch.
#pragma once

#include "platform/can/CanFrame.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace platform::can {

class BusLink;
class ReceiveQueue;

struct BusOptions {
    std::string plugin;      // empty: CANBUS_PLUGIN, else socketcan
    bool mayHostHub = false; // virtualcan: this process may become the bus's hub
    bool reconnect = true;   // after the bus went away, reopen it by itself every 100 ms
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
    // Several frames in one go (on the virtual bus: one write); false when the bus is not
    // connected or a frame is invalid, and then none is sent.
    bool send(const std::vector<CanFrame>& frames);

    // Frames send took that will never reach the bus, since the last call: those still waiting
    // to go out when the connection to the bus broke and, with dropWaiting, those waiting now,
    // which are dropped, and no frame is sent after them (before a close, which would drop them
    // untold). What the bus's far end acknowledged counts as sent (on the virtual bus: what the
    // hub's system took; a hub that dies before reading it loses it unseen).
    std::size_t takeLostSends(bool dropWaiting);

    // Takes the oldest received frame, waiting up to wait for one when none is queued.
    // Lost: nothing queued and the bus is gone (or closed).
    Receive receive(CanFrame& frame, std::chrono::microseconds wait);
    // Appends up to most queued frames to frames under one lock. While fewer than enough are
    // queued it first waits up to wait for them; the arrivals before that many are there wake
    // nobody. Frame when at least one was taken.
    Receive receiveMany(std::vector<CanFrame>& frames, std::size_t most, std::size_t enough,
                        std::chrono::microseconds wait);
    // Frames dropped because the receive queue was full (nobody read them).
    std::size_t droppedFrames() const;
    // CAN FD frames that came and were left aside: the bus is classic CAN. The first since the
    // bus was opened is told on standard error.
    std::size_t flexibleDataFramesLeftAside() const;

    // An eventfd that is readable while received frames wait in the queue, for an event loop to
    // watch (a QSocketNotifier, poll); taking the last queued frame makes it unreadable again.
    // The bus owns it: never read or close it. The same descriptor for the bus's whole life,
    // across open and close; -1 when the system refuses one.
    int arrivalDescriptor();

    static std::string pluginFromEnvironment();
    // Whether this layer or the Qt SerialBus module has a plugin of that name.
    static bool pluginKnown(const std::string& plugin);
    // Before the first open: the I/O thread takes its events in rounds this far apart instead of
    // as they come, trading that much latency for far fewer wake-ups under a stream of frames.
    static void setEventBatching(std::chrono::milliseconds interval);
    // Makes this process the hub of the virtual bus on a loopback port that the system picks, so
    // that no other process can hold it; the hub stays until the process ends. Returns the port,
    // 0 when the system gives none.
    static std::uint16_t hostVirtualHubOnFreePort();

private:
    Receive noFrame() const;

    std::shared_ptr<ReceiveQueue> m_queue;
    std::unique_ptr<BusLink> m_link;
};

} // namespace platform::can
