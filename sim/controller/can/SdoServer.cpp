/*
 * Answers SDO transfers one at a time: run() takes a message, dispatch() resets the per-transfer
 * state and picks a transfer method, which pulls the client's further messages through next(). A
 * finished download goes to the model through deliver(), which stores the reply; a later upload
 * reads it and drops it only after running to its end. A message that opens something else
 * mid-transfer can be put back for run() to dispatch. Answers leave through emit(), where armed
 * faults can end the transfer, so a caller must stop when it returns false; aborts bypass it.
 */
#include "sim/controller/can/SdoServer.h"

#include <algorithm>
#include <thread>

namespace sim::controller {

using namespace std::chrono;

namespace {
constexpr std::uint16_t kRequestObject = 0x1025;
constexpr std::uint16_t kBulkObject = 0x1F50;
constexpr std::uint8_t kRequestSub = 1, kResponseSub = 3, kBulkSub = 1;

// Acknowledges are built with only their one to three meaningful bytes; the zeros fill them up to
// the fixed SDO length.
Bytes padded(Bytes message)
{
    message.resize(8, 0);
    return message;
}
} // namespace

SdoServer::SdoServer(ControllerModel& model, CanPort& port) : m_model(model), m_port(port) {}

std::optional<Bytes> SdoServer::next()
{
    if (m_pushedBack) {
        std::optional<Bytes> message = std::move(m_pushedBack);
        // Moving out of an optional leaves it engaged, so without the reset the next call would
        // hand out an emptied message.
        m_pushedBack.reset();
        return message;
    }
    for (;;) {
        std::optional<Bytes> message = m_port.receive(steady_clock::now() + kClientWait);
        if (!message || message->size() == 8)
            return message; // SDO messages are always 8 bytes; others are noise
    }
}

void SdoServer::run(std::atomic<bool>& awaitingRequest)
{
    while (!m_port.stopping()) {
        // With a message pushed back the server already has work in hand, so it does not report
        // itself as waiting.
        awaitingRequest = !m_pushedBack;
        std::optional<Bytes> message = m_pushedBack ? next() : m_port.receive(steady_clock::now() + milliseconds(100));
        awaitingRequest = false;
        if (!message || message->size() != 8 || m_model.isSilent())
            continue;
        dispatch(*message);
    }
}

// Builds the full 8 bytes, numbers in little-endian order: command 0x60 for 0x1025/1 gives 60 25
// 10 01 00 00 00 00.
Bytes SdoServer::withMux(std::uint8_t command, const Multiplexer& mux, std::uint32_t data) const
{
    Bytes message{command};
    putLe16(message, mux.index);
    message.push_back(mux.subIndex);
    putLe32(message, data);
    return message;
}

bool SdoServer::emit(Bytes message)
{
    // A controller that falls silent stops at once, also in the middle of a transfer.
    if (m_model.isSilent())
        return false;
    ++m_sent;
    // Counts the messages already sent, unlike the abort fault below: a cut at 2 lets two messages
    // out and withholds the third, while an abort at 2 takes the place of the second.
    if (fires(&Faults::cutSdoAtMessage, m_sent - 1)) {
        m_model.withholdAnswer(); // the transfer's rest never comes
        return false;
    }
    if (fires(&Faults::abortAtMessage, m_sent)) {
        abort(m_transferMux, kAbortGeneral); // segment answers carry no object of their own
        return false;
    }
    if (m_transferMux.index == kBulkObject && fires(&Faults::slowBulkAnswerAt, m_sent)) {
        holdSlowBulkAnswer();
        // The hold also ends early on silence or stop, and then the answer must not go out after
        // all.
        if (m_model.isSilent() || m_port.stopping())
            return false;
    }
    m_port.send(padded(std::move(message)));
    return true;
}

void SdoServer::holdSlowBulkAnswer()
{
    const steady_clock::time_point until = steady_clock::now() + milliseconds(m_faults.slowBulkAnswerMs);
    while (steady_clock::now() < until && !m_model.isSilent() && !m_port.stopping())
        std::this_thread::sleep_for(milliseconds(5));
}

void SdoServer::abort(const Multiplexer& mux, std::uint32_t code)
{
    if (m_model.isSilent())
        return;
    m_port.send(withMux(0x80, mux, code));
    m_model.updateCounters([](WireCounters& c) { ++c.sdoAbortsSent; });
}

// Compares for equality, so a count that is skipped never fires later. A hit clears the local copy
// and tells the model, which keeps a fault from repeating within this transfer.
bool SdoServer::fires(std::optional<int> Faults::*fault, int count)
{
    if (!(m_faults.*fault) || *(m_faults.*fault) != count)
        return false;
    (m_faults.*fault).reset();
    m_model.consumeFault(fault);
    return true;
}

// Advances m_segments on every call, armed or not. It must therefore run exactly once per segment,
// and before loseSegment is tested against the same counter.
bool SdoServer::wrongToggleNow() { return fires(&Faults::wrongToggleAt, ++m_segments); }

bool SdoServer::checkObject(const Multiplexer& mux, Access access)
{
    std::uint32_t refusal = 0;
    if (mux.index == kRequestObject) {
        if (mux.subIndex != kRequestSub && mux.subIndex != kResponseSub)
            refusal = kAbortNoSubIndex;
        else if (access == Access::Download && mux.subIndex == kResponseSub)
            refusal = kAbortReadOnly;
        else if (access == Access::Upload && mux.subIndex == kRequestSub)
            refusal = kAbortWriteOnly;
    } else if (mux.index == kBulkObject) {
        if (mux.subIndex != kBulkSub)
            refusal = kAbortNoSubIndex;
        else if (access == Access::Upload)
            refusal = kAbortWriteOnly;
    } else {
        refusal = kAbortNoObject;
    }
    if (refusal != 0)
        abort(mux, refusal);
    return refusal == 0;
}

void SdoServer::dispatch(const Bytes& message)
{
    const Multiplexer mux{static_cast<std::uint16_t>(le16At(message, 1)), message[3]};
    const std::uint8_t command = message[0];
    // The top three bits select the service, but 5 and 6 are shared with later messages of a block
    // transfer, so the low bits decide: 0xA0 opens a block upload while 0xA2 only acknowledges
    // one, and 0xC1 ends a block download rather than opening one.
    const int specifier = command >> 5;
    const bool initiate = specifier == 1 || specifier == 2 || (specifier == 5 && (command & 0x03) == 0) ||
                          (specifier == 6 && (command & 0x01) == 0);
    if (!initiate)
        return; // a segment, acknowledge or abort that belongs to no transfer of the server's
    m_faults = m_model.beginExchange();
    m_sent = 0;
    m_segments = 0;
    // Set before any answer, because emit() reads it to recognise bulk transfers and to name the
    // object in an abort.
    m_transferMux = mux;
    if (m_faults.ignoreRequests > 0) {
        m_model.withholdAnswer();
        return;
    }
    switch (specifier) {
    case 1:
        if (checkObject(mux, Access::Download))
            download(message, mux);
        break;
    case 2:
        if (checkObject(mux, Access::Upload))
            upload(mux);
        break;
    case 5:
        if (!m_model.blockTransfers())
            abort(mux, kAbortCommand);
        else if (checkObject(mux, Access::Upload))
            blockUpload(message, mux);
        break;
    case 6:
        if (!m_model.blockTransfers())
            abort(mux, kAbortCommand); // the controller refuses the block transfer probe
        else if (checkObject(mux, Access::Download))
            blockDownload(message, mux);
        break;
    }
}

void SdoServer::download(const Bytes& initiate, const Multiplexer& mux)
{
    const std::uint8_t command = initiate[0];
    const bool expedited = command & 0x02, sized = command & 0x01;
    if (expedited) {
        // The request is handed on before it is confirmed, so whoever sees the answer sees it logged.
        const std::size_t count = sized ? 4 - ((command >> 2) & 0x03) : 4;
        deliver(Bytes(initiate.begin() + 4, initiate.begin() + 4 + static_cast<std::ptrdiff_t>(count)), mux);
        emit(withMux(0x60, mux));
        return;
    }
    const std::uint32_t size = le32At(initiate, 4);
    if (!emit(withMux(0x60, mux)))
        return;
    Bytes data;
    int toggle = 0;
    for (;;) {
        const std::optional<Bytes> segment = next();
        if (!segment) {
            abort(mux, kAbortTimeout);
            return;
        }
        const std::uint8_t c = (*segment)[0];
        // A client's own abort lands here too: 0x80 gives 4, is pushed back, and dispatch() then
        // drops it because it opens no transfer.
        if ((c >> 5) != 0) {
            m_pushedBack = segment; // the client gave this transfer up and started another
            return;
        }
        if (((c >> 4) & 1) != toggle) {
            abort(mux, kAbortToggle);
            return;
        }
        // Bits 1-3 count the unused bytes at the end: 0x0B means toggle 0, five unused and last,
        // so only bytes 1 and 2 are data.
        const std::size_t unused = (c >> 1) & 0x07;
        data.insert(data.end(), segment->begin() + 1, segment->begin() + 8 - static_cast<std::ptrdiff_t>(unused));
        const bool last = c & 0x01;
        if (last && sized && data.size() != size) {
            abort(mux, kAbortLength);
            return;
        }
        // Runs before the last confirmation, as in the expedited case; if that confirmation is
        // then cut by a fault, the model has still handled the request.
        if (last)
            deliver(data, mux);
        const int answered = wrongToggleNow() ? toggle ^ 1 : toggle;
        if (!emit(Bytes{static_cast<std::uint8_t>(0x20 | (answered << 4))}) || last)
            return;
        toggle ^= 1;
    }
}

void SdoServer::blockDownload(const Bytes& initiate, const Multiplexer& mux)
{
    // The size stands in bytes 4-7 whether or not the client set the size bit.
    const std::uint32_t size = le32At(initiate, 4);
    // The sequence number has only seven bits and 0 is refused below, so a block holds 1 to 127
    // segments.
    std::uint8_t blockSize = std::clamp<std::uint8_t>(m_model.sdoBlockSize(), 1, 127);
    Bytes answer = withMux(0xA0, mux);
    answer[4] = blockSize;
    if (!emit(answer))
        return;
    Bytes data;
    int expected = 1;
    bool complete = false;
    while (!complete) {
        const std::optional<Bytes> segment = next();
        if (!segment) {
            abort(mux, kAbortTimeout);
            return;
        }
        const int sequence = (*segment)[0] & 0x7F;
        const bool last = (*segment)[0] & 0x80;
        if (sequence == 0) {
            abort(mux, kAbortCommand);
            return;
        }
        // Only the segment next in order is kept; duplicates and those after a gap are dropped.
        // With blocks of 4 and segment 3 lost, segment 4 is discarded, the acknowledge says 2, and
        // the client resends from there, numbered from 1 again.
        if (sequence == expected) {
            data.insert(data.end(), segment->begin() + 1, segment->end());
            ++expected;
        }
        if (sequence >= blockSize || last) {
            // Acknowledge the last segment received in order; the client repeats the rest.
            const Bytes ack{0xA2, static_cast<std::uint8_t>(expected - 1), blockSize};
            if (!emit(ack))
                return;
            // The last segment ends the loop only if it was itself taken in order; otherwise
            // another block must bring it again.
            complete = last && sequence == expected - 1;
            expected = 1;
        }
    }
    const std::optional<Bytes> end = next();
    // The mask leaves out bits 2-4, which hold the unused count: 0xCD passes as 0xC1 with 3
    // unused, so 14 collected bytes shrink to 11.
    if (!end || ((*end)[0] & 0xE3) != 0xC1) {
        abort(mux, end ? kAbortCommand : kAbortTimeout);
        return;
    }
    const std::size_t unused = ((*end)[0] >> 2) & 0x07;
    data.resize(data.size() >= unused ? data.size() - unused : 0);
    if (data.size() != size) {
        abort(mux, kAbortLength);
        return;
    }
    deliver(data, mux);
    emit(Bytes{0xA1});
}

// The exchange ends here only when the model gives no response; otherwise it stays open until
// responseDelivered(). The delay runs from this moment, so with 200 ms set, an upload that arrives
// 150 ms later waits only the remaining 50.
void SdoServer::deliver(const Bytes& data, const Multiplexer& mux)
{
    const Channel channel = mux.index == kBulkObject ? Channel::SdoBulk : Channel::SdoRequest;
    const ControllerModel::Reply reply = m_model.handleRequest(data, channel);
    m_response = reply.response;
    m_responseReady = steady_clock::now() + milliseconds(reply.delayMs);
    if (!m_response)
        m_model.endOfExchange();
}

// Sleeps in short steps so that a stop is noticed during a long delay. False means either that
// there is nothing to upload or that the port is stopping.
bool SdoServer::awaitResponse()
{
    if (!m_response)
        return false;
    while (steady_clock::now() < m_responseReady && !m_port.stopping())
        std::this_thread::sleep_for(milliseconds(5));
    return !m_port.stopping();
}

// Called only when an upload has run to its end; after a broken one the response stays stored and
// the client can ask for it again.
void SdoServer::responseDelivered()
{
    m_response.reset();
    m_model.endOfExchange();
}

void SdoServer::upload(const Multiplexer& mux)
{
    if (!awaitResponse()) {
        abort(mux, kAbortNoData);
        return;
    }
    const Bytes& response = *m_response;
    if (response.size() <= 4) {
        // The command carries the number of unused bytes in bits 2-3: a response of 2 bytes gives
        // 0x43 | 0x08 = 0x4B.
        Bytes answer = withMux(static_cast<std::uint8_t>(0x43 | ((4 - response.size()) << 2)), mux);
        std::copy(response.begin(), response.end(), answer.begin() + 4);
        if (emit(answer))
            responseDelivered();
        return;
    }
    if (emit(withMux(0x41, mux, static_cast<std::uint32_t>(response.size()))))
        segmentedUpload(mux);
}

void SdoServer::segmentedUpload(const Multiplexer& mux)
{
    const Bytes response = *m_response;
    int toggle = 0;
    for (std::size_t at = 0; at < response.size(); at += 7) {
        const std::optional<Bytes> request = next();
        if (!request) {
            abort(mux, kAbortTimeout);
            return;
        }
        const std::uint8_t c = (*request)[0];
        if ((c >> 5) != 3) {
            m_pushedBack = request;
            return;
        }
        if (((c >> 4) & 1) != toggle) {
            abort(mux, kAbortToggle);
            return;
        }
        const std::size_t count = std::min<std::size_t>(7, response.size() - at);
        const bool last = at + count == response.size();
        const int sent = wrongToggleNow() ? toggle ^ 1 : toggle;
        // For toggle 1 and a final piece of 3 bytes: 0x10 for the toggle, 4 unused as 0x08, and 1
        // for last make 0x19.
        Bytes segment{static_cast<std::uint8_t>((sent << 4) | (static_cast<int>(7 - count) << 1) | (last ? 1 : 0))};
        segment.insert(segment.end(), response.begin() + static_cast<std::ptrdiff_t>(at),
                       response.begin() + static_cast<std::ptrdiff_t>(at + count));
        // A lost segment: the client cannot ask again and times out.
        if (!fires(&Faults::loseSegment, m_segments) && !emit(segment))
            return;
        toggle ^= 1;
    }
    responseDelivered();
}

void SdoServer::blockUpload(const Bytes& initiate, const Multiplexer& mux)
{
    if (!awaitResponse()) {
        abort(mux, kAbortNoData);
        return;
    }
    const Bytes response = *m_response;
    int blockSize = initiate[4];
    const std::size_t switchThreshold = initiate[5];
    if (blockSize < 1 || blockSize > 127) {
        abort(mux, kAbortBlockSize);
        return;
    }
    // A threshold of 0 turns this fallback off; with 10, a response of exactly 10 bytes still
    // takes the ordinary upload.
    if (switchThreshold > 0 && response.size() <= switchThreshold) {
        upload(mux); // short data: the server answers with the ordinary upload
        return;
    }
    if (!emit(withMux(0xC2, mux, static_cast<std::uint32_t>(response.size()))))
        return;
    const std::optional<Bytes> start = next();
    if (!start || (*start)[0] != 0xA3) {
        if (start)
            m_pushedBack = start;
        return;
    }
    // Rounds up: 15 bytes need 3 segments, whose 21 bytes leave 6 unused for the end message, 0xC1
    // | 0x18 = 0xD9.
    const std::size_t segments = (response.size() + 6) / 7;
    std::size_t confirmed = 0; // segments the client acknowledged
    while (confirmed < segments) {
        for (int sequence = 1; sequence <= blockSize && confirmed + static_cast<std::size_t>(sequence) <= segments;
             ++sequence) {
            // Sequence numbers restart at 1 in each block, so the place in the response comes from
            // the confirmed count: with 4 confirmed, sequence 2 is index 5 and starts at byte 35.
            const std::size_t index = confirmed + static_cast<std::size_t>(sequence) - 1;
            const bool last = index + 1 == segments;
            Bytes segment{static_cast<std::uint8_t>(sequence | (last ? 0x80 : 0))};
            const std::size_t at = index * 7;
            segment.insert(segment.end(), response.begin() + static_cast<std::ptrdiff_t>(at),
                           response.begin() + static_cast<std::ptrdiff_t>(std::min(response.size(), at + 7)));
            // A segment lost once: the client's acknowledge tells where to go on.
            if (!fires(&Faults::loseSegment, static_cast<int>(index + 1)) && !emit(segment))
                return;
            if (last)
                break;
        }
        const std::optional<Bytes> ack = next();
        if (!ack || (*ack)[0] != 0xA2) {
            if (ack)
                m_pushedBack = ack;
            else
                abort(mux, kAbortTimeout);
            return;
        }
        const int acknowledged = (*ack)[1];
        // Checked against the size of the block just sent, so it has to come before blockSize
        // takes the client's new value.
        if (acknowledged > blockSize) {
            abort(mux, kAbortCommand);
            return;
        }
        // Going on from the confirmed count is what repeats lost segments: if 4 were sent and 2
        // acknowledged, the next block begins with the third. An acknowledge of 0 repeats the
        // whole block.
        confirmed += static_cast<std::size_t>(acknowledged);
        blockSize = std::clamp<int>((*ack)[2], 1, 127);
    }
    const std::size_t unused = segments * 7 - response.size();
    if (!emit(Bytes{static_cast<std::uint8_t>(0xC1 | (unused << 2))}))
        return;
    const std::optional<Bytes> end = next();
    if (end && (*end)[0] != 0xA1)
        m_pushedBack = end;
    responseDelivered(); // the client holds every byte, whether or not it answers the end
}

} // namespace sim::controller
