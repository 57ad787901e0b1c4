// Timed reads of the RS232 port (MSComm1) for the bootstrap loader, outside the transports.
#pragma once
#include "plclink/link/base/ByteArray.h"

#include <cstdint>

namespace plclink {

// Waits for input; false when none came before the time-out or gCancel. Otherwise takes all waiting
// input and gives its first byte (the rest is dropped).
bool ReadSerialByte(std::uint8_t& value, std::uint32_t timeoutMs);
// Collects input until its last byte is "#" (true). False on time-out, on gCancel, and when the answer
// would outgrow a byte array. Time-outs above 10000 ms are counted in whole seconds of the clock.
bool ReadSerialUntilHash(ByteArray& answer, std::uint32_t timeoutMs);

} // namespace plclink
