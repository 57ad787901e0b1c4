// A response as block frames, for both block drivers: every block until the last, then the
// controller's final acknowledge.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>
#include <functional>

namespace plclink {

// One block in and acknowledged: its number, payload and last flag.
using BlockReceiver = std::function<bool(std::uint16_t& block, ByteArray& payload, std::uint8_t& last)>;

// Joins the blocks' payloads in arrival order, processing window events after each block, then
// waits finalAckWaitMs for the final acknowledge. A failed block or a response beyond the largest
// byte array fails it.
bool ReceiveBlockResponse(const LinkContext& link, ByteArray& response, const BlockReceiver& receiveBlock,
                          std::uint32_t finalAckWaitMs);

// The final acknowledge after a response, on CAN as on serial: a reply must be exactly the final
// acknowledge; silence for the whole wait still counts as success; a cancel, a bad start, a part or
// a CAN message without frame bytes does not.
bool AwaitFinalAcknowledge(const LinkContext& link, std::uint32_t timeoutMs);

} // namespace plclink
