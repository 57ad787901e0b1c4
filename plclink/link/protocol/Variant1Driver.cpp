/*
 * Carries requests and responses as numbered block frames, each answered by an acknowledge, over a
 * serial line or CAN. A request goes out as the single block 1, and after a last block an
 * acknowledge of block 0 closes the exchange. For a response, Drv1ReceiveBlock is handed as a
 * callback to ReceiveBlockResponse, which gathers the blocks. The link's interface picks the
 * transport at each step.
 */
#include "plclink/link/protocol/Variant1Driver.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/BlockFrames.h"
#include "plclink/link/protocol/BlockResponse.h"
#include "plclink/link/serial/SerialLink.h"

namespace plclink {

namespace {

constexpr std::uint32_t kAckWaitMs = 4000;
constexpr std::uint32_t kCanBlockWaitMs = 4000;
constexpr std::uint32_t kSerialBlockWaitMs = 3000;
constexpr std::uint32_t kCanAckPauseMs = 200;

} // namespace

bool Drv1SendBlock(const LinkContext& link, std::uint16_t block, ByteView payload, std::uint8_t last,
                   const SendOptions& options)
{
    const ByteArray frame = BuildBlockFrame(block, payload, last);
    ByteArray reply;
    bool acknowledged = false;
    if (link.interface == ifCan)
        acknowledged = SendCanMessage(link, CanIdsOf(link).toPlc, frame) &&
                       ReceiveCanMessage(link, CanIdsOf(link).fromPlc, reply, ReplyWaitMs(ifCan, options, kAckWaitMs));
    else {
        SendSerialFrame(link, frame);
        acknowledged = ReceiveSerialFrame(link, reply, kAckWaitMs);
    }
    // An acknowledge that names another block counts as none, and the block is not sent again
    // here.
    if (!acknowledged || !IsAcknowledgeOf(reply, block))
        return false;
    // More blocks follow, so the exchange must not be closed yet.
    if (last == 0)
        return true;
    const ByteArray finalAck = BuildAcknowledge(0);
    if (link.interface != ifCan) {
        SendSerialFrame(link, finalAck);
        return true;
    }
    if (options.pauseBeforeFinalAcknowledge)
        link.feedback.waitMs(kCanAckPauseMs);
    return SendCanMessage(link, CanIdsOf(link).toPlc, finalAck);
}

bool Drv1ReceiveBlock(const LinkContext& link, std::uint16_t& block, ByteArray& payload, std::uint8_t& last,
                      const SendOptions& options)
{
    ByteArray reply;
    if (link.interface == ifCan) {
        if (!ReceiveCanMessage(link, CanIdsOf(link).fromPlc, reply, ReplyWaitMs(ifCan, options, kCanBlockWaitMs)))
            return false;
        // The size test comes first because bytes 2 and 3 hold the payload length, low byte first:
        // 01 00 is one byte, so the reply needs the header plus one. A longer reply passes.
        if (reply.size() < 4 || reply[0] != 0xAA || reply[1] != 0xAA ||
            reply.size() < static_cast<std::size_t>(reply[2] | (reply[3] << 8)) + kBlockFrameHeader)
            return false;
        ReadBlockFrame(reply, block, payload, last);
        return SendCanMessage(link, CanIdsOf(link).toPlc, BuildAcknowledge(block));
    }
    if (!ReceiveSerialFrame(link, reply, kSerialBlockWaitMs))
        return false;
    // An unreadable serial reply still returns true, with an empty payload, and the block
    // acknowledged is then the number the caller passed in.
    if (!ReadBlockFrame(reply, block, payload, last))
        payload.clear();
    SendSerialFrame(link, BuildAcknowledge(block));
    return true;
}

bool Drv1SendRequest(const LinkContext& link, ByteView request, const SendOptions& options)
{
    return Drv1SendBlock(link, 1, request, 1, options);
}

bool Drv1ReceiveResponse(const LinkContext& link, ByteArray& response, const SendOptions& options)
{
    const auto receiveBlock = [&link, &options](std::uint16_t& block, ByteArray& payload, std::uint8_t& last) {
        return Drv1ReceiveBlock(link, block, payload, last, options);
    };
    // The closing acknowledge gets 4000 ms, or 500 ms for a scan on CAN.
    return ReceiveBlockResponse(link, response, receiveBlock, ReplyWaitMs(link.interface, options, kAckWaitMs));
}

} // namespace plclink
