// Timed reads of the RS232 port (MSComm1) of the link's ports for the bootstrap loader, outside the
// transports.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>

namespace plclink {

// Waits for input; false when none came before the time-out or a cancel. Otherwise takes all waiting
// input and gives its first byte (the rest is dropped).
bool ReadSerialByte(const LinkContext& link, std::uint8_t& value, std::uint32_t timeoutMs);
// Collects input until its last byte is "#" (true). False on time-out, on a cancel, and when the
// answer would outgrow a byte array. Time-outs above 10000 ms are counted in whole seconds of the clock.
bool ReadSerialUntilHash(const LinkContext& link, ByteArray& answer, std::uint32_t timeoutMs);

} // namespace plclink
