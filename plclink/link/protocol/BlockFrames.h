// The block frame and the acknowledges of the controller protocol (variant 1 on every interface,
// variants 2 and 3 on the serial links), as pure functions.
#pragma once
#include "plclink/link/base/ByteArray.h"

#include <cstdint>

namespace plclink {

// A frame is this header and its payload: 0xAA 0xAA, length, block number, checksum, last flag.
inline constexpr std::size_t kBlockFrameHeader = 8;

// The frame with its checksum: the low 8 bits of the sum of all its bytes, byte 6 counted as 0.
ByteArray BuildBlockFrame(std::uint16_t block, ByteView payload, std::uint8_t last);
// 0x55 0x55 0x0A 0x00 and the block number; block 0 is the final acknowledge.
ByteArray BuildAcknowledge(std::uint16_t block);
// Exactly the 6-byte acknowledge of that block.
bool IsAcknowledgeOf(ByteView reply, std::uint16_t block);

// A received reply of more than 8 bytes read as a frame: its block number, last flag and the
// payload its length word gives (cut at the end of the reply). The checksum is not examined.
// False, and nothing changed, for a shorter reply.
bool ReadBlockFrame(ByteView reply, std::uint16_t& block, ByteArray& payload, std::uint8_t& last);

} // namespace plclink
