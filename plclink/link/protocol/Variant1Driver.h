// The variant-1 block driver: requests and responses as acknowledged block frames over the serial
// links and as runs of CAN messages.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/SendOptions.h"

#include <cstdint>

namespace plclink {

// One frame out and its acknowledge in; after a last block also the final acknowledge. Variant 1
// knows no long wait: the options give a scan's waits and the start's pause.
bool Drv1SendBlock(const LinkContext& link, std::uint16_t block, ByteView payload, std::uint8_t last,
                   const SendOptions& options = {});
// One frame in and its acknowledge out. A serial reply of 8 bytes or fewer gives an empty payload
// and leaves block and last as they were.
bool Drv1ReceiveBlock(const LinkContext& link, std::uint16_t& block, ByteArray& payload, std::uint8_t& last,
                      const SendOptions& options = {});
// The request as block 1, the last.
bool Drv1SendRequest(const LinkContext& link, ByteView request, const SendOptions& options = {});
// Every block of the reply joined in arrival order, then the controller's final acknowledge.
bool Drv1ReceiveResponse(const LinkContext& link, ByteArray& response, const SendOptions& options = {});

} // namespace plclink
