#include "plclink/link/protocol/BlockResponse.h"

#include "plclink/link/base/GlobalState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/protocol/BlockFrames.h"
#include "plclink/link/serial/SerialLink.h"

namespace plclink {

bool ReceiveBlockResponse(ByteArray& response, BlockReceiver receiveBlock, std::uint32_t finalAckWaitMs)
{
    response.clear();
    std::uint16_t block = 0;
    std::uint8_t last = 0;
    while (last == 0) {
        ByteArray payload;
        if (!receiveBlock(block, payload, last) || response.size() + payload.size() > kMaxByteArrayLength)
            return false;
        response.insert(response.end(), payload.begin(), payload.end());
        if (MainWindowServices* window = MainWindow())
            window->processEvents();
    }
    return AwaitFinalAcknowledge(finalAckWaitMs);
}

bool AwaitFinalAcknowledge(std::uint32_t timeoutMs)
{
    ByteArray reply;
    const bool received = gInterface == 2 ? ReceiveCanMessage(gCanIdFromPlc, reply, timeoutMs)
                                          : ReceiveSerialFrame(reply, timeoutMs);
    if (received)
        return IsAcknowledgeOf(reply, 0);
    // Nothing at all within the wait: the controller may skip it. A reply cut short is not nothing.
    return !gCancel && reply.empty();
}

} // namespace plclink
