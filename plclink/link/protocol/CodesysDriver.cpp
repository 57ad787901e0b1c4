/*
 * Carries requests, responses and serial blocks for variants 2 and 3. A request leaves through
 * BlockDriver, which on a serial line comes back to Drv2SerialSendBlock; a response is an SDO
 * upload on CAN, or a run of Drv2SerialReceiveBlock calls joined by ReceiveBlockResponse. On the
 * serial line each block must be acknowledged before the next one follows.
 */
#include "plclink/link/protocol/CodesysDriver.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/BlockDriver.h"
#include "plclink/link/protocol/BlockFrames.h"
#include "plclink/link/protocol/BlockResponse.h"
#include "plclink/link/protocol/SdoClient.h"
#include "plclink/link/serial/SerialLink.h"

namespace plclink {

namespace {

constexpr std::uint32_t kAckWaitMs = 1500;
constexpr std::uint32_t kBlockWaitMs = 3000;
constexpr std::uint32_t kLongStepMs = 1000;
constexpr int kLongStepsFromBootloader = 30;
constexpr int kLongSteps = 60;
constexpr std::uint32_t kFinalAckWaitMs = 4000;

// The acknowledge is the link's, not the service's: the first block of a transfer has it within the
// ordinary time however long the service takes; only a controller that took that block may take a
// long operation's minute over the next ones (it erases while they come).
std::uint32_t acknowledgeWaitMs(std::uint16_t block, ReplyWait wait)
{
    return wait == ReplyWait::Long && block > 1 ? kLongReplyWaitMs : kAckWaitMs;
}

} // namespace

bool Drv2SendRequest(const LinkContext& link, ByteView request, const SendOptions& options)
{
    // Works on a copy, so the caller's wait and other options carry over while only the size is
    // replaced.
    SendOptions whole = options;
    whole.transferSize = static_cast<std::uint32_t>(request.size());
    return BlockDriver::Codesys(link, kRequestObject).send(1, request, true, whole);
}

bool Drv2ReceiveResponse(const LinkContext& link, ByteArray& response, const SendOptions& options)
{
    response.clear();
    if (link.interface == ifCan)
        return SdoUpload(link, kSdoRequestIndex, kSdoResponseSubIndex, response, options);
    if (!link.onSerialLine())
        return false;
    const auto receiveBlock = [&link, &options](std::uint16_t& block, ByteArray& data, std::uint8_t& last) {
        return Drv2SerialReceiveBlock(link, block, data, last, options);
    };
    return ReceiveBlockResponse(link, response, receiveBlock, kFinalAckWaitMs);
}

bool Drv2SerialSendBlock(const LinkContext& link, std::uint16_t block, ByteView data, std::uint8_t last,
                         const SendOptions& options)
{
    SendSerialFrame(link, BuildBlockFrame(block, data, last));
    ByteArray reply;
    // Silence, a failed reception and the acknowledge of another block all end the send here; the
    // block is not repeated.
    if (!ReceiveSerialFrame(link, reply, acknowledgeWaitMs(block, options.wait)) || !IsAcknowledgeOf(reply, block))
        return false;
    // Once the last block is acknowledged, this side closes the transfer with the acknowledge of
    // block 0.
    if (last != 0)
        SendSerialFrame(link, BuildAcknowledge(0));
    return true;
}

bool Drv2SerialReceiveBlock(const LinkContext& link, std::uint16_t& block, ByteArray& data, std::uint8_t& last,
                            const SendOptions& options)
{
    ByteArray reply;
    bool received = false;
    if (options.wait == ReplyWait::Short) {
        received = ReceiveSerialFrame(link, reply, kBlockWaitMs);
    } else {
        const int steps = options.fromBootloader ? kLongStepsFromBootloader : kLongSteps;
        const bool keepAlive = !options.fromBootloader && link.variant == pvTricore;
        // Waiting in one-second steps lets a cancel take effect between them; 60 steps of 1000 ms
        // make up the minute.
        for (int step = 0; step < steps && !received && !link.cancel.requested(); ++step) {
            received = ReceiveSerialFrame(link, reply, kLongStepMs);
            // Sent only after real silence: a non-empty reply means part of a frame has arrived.
            // The cancel is tested again because it may have come during the wait.
            if (!received && reply.empty() && keepAlive && !link.cancel.requested())
                SendSerialFrame(link, BuildAcknowledge(0));
        }
    }
    if (!received)
        return false;
    // A reply of 8 bytes or fewer leaves block and last as the caller passed them, so with last
    // still 0 ReceiveBlockResponse goes on to wait for another block.
    if (!ReadBlockFrame(reply, block, data, last))
        data.clear();
    SendSerialFrame(link, BuildAcknowledge(block));
    return true;
}

} // namespace plclink
