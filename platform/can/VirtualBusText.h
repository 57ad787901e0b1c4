// The text lines of the virtual CAN bus's hub, as Qt's virtualcan plugin speaks them, one line
// a message, each ending in a line feed:
//   client to hub: "connect:can0", "disconnect:can0", and "can0:<id>#<flags>#<data>" to send
//   hub to client: "<id>#<flags>#<data>", forwarded to every other client connected to can0
// <id> is decimal, <flags> a run of R (remote request), X (extended identifier), and F, B, E, L
// (flexible data rate, bit rate switch, error state, local echo), <data> the bytes in hex.
// The hub of this layer also answers "ping:" with "pong:" to the sender alone: the client knows
// then that the hub has read its connect line, so that no frame sent after its open passes it by.
// Qt's hub forwards the ping to the clients of an interface named "ping", of which there are none.
#pragma once

#include "platform/can/CanFrame.h"

#include <optional>
#include <string>
#include <string_view>

namespace platform::can::virtualbus {

inline constexpr unsigned kDefaultHubPort = 35468;
inline constexpr int kChannels = 2; // can0 and can1

// The line that sends frame on the channel, appended to out with its line feed.
void appendSendLine(std::string& out, int channel, const CanFrame& frame);

// A frame line: a classic frame, or a CAN FD frame (F, B or E among its flags, up to 64 bytes of
// a length that CAN FD has), which the buses of this layer, classic CAN, leave aside.
struct FrameLine {
    bool flexibleData = false;
    CanFrame frame; // of a CAN FD frame the identifier and its format alone
    friend bool operator==(const FrameLine&, const FrameLine&) = default;
};
// A line forwarded by the hub (without its line feed), or the body of a sending line after its
// channel; none when it is no frame line.
std::optional<FrameLine> parseFrameLine(std::string_view line);

// The lines that join the channel and ask the hub to answer once it has read them.
std::string joinLines(int channel);
inline constexpr std::string_view kPingLine = "ping:";
inline constexpr std::string_view kPongLine = "pong:";

// A line without the white space around it, as both ends read lines.
std::string_view trimmed(std::string_view line);

} // namespace platform::can::virtualbus
