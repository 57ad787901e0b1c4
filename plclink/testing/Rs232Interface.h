// The link's RS232 interface opened on a pseudo-terminal whose master side the test plays itself.
#pragma once
#include "platform/comm/CommControl.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/testing/TestLink.h"
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

namespace plclink::test {

constexpr int kRs232Port = 3;

// Opens the interface through comm on line's slave side; a fatal failure of the test if it does not.
inline void openRs232Interface(const testsupport::PseudoTerminal& line, platform::CommControl& comm)
{
    platform::setComPortPath(kRs232Port, line.slavePath());
    comm.setCommPort(kRs232Port);
    gInterface = ifRs232;
    OpenInterface(TestLink());
    ASSERT_TRUE(gRs232PortOpen);
    ASSERT_TRUE(gInterfaceReady);
}

inline void closeRs232Interface()
{
    CloseAllInterfaces(TestLink());
    platform::clearComPortPaths();
}

} // namespace plclink::test
