/*
 * Feeds a byte sequence to the RS232 port through one pseudo-terminal that is opened on first use
 * and shared by later objects. The constructor opens the port and schedules the chunks on the
 * window's manual clock, and deliver writes each one when its moment comes. As the terminal
 * outlives the object, leftovers are drained at both ends of its life.
 */
#include "fuzz/plclink/FakeSerialLine.h"

#include "fuzz/support/FuzzCheck.h"
#include "platform/comm/CommControl.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/base/LinkState.h"

namespace fuzz {

namespace {

constexpr int kPort = 3;
constexpr std::uint32_t kChunkGapMs = 2;

const testsupport::PseudoTerminal& line()
{
    static const testsupport::PseudoTerminal pty;
    return pty;
}

} // namespace

FakeSerialLine::FakeSerialLine(std::span<const std::uint8_t> bytes, std::uint8_t chunkChoice)
{
    plclink::ResetGlobalState();
    plclink::gInterface = plclink::ifRs232;
    line().readAvailable();
    m_window = std::make_unique<plclink::test::FakeMainWindow>();
    platform::setComPortPath(kPort, line().slavePath());
    m_ports.MSComm1().setCommPort(kPort);
    expect(m_ports.MSComm1().setPortOpen(true), "the pseudo-terminal opens as the RS232 port");
    m_ports.MSComm1().Input(); // what an earlier run left unread
    // Choice 3 gives chunks of 4, so 10 bytes arrive as 4, 4 and 2, due 2, 4 and 6 ms from now.
    const std::size_t chunk = 1 + chunkChoice % 64;
    std::uint32_t at = m_window->manualClock.nowMs();
    for (std::size_t from = 0; from < bytes.size(); from += chunk) {
        at += kChunkGapMs;
        const auto part = bytes.subspan(from, std::min(chunk, bytes.size() - from));
        // The chunk is a view, not a copy, so the caller's bytes must stay alive while the clock
        // can still run this.
        m_window->at(at, [this, part] { deliver(part); });
    }
}

FakeSerialLine::~FakeSerialLine()
{
    m_ports.MSComm1().setPortOpen(false);
    platform::clearComPortPaths();
    line().readAvailable();
}

// Writes the chunk and waits until the port holds it, as a wire would have delivered it by now.
void FakeSerialLine::deliver(std::span<const std::uint8_t> chunk)
{
    platform::CommControl& port = m_ports.MSComm1();
    // Counted before the write, since unread bytes of earlier chunks may still be waiting.
    const int before = port.InBufferCount();
    line().write(std::vector<std::uint8_t>(chunk.begin(), chunk.end()));
    expect(
        testsupport::waitUntil([&] { return port.InBufferCount() >= before + static_cast<int>(chunk.size()); }, 5000),
        "the pseudo-terminal delivers what was written");
}

} // namespace fuzz
