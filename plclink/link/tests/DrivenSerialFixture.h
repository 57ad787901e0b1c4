// Tests of the serial side of the drivers and the request layer on the driven clock: the RS232 port
// opened on a pseudo-terminal whose far end a script plays, and byte builders for the script.
#pragma once
#include "FakeMainWindow.h"
#include "ScriptedLine.h"

#include "plclink/link/GlobalState.h"
#include "plclink/link/Interface.h"
#include "platform/comm/CommControl.h"

#include <gtest/gtest.h>

#include <vector>

namespace plclink::testing {

using Bytes = std::vector<std::uint8_t>;

// The controller's side of the framing, written out here so that a mistake in the driver's own
// builder cannot hide in the test.
inline Bytes frameOf(std::uint16_t block, const Bytes& payload, std::uint8_t last)
{
    Bytes f{0xAA, 0xAA, static_cast<std::uint8_t>(payload.size()), static_cast<std::uint8_t>(payload.size() >> 8),
            static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8), 0, last};
    f.insert(f.end(), payload.begin(), payload.end());
    unsigned sum = 0;
    for (const std::uint8_t b : f)
        sum += b;
    f[6] = static_cast<std::uint8_t>(sum);
    return f;
}

inline Bytes ackOf(std::uint16_t block)
{
    return {0x55, 0x55, 0x0A, 0x00, static_cast<std::uint8_t>(block), static_cast<std::uint8_t>(block >> 8)};
}

inline Bytes joined(std::initializer_list<Bytes> parts)
{
    Bytes all;
    for (const Bytes& p : parts)
        all.insert(all.end(), p.begin(), p.end());
    return all;
}

class DrivenSerialTest : public ::testing::Test {
protected:
    static constexpr int kRs232Port = 3;

    void SetUp() override
    {
        ResetGlobalState();
        platform::setComPortPath(kRs232Port, line.slavePath());
        window.comm1.setCommPort(kRs232Port);
        gInterface = 0;
        OpenInterface();
        ASSERT_TRUE(gRs232PortOpen);
        ASSERT_TRUE(gInterfaceReady);
    }
    void TearDown() override
    {
        CloseAllInterfaces();
        platform::clearComPortPaths();
        ResetGlobalState();
    }

    std::uint32_t now() const { return window.manualClock.nowMs(); }

    platform::testing::PseudoTerminal line;
    FakeMainWindow window;
    ScriptedLine peer{window, line, window.comm1};
};

} // namespace plclink::testing
