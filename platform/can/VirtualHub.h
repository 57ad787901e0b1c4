// The virtual CAN bus's hub, hosted by the bus layer: it speaks the hub side of the lines in
// VirtualBusText.h, so that clients of Qt's virtualcan plugin and of this bus layer share it.
// Unlike Qt's hub it writes with low delay and forwards what one read brought in one write per
// client. Hubs live on a thread of their own that reads what comes as it comes, whatever rounds
// the process's I/O thread takes its events in.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

namespace platform::can {

class ReceiveQueue;

// On the I/O thread: makes this process the hub of the loopback port unless some process is;
// a hub stays until the process ends, as the bus's other users may outlive its first. Port 0
// lets the system pick a port nobody holds. Returns the hub's port, 0 when this process hosts none.
std::uint16_t hostVirtualHub(std::uint16_t port);

// On the I/O thread: a client of this process, connected from clientPort to the loopback hub
// on hubPort, takes the frames that a hub hosted here forwards to it straight into its queue,
// without the round through both ends of its socket. It must be registered before it joins a
// channel and unregistered before its socket closes.
void addLocalClient(std::uint16_t clientPort, std::uint16_t hubPort, std::shared_ptr<ReceiveQueue> queue);
void removeLocalClient(std::uint16_t clientPort, std::uint16_t hubPort);

// A hub hosted by this process, which its clients here hand the lines they send to straight
// from the sender's thread, without the round through the socket and the hub's thread.
class LocalHub {
public:
    // The lines sending frames (each with its line feed) of the client connected from
    // clientPort, as the hub would read them from its socket; forwarded before it returns.
    virtual void forward(std::uint16_t clientPort, std::string_view lines) = 0;

protected:
    ~LocalHub() = default;
};

// On the I/O thread: the hub that a client connecting to host:port reaches, when this process
// hosts it; it lives until the process ends.
LocalHub* localHub(const std::string& host, std::uint16_t port);

} // namespace platform::can
