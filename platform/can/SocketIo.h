// Non-blocking TCP sockets as the virtual bus's client and hub use them, one call each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::can::sockets {

// Small writes leave at once: a frame must not wait for the peer's acknowledgement of the last.
void setLowDelay(int fd);

// Starts connecting to host:port (an IPv4 or IPv6 address); -1 when it failed at once.
// inProgress tells that the connection completes later (the socket turns writable).
int startConnect(const std::string& host, std::uint16_t port, bool& inProgress);
// After the socket turned writable: whether the connection was made.
bool connectSucceeded(int fd);

// A listening socket on the loopback address; -1 when the port is taken.
int listenLoopback(std::uint16_t port);
// The next pending connection, non-blocking and with low delay; -1 when there is none.
int acceptPending(int listenFd);

// What the socket takes now of size bytes; -1 when the connection is broken.
long writeSome(int fd, const char* data, std::size_t size);
// Bytes read into buffer; 0 when nothing is there now; -1 at the end of the connection or on
// an error.
long readSome(int fd, char* buffer, std::size_t size);

// Bytes handed to the socket that the peer has not acknowledged yet (also after the connection
// broke: those it lost); -1 when the system cannot tell.
long unacknowledged(int fd);
// The next close resets the connection: what the system still holds for the peer is dropped.
void resetOnClose(int fd);

// The port of the socket's own end and of its peer's; 0 when the system cannot tell.
std::uint16_t localPort(int fd);
std::uint16_t peerPort(int fd);

void closeSocket(int fd);

} // namespace platform::can::sockets
