#include "plclink/link/protocol/BlockResponse.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/BlockFrames.h"
#include "plclink/link/serial/SerialLink.h"

namespace plclink {

bool ReceiveBlockResponse(const LinkContext& link, ByteArray& response, const BlockReceiver& receiveBlock,
                          std::uint32_t finalAckWaitMs)
{
    response.clear();
    std::uint16_t block = 0;
    std::uint8_t last = 0;
    while (last == 0) {
        ByteArray payload;
        if (!receiveBlock(block, payload, last) || response.size() + payload.size() > kMaxByteArrayLength)
            return false;
        response.insert(response.end(), payload.begin(), payload.end());
        link.feedback.processPendingWindowEvents();
    }
    return AwaitFinalAcknowledge(link, finalAckWaitMs);
}

bool AwaitFinalAcknowledge(const LinkContext& link, std::uint32_t timeoutMs)
{
    // The controller may leave the final acknowledge out, so silence for the whole wait closes the
    // response too; anything else heard, whole or not, must be the final acknowledge.
    ByteArray reply;
    if (link.interface == ifCan) {
        switch (ReceiveCanReply(link, CanIdsOf(link).fromPlc, reply, timeoutMs)) {
        case CanReply::Complete: return IsAcknowledgeOf(reply, 0);
        case CanReply::Silence: return true;
        case CanReply::Failed: return false;
        }
    }
    if (ReceiveSerialFrame(link, reply, timeoutMs))
        return IsAcknowledgeOf(reply, 0);
    return !link.cancel.requested() && reply.empty();
}

} // namespace plclink
