/*
 * Serves one exchange at a time: run waits for a first frame, serveRequest collects and
 * acknowledges the rest, the model works out the reply, and sendResponse sends it block by block.
 * A frame that arrives where an acknowledge was due goes into the single slot m_pushedBack, which
 * ends the current answer and opens the next exchange. The faults are fetched once at the start of
 * an exchange and used up in that copy.
 */
#include "sim/controller/block/BlockServer.h"

#include <algorithm>

namespace sim::controller {

using namespace std::chrono;

BlockServer::BlockServer(ControllerModel& model, UnitLine& line, Channel channel)
    : m_model(model), m_line(line), m_channel(channel)
{
}

std::optional<WireUnit> BlockServer::next(milliseconds wait)
{
    if (m_pushedBack) {
        std::optional<WireUnit> unit = std::move(m_pushedBack);
        // Moving out of an optional leaves it engaged, so without the reset the same frame would
        // be served again.
        m_pushedBack.reset();
        return unit;
    }
    return m_line.nextUnit(steady_clock::now() + wait);
}

void BlockServer::run(std::atomic<bool>& awaitingRequest)
{
    while (!m_line.stopping()) {
        // With a frame already pushed back the server is not idle, even though it is between
        // exchanges.
        awaitingRequest = !m_pushedBack;
        // The short wait lets the loop notice a stop request even when the line is quiet.
        std::optional<WireUnit> unit = next(milliseconds(100));
        awaitingRequest = false;
        if (!unit || m_model.isSilent())
            continue;
        if (unit->kind == WireUnit::Kind::Ack) {
            m_model.updateCounters([](WireCounters& c) { ++c.strayAcks; });
            continue;
        }
        serveRequest(*unit);
    }
}

void BlockServer::abandon()
{
    m_model.updateCounters([](WireCounters& c) { ++c.abandonedResponses; });
}

// The budget runs across all sends of one response. With 10 bytes left, a 12-byte frame goes out
// as its first 10 bytes and the result is false; a 10-byte frame goes out whole, and the next send
// fails with nothing sent.
bool BlockServer::sendLimited(const Bytes& bytes)
{
    if (!m_faults.cutResponseAtByte) {
        m_line.send(bytes);
        return true;
    }
    std::size_t& budget = *m_faults.cutResponseAtByte;
    if (budget >= bytes.size()) {
        budget -= bytes.size();
        m_line.send(bytes);
        return true;
    }
    if (budget > 0)
        m_line.send(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(budget)));
    budget = 0;
    return false;
}

void BlockServer::serveRequest(const WireUnit& first)
{
    m_faults = m_model.beginExchange();
    if (m_faults.ignoreRequests > 0) {
        m_model.withholdAnswer();
        return;
    }
    // A controller that falls silent stops at once, also in the middle of a request.
    const auto acknowledge = [this](std::uint16_t block) {
        if (m_model.isSilent())
            return false;
        const bool wrong = m_faults.wrongAckBlocks > 0;
        // Cleared at once, so just the first acknowledge of an exchange is wrong: block 1 is
        // acknowledged as 2.
        m_faults.wrongAckBlocks = 0;
        m_line.send(makeAck(static_cast<std::uint16_t>(wrong ? block + 1 : block)));
        return true;
    };

    Bytes request = first.payload;
    // Keeps the size of each block, since joining the payloads loses the borders that the model is
    // told about.
    std::vector<std::size_t> blocks{first.payload.size()};
    if (!acknowledge(first.block))
        return;
    bool last = first.last;
    while (!last) {
        std::optional<WireUnit> unit = next(kNextBlockWait);
        if (!unit)
            return; // the PC gave up in the middle of its request
        if (unit->kind == WireUnit::Kind::Ack) {
            m_model.updateCounters([](WireCounters& c) { ++c.strayAcks; });
            continue;
        }
        request.insert(request.end(), unit->payload.begin(), unit->payload.end());
        blocks.push_back(unit->payload.size());
        if (!acknowledge(unit->block))
            return;
        last = unit->last;
    }
    // The PC closes its request with the final acknowledge; only then may the answer follow.
    if (std::optional<WireUnit> closing = next(kFinalAckWait)) {
        // Block 0 marks the final acknowledge. If none comes in time, the request is still
        // handled.
        if (closing->kind == WireUnit::Kind::Ack && closing->block == 0)
            m_model.updateCounters([](WireCounters& c) { ++c.finalAcksReceived; });
        else if (closing->kind == WireUnit::Kind::Ack)
            m_model.updateCounters([](WireCounters& c) { ++c.strayAcks; });
        else
            m_pushedBack = std::move(closing);
    }

    // Runs even when a new frame has been pushed back, so the request takes effect although its
    // answer is then not sent.
    const ControllerModel::Reply reply = m_model.handleRequest(request, m_channel, std::move(blocks));
    if (reply.response && !m_pushedBack) {
        // While it works the controller ignores keep-alive acknowledges; a new frame ends the wait.
        const auto ready = steady_clock::now() + milliseconds(reply.delayMs);
        while (steady_clock::now() < ready && !m_line.stopping()) {
            // Reads the line directly, as the slot is known to be empty here.
            std::optional<WireUnit> unit = m_line.nextUnit(ready);
            if (unit && unit->kind == WireUnit::Kind::Ack)
                m_model.updateCounters([](WireCounters& c) { ++c.strayAcks; });
            else if (unit) {
                m_pushedBack = std::move(unit);
                break;
            }
        }
        // One that fell silent while it worked sends nothing.
        if (!m_model.isSilent() && (m_pushedBack || !sendResponse(*reply.response)))
            abandon();
    }
    m_model.endOfExchange();
}

bool BlockServer::sendResponse(const Bytes& response)
{
    const std::size_t blockSize = m_model.responseBlockSize();
    // Rounds up, and an empty response still gets one empty frame to carry the last flag. With a
    // block size of 4096, 4096 bytes make one block and 4097 make two.
    const std::size_t blocks = std::max<std::size_t>(1, (response.size() + blockSize - 1) / blockSize);
    for (std::size_t i = 0; i < blocks; ++i) {
        const std::size_t from = std::min(response.size(), i * blockSize);
        const std::size_t to = std::min(response.size(), (i + 1) * blockSize);
        // Numbering starts at 1 because 0 is kept for the final acknowledge.
        const auto block = static_cast<std::uint16_t>(i + 1);
        const std::span<const std::uint8_t> payload(response.data() + from, to - from);
        if (!sendLimited(makeFrame(block, i + 1 == blocks, payload))) {
            m_model.withholdAnswer(); // the rest of the answer never comes
            return false;
        }
        for (;;) {
            std::optional<WireUnit> unit = next(kAckWait);
            // Nothing is sent twice: a missing acknowledge ends the response.
            if (!unit)
                return false;
            if (unit->kind == WireUnit::Kind::Frame) {
                m_pushedBack = std::move(unit);
                return false;
            }
            if (unit->block == block)
                break;
            // An acknowledge for block 0 is passed over as a keep-alive, and the wait then starts
            // afresh.
            if (unit->block != 0)
                return false; // an acknowledge for another block
            m_model.updateCounters([](WireCounters& c) { ++c.strayAcks; });
        }
    }
    if (m_faults.dropFinalAcks > 0) {
        m_model.withholdAnswer(); // the PC waits for an acknowledge that never comes
        // Counts as sent, so the caller does not record an abandoned response.
        return true;
    }
    return sendLimited(makeAck(0));
}

} // namespace sim::controller
