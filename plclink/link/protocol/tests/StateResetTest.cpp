// The one reset reaches the state the modules keep of their own, not only the shared list.
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/can/VciRxRing.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/protocol/SdoClient.h"
#include "plclink/link/protocol/Variant1Driver.h"
#include "plclink/link/serial/ComDump.h"

#include <gtest/gtest.h>

#include <array>
#include <string>

namespace plclink {
namespace {

// Every state is first moved off its start value; otherwise the checks after the reset would pass
// without it.
TEST(StateReset, PutsEveryModuleBackToProgramStart)
{
    gProtocolVariant = pvVorplex;
    StartComDump();
    // Needs the logging started above: a frame logged while it is off is dropped and sets no
    // new-data mark.
    LogComDumpFrame(ByteArray{1, 2, 3}, cdSent, gProtocolVariant);
    gLoginBaudList[0] = "57600";
    TargetIdKey other = kDefaultTargetIdKey;
    // Flipping all bits of one byte makes the key differ from the default, whatever that byte
    // holds.
    other.challenge[0] ^= 0xFF;
    SetTargetIdKey(other);
    PushVciRxMessage({});
    ASSERT_EQ(VciRxCount(), 1);

    ResetGlobalState();

    EXPECT_EQ(gProtocolVariant, pvC167);
    EXPECT_FALSE(ComDumpLogging());
    EXPECT_EQ(ComDumpCount(), 0);
    EXPECT_FALSE(ComDumpHasNewData());
    EXPECT_EQ(gLoginBaudList, (std::array<std::string, 6>{}));
    EXPECT_EQ(CurrentTargetIdKey(), kDefaultTargetIdKey);
    EXPECT_EQ(VciRxCount(), 0);
}

} // namespace
} // namespace plclink
