// Non-blocking TCP sockets as the virtual bus's client and hub use them, one call each.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace platform::can::sockets {

// Small writes leave at once: a frame must not wait for the peer's acknowledgement of the last.
void setLowDelay(int fd);

// Acknowledges what was read at once instead of with the next data or the delayed
// acknowledgement's timer: a peer that holds back small writes until its last is acknowledged
// (Nagle's algorithm) sends its next then. The system forgets it again as the socket sends data,
// so it is called after every read.
void acknowledgeNow(int fd);

// The address of host as digits: host itself when it is an address, else the first IPv4 address
// the system's resolver gives for the name (hubs listen on IPv4), else its first IPv6 one; empty
// when the name has none. It may block while the resolver asks.
std::string numericAddress(const std::string& host);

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
