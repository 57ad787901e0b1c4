// The driver of variants 2 and 3: requests as SDO downloads to 0x1025/1 and responses as uploads
// from 0x1025/3 on CAN, bulk data to 0x1F50/1; on the serial links the block frames of variant 1
// with their own waits and the keep-alive of long operations.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/SendOptions.h"

#include <cstdint>

namespace plclink {

// The request as the whole of one transfer, announced with its own length.
bool Drv2SendRequest(const LinkContext& link, ByteView request, const SendOptions& options = {});
bool Drv2ReceiveResponse(const LinkContext& link, ByteArray& response, const SendOptions& options = {});

// The acknowledge of block 1 is awaited 1500 ms, a long wait's of a later block a minute.
bool Drv2SerialSendBlock(const LinkContext& link, std::uint16_t block, ByteView data, std::uint8_t last,
                         const SendOptions& options);
// A long wait goes in steps of a second, up to 30 from the bootloader taking a run-time system and
// 60 else; in variant 3 each empty step of the 60 sends the final acknowledge to keep the link alive.
bool Drv2SerialReceiveBlock(const LinkContext& link, std::uint16_t& block, ByteArray& data, std::uint8_t& last,
                            const SendOptions& options);

} // namespace plclink
