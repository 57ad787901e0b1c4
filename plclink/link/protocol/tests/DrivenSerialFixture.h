// Tests of the serial side of the drivers and the request layer on the driven clock: the RS232 port
// opened on a pseudo-terminal whose far end a script plays, and byte builders for the script.
#pragma once
#include "ScriptedLine.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/Rs232Interface.h"
#include "plclink/testing/TestSerialPorts.h"

#include "plclink/link/base/ByteArray.h"
#include "sim/controller/testing/PcSerialPort.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace plclink::test {

using Bytes = std::vector<std::uint8_t>;

// The controller's side of the framing as the simulator's tests write it out by hand, so that a
// mistake in the driver's own builder cannot hide in the test.
using sim::controller::testing::pcAck;
using sim::controller::testing::pcFrame;

inline Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class DrivenSerialTest : public FreshStateTest {
protected:
    void SetUp() override { openRs232Interface(line, ports.MSComm1()); }
    void TearDown() override { closeRs232Interface(); }

    std::uint32_t now() const { return window.manualClock.nowMs(); }

    // Plays a response of two frames, their acknowledges and the final one, cut after each byte count
    // in turn: receive succeeds only where both frames came whole. Without its final acknowledge a
    // whole response still counts, as the controller may omit it.
    template <typename Receive>
    void expectCutResponsesFail(const Bytes& first, const Bytes& second, Receive receive)
    {
        const std::size_t framesEnd = first.size() + second.size();
        const std::size_t total = framesEnd + 6;
        for (std::size_t cut = 0; cut <= total; ++cut) {
            SCOPED_TRACE("cut after " + std::to_string(cut) + " bytes");
            peer.play({{0, first}, {6, second}, {6, pcAck(0)}}, cut);
            ByteArray response;
            const bool whole = cut == framesEnd || cut == total;
            EXPECT_EQ(receive(response), whole);
            peer.drain();
        }
    }

    testsupport::PseudoTerminal line;
    TestSerialPorts ports;
    FakeMainWindow window;
    ScriptedLine peer{window, line, ports.MSComm1()};
};

} // namespace plclink::test
