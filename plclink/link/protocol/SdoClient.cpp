#include "plclink/link/protocol/SdoClient.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/can/CanLink.h"

#include <algorithm>
#include <array>
#include <optional>

namespace plclink {

namespace {

constexpr std::uint32_t kShortWaitMs = 1500;
constexpr int kUploadInitiateAttempts = 3;
constexpr std::uint8_t kUploadSwitchThreshold = 8;
constexpr std::size_t kSegmentBytes = 7;
constexpr std::uint8_t kMaxBlockSize = 127;

using Multiplexer = std::array<std::uint8_t, 3>;

// The general error of the SDO abort codes: the client gives the transfer up.
constexpr std::uint32_t kAbortGivenUp = 0x08000000;

// The transfer begun with the server and not seen to end, which a cancel gives up with an abort.
std::optional<Multiplexer> s_openTransfer;
const ModuleStateReset s_reset{StateLayer::Protocol, [] { s_openTransfer.reset(); }};

Multiplexer multiplexerOf(std::uint16_t index, std::uint16_t subIndex)
{
    return {static_cast<std::uint8_t>(index & 0xFF), static_cast<std::uint8_t>(index >> 8),
            static_cast<std::uint8_t>(subIndex & 0xFF)};
}

// Every answer of the bulk object may take the minute of a flash erase, the initiate's first: a
// controller erases its program memory before it takes a transfer. A request's answers come in the
// ordinary time, also in a long operation.
std::uint32_t downloadWait(std::uint16_t index) { return index == kSdoBulkIndex ? kLongReplyWaitMs : kShortWaitMs; }

std::uint32_t uploadWait(std::uint16_t index, ReplyWait wait)
{
    if (index == kSdoBulkIndex || (index == kSdoRequestIndex && wait == ReplyWait::Long))
        return kLongReplyWaitMs;
    return kShortWaitMs;
}

// The command byte and up to 7 more, padded with 0 to the 8 bytes of every SDO message.
ByteArray message(std::uint8_t command, ByteView rest = {})
{
    ByteArray m(8, 0);
    m[0] = command;
    std::copy_n(rest.begin(), std::min<std::size_t>(rest.size(), 7), m.begin() + 1);
    return m;
}

ByteArray withMultiplexer(std::uint8_t command, const Multiplexer& mux, ByteView data = {})
{
    ByteArray m = message(command, mux);
    std::copy_n(data.begin(), std::min<std::size_t>(data.size(), 4), m.begin() + 4);
    return m;
}

ByteArray sizeBytes(std::uint32_t size) { return DWordToBytes(static_cast<double>(size)); }

bool send(const LinkContext& link, const ByteArray& m) { return SendCanMessage(link, CanIdsOf(link).toPlc, m); }
bool receive(const LinkContext& link, ByteArray& answer, std::uint32_t waitMs)
{
    return ReceiveCanMessage(link, CanIdsOf(link).fromPlc, answer, waitMs);
}

bool multiplexerMatches(const ByteArray& answer, const Multiplexer& mux)
{
    return answer.size() >= 4 && std::equal(mux.begin(), mux.end(), answer.begin() + 1);
}

bool beginsWith(const ByteArray& answer, std::uint8_t command, const Multiplexer& mux)
{
    return !answer.empty() && answer[0] == command && multiplexerMatches(answer, mux);
}

bool validBlockSize(std::uint8_t size) { return size >= 1 && size <= kMaxBlockSize; }

// Takes a download's data on: the first block replaces what waits, later ones are appended.
bool takeDownloadData(SdoDownloadState& state, std::uint16_t block, ByteView data)
{
    if (block == 1) {
        if (data.empty() || data.size() > kMaxSdoPending)
            return false;
        state.pending.assign(data.begin(), data.end());
        return true;
    }
    if (state.pending.size() + data.size() > kMaxSdoPending)
        return false;
    state.pending.insert(state.pending.end(), data.begin(), data.end());
    return true;
}

// One segment of a segmented download and its answer, which carries the segment's toggle.
bool downloadSegment(const LinkContext& link, SdoDownloadState& state, std::size_t count, bool lastSegment,
                     std::uint32_t waitMs)
{
    auto command = static_cast<std::uint8_t>(state.toggle << 4);
    if (lastSegment)
        command = static_cast<std::uint8_t>(command + 2 * (kSegmentBytes - count) + 1);
    send(link, message(command, ByteView(state.pending).first(count)));
    state.pending.erase(state.pending.begin(), state.pending.begin() + static_cast<std::ptrdiff_t>(count));
    const auto expected = static_cast<std::uint8_t>(0x20 + (state.toggle << 4));
    state.toggle ^= 1;
    ByteArray answer;
    return receive(link, answer, waitMs) && !answer.empty() && answer[0] == expected;
}

// The server's acknowledge of the block-download segment just sent; it may change the block size.
bool awaitBlockDownloadAck(const LinkContext& link, SdoDownloadState& state, std::uint32_t waitMs, bool moreToCome)
{
    ByteArray answer;
    if (!receive(link, answer, waitMs) || answer.size() < 3 || answer[0] != 0xA2 || answer[1] != state.sequence)
        return false;
    // A block size out of range would run the sequence numbers into the last-segment bit.
    if (moreToCome && !validBlockSize(answer[2]))
        return false;
    state.blockSize = answer[2];
    state.sequence = 0;
    return true;
}

bool appendWithinLimit(ByteArray& data, ByteView bytes)
{
    if (data.size() + bytes.size() > kMaxByteArrayLength)
        return false;
    data.insert(data.end(), bytes.begin(), bytes.end());
    return true;
}

// An upload after the server's initiate answer: expedited data in the answer, or segments.
bool finishUpload(const LinkContext& link, const ByteArray& initiateAnswer, const Multiplexer& mux,
                  std::uint32_t waitMs, ByteArray& data)
{
    if (initiateAnswer[0] & 0x02) {
        const std::size_t unused = (initiateAnswer[0] >> 2) & 0x03;
        data.assign(initiateAnswer.begin() + 4, initiateAnswer.begin() + 8 - static_cast<std::ptrdiff_t>(unused));
        s_openTransfer.reset();
        return true;
    }
    for (std::uint8_t toggle = 0;; toggle ^= 1) {
        send(link, withMultiplexer(static_cast<std::uint8_t>(0x60 + (toggle << 4)), mux));
        ByteArray segment;
        if (!receive(link, segment, waitMs))
            return false;
        const std::size_t unused = (segment[0] >> 1) & 0x07;
        if (!appendWithinLimit(data, ByteView(segment).subspan(1, kSegmentBytes - unused)))
            return false;
        if (((segment[0] >> 4) & 1) != toggle)
            return false;
        if (segment[0] & 0x01) {
            s_openTransfer.reset();
            return true;
        }
    }
}

// The initiate is asked again for a lost message, but not after a long wait ran out: the controller
// had its minute, and two more would make it three.
bool plainUpload(const LinkContext& link, const Multiplexer& mux, std::uint32_t waitMs, ByteArray& data)
{
    for (int attempt = 0; attempt < kUploadInitiateAttempts; ++attempt) {
        ByteArray answer;
        s_openTransfer = mux;
        if (!send(link, withMultiplexer(0x40, mux)))
            continue;
        if (!receive(link, answer, waitMs)) {
            if (waitMs == kLongReplyWaitMs)
                return false;
            continue;
        }
        if (multiplexerMatches(answer, mux))
            return finishUpload(link, answer, mux, waitMs, data);
    }
    return false;
}

// The segments of a block upload after the server's initiate answer, then its end request.
bool blockUploadSegments(const LinkContext& link, std::uint32_t waitMs, ByteArray& data)
{
    if (!send(link, message(0xA3)))
        return false;
    std::uint8_t expected = 1;
    for (bool complete = false; !complete;) {
        ByteArray segment;
        if (!receive(link, segment, waitMs))
            return false;
        const std::uint8_t sequence = segment[0] & 0x7F;
        const bool lastSegment = segment[0] & 0x80;
        const bool inOrder = sequence == expected;
        if (inOrder) {
            if (!appendWithinLimit(data, ByteView(segment).subspan(1)))
                return false;
            ++expected;
        }
        if (sequence < kSdoUploadBlockSize && !lastSegment)
            continue;
        // The acknowledge names the last segment received in order, so the server repeats the rest.
        const std::uint8_t acknowledged[] = {static_cast<std::uint8_t>(expected - 1), kSdoUploadBlockSize};
        if (!send(link, message(0xA2, acknowledged)))
            return false;
        complete = lastSegment && inOrder;
        expected = 1;
    }
    ByteArray end;
    if (!receive(link, end, waitMs) || (end[0] & 0xE0) != 0xC0)
        return false;
    const std::size_t unused = (end[0] >> 2) & 0x07;
    data.resize(data.size() - std::min(unused, data.size()));
    return send(link, message(0xA1));
}

bool blockUpload(const LinkContext& link, const Multiplexer& mux, std::uint32_t waitMs, ByteArray& data)
{
    const std::uint8_t parameters[] = {kSdoUploadBlockSize, kUploadSwitchThreshold, 0, 0};
    s_openTransfer = mux;
    send(link, withMultiplexer(0xA0, mux, parameters));
    ByteArray answer;
    if (!receive(link, answer, waitMs))
        return false;
    if (beginsWith(answer, 0xC2, mux)) {
        if (!blockUploadSegments(link, waitMs, data))
            return false;
        s_openTransfer.reset();
        return true;
    }
    // The server switched to an ordinary upload because the data is short.
    if ((answer[0] >> 5) == 2)
        return finishUpload(link, answer, mux, waitMs, data);
    return false;
}

} // namespace

bool SdoDownload(const LinkContext& link, SdoDownloadState& state, std::uint16_t index, std::uint16_t subIndex,
                 std::uint16_t block, ByteView data, std::uint8_t last, const SendOptions& options)
{
    const Multiplexer mux = multiplexerOf(index, subIndex);
    const std::uint32_t waitMs = ReplyWaitMs(ifCan, options, downloadWait(index));
    if (!takeDownloadData(state, block, data))
        return false;
    if (block == 1) {
        state.toggle = 0;
        // Expedited only when this block is the whole transfer; the first block of several opens
        // a segmented one, so the blocks after it still have a transfer to join.
        const bool expedited = state.pending.size() <= 4 && last != 0;
        ByteArray initiate;
        if (expedited)
            initiate =
                withMultiplexer(static_cast<std::uint8_t>(0x23 + 4 * (4 - state.pending.size())), mux, state.pending);
        else
            initiate = withMultiplexer(0x21, mux, sizeBytes(options.transferSize));
        s_openTransfer = mux;
        send(link, initiate);
        ByteArray answer;
        if (!receive(link, answer, waitMs) || !beginsWith(answer, 0x60, mux))
            return false;
        if (expedited) {
            state.pending.clear();
            s_openTransfer.reset();
            return true;
        }
    }
    while (state.pending.size() > kSegmentBytes)
        if (!downloadSegment(link, state, kSegmentBytes, false, waitMs))
            return false;
    if (last == 0)
        return true;
    if (!downloadSegment(link, state, state.pending.size(), true, waitMs))
        return false;
    s_openTransfer.reset();
    return true;
}

bool SdoBlockDownload(const LinkContext& link, SdoDownloadState& state, std::uint16_t index, std::uint16_t subIndex,
                      std::uint16_t block, ByteView data, std::uint8_t last, const SendOptions& options)
{
    const Multiplexer mux = multiplexerOf(index, subIndex);
    const std::uint32_t waitMs = ReplyWaitMs(ifCan, options, downloadWait(index));
    const auto fail = [&state] {
        state.sequence = 0;
        return false;
    };
    if (!takeDownloadData(state, block, data))
        return fail();
    if (block == 1) {
        state.sequence = 0;
        s_openTransfer = mux;
        ByteArray answer;
        if (!send(link, withMultiplexer(0xC0, mux, sizeBytes(options.transferSize))) ||
            !receive(link, answer, waitMs) || !beginsWith(answer, 0xA0, mux) || !validBlockSize(answer[4]))
            return fail();
        state.blockSize = answer[4];
    }
    while (state.pending.size() > kSegmentBytes) {
        ++state.sequence;
        const bool sent = send(link, message(state.sequence, ByteView(state.pending).first(kSegmentBytes)));
        state.pending.erase(state.pending.begin(), state.pending.begin() + static_cast<std::ptrdiff_t>(kSegmentBytes));
        if (!sent || (state.sequence == state.blockSize && !awaitBlockDownloadAck(link, state, waitMs, true)))
            return fail();
    }
    if (last == 0)
        return true;
    ++state.sequence;
    const std::size_t pad = kSegmentBytes - state.pending.size();
    const bool sent = send(link, message(static_cast<std::uint8_t>(state.sequence + 0x80), state.pending));
    state.pending.clear();
    if (!sent || !awaitBlockDownloadAck(link, state, waitMs, false))
        return fail();
    ByteArray answer;
    if (!send(link, message(static_cast<std::uint8_t>(0xC1 + 4 * pad))) || !receive(link, answer, waitMs) ||
        answer[0] != 0xA1)
        return fail();
    state.sequence = 0;
    s_openTransfer.reset();
    return true;
}

bool SdoUpload(const LinkContext& link, std::uint16_t index, std::uint16_t subIndex, ByteArray& data,
               const SendOptions& options)
{
    data.clear();
    const Multiplexer mux = multiplexerOf(index, subIndex);
    const std::uint32_t waitMs = ReplyWaitMs(ifCan, options, uploadWait(index, options.wait));
    return link.canBlockActive ? blockUpload(link, mux, waitMs, data) : plainUpload(link, mux, waitMs, data);
}

void SdoAbortOpenTransfer(const LinkContext& link)
{
    if (!s_openTransfer)
        return;
    send(link, withMultiplexer(0x80, *s_openTransfer, sizeBytes(kAbortGivenUp)));
    s_openTransfer.reset();
}

} // namespace plclink
