// The byte sender and the command discipline that every bootstrap loader command shares, on the
// RS232 port (MSComm1) directly, outside the controller protocol.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>
#include <string>

namespace plclink {

// The slow mode of the byte sender (gSlowByteSend) is the image layer's shared state.

// Logged as sent, then one write per byte; in slow mode 200 passes of event processing after each.
void SendLoaderBytes(LinkContext& link, ByteView bytes);
// The data bytes of one H86 line (from character 10 on, without the checksum), as raw bytes.
void SendH86LineData(LinkContext& link, const std::string& line);
// Drops what waits in the RS232 input buffer.
void EmptyLoaderInput(LinkContext& link);
// Opens the port with the test, sends command + "#": true when the echo came within the time-out.
bool SendEchoedCommand(LinkContext& link, const ByteArray& command, std::uint32_t timeoutMs);
// Opens the port, sends command + "#": true when an answer ending in "#" came; it is not examined.
bool SendMonitorCommand(LinkContext& link, const ByteArray& command, std::uint32_t timeoutMs, ByteArray& answer);
// Up to three attempts of sending the line's text and waiting for its checksum digits and "#",
// compared exactly; each failed attempt turns slow mode on. True when the last attempt succeeded.
bool SendCheckedLine(LinkContext& link, const std::string& line, std::uint32_t timeoutMs);

} // namespace plclink
