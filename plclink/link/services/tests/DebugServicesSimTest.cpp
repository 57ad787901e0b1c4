// The debugging services against the controller simulator, over a pseudo-terminal and over the
// virtual CAN bus: the calls its function-block table recorded, its test points and its breakpoints.
#include "plclink/testing/ServicesOnSim.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/DebugServices.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/TestLink.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

using sim::controller::FunctionBlockCall;
using test::Link;

class DebugServicesOnSim : public test::ServicesOnSim {};

TEST_P(DebugServicesOnSim, TheRecordedCallIsTheOneAskedFor)
{
    for (const int variant : {2, 3}) {
        SCOPED_TRACE(variant);
        start(variantConfig(variant));
        model().addFunctionBlock("FBinit", 2);
        model().addFunctionBlock("CALC", 8);
        connect();
        std::string text = "fb init(int:5)";
        EXPECT_TRUE(RunFunctionBlock(TestLink(), text)->done());
        EXPECT_EQ(text, "FBINIT(INT:5)");
        text = "CALC(BYTE:1; DINT:-1)";
        EXPECT_TRUE(RunFunctionBlock(TestLink(), text)->done());
        text = "UNKNOWN(BYTE:1)";
        // The controller has no such block.
        EXPECT_EQ(RunFunctionBlock(TestLink(), text), (ServiceReply{true, 1, true}));
        const std::vector<FunctionBlockCall> expected{
            {"FBinit", {0x05, 0x00}}, {"CALC", {0x01, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF}}, {"UNKNOWN", {0x01}}};
        EXPECT_EQ(model().functionBlockCalls(), expected);

        // Invalid texts send nothing; a name too long for its field neither, since the block would
        // run with shifted arguments.
        for (const char* invalid : {"P(BYTE:256)", "P(INT:1", "P()", "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456(INT:1)"}) {
            SCOPED_TRACE(invalid);
            text = invalid;
            EXPECT_EQ(RunFunctionBlock(TestLink(), text), std::nullopt);
        }
        logout();
        EXPECT_EQ(model().functionBlockCalls(), expected);
        EXPECT_EQ(
            requestsWithCode(static_cast<std::uint8_t>(msFunctionBlock + ServiceOffsetOf(gProtocolVariant))).size(),
            3u);
    }
}

TEST_P(DebugServicesOnSim, CodeCoverageCommands)
{
    start(variantConfig(3));
    model().setTestPoints({0xA0010010, 0xA0010020, 0xA0020000});
    connect();
    ByteArray response;
    ASSERT_TRUE(SendCodeCoverageCommand(TestLink(), 2, 0xA0010000, 0xA001FFFF, response));
    EXPECT_EQ(response, (ByteArray{0, 0, 2, 0, 0, 0, 0x10, 0, 0x01, 0xA0, 0x20, 0, 0x01, 0xA0}));
    EXPECT_FALSE(gBusy);
    EXPECT_EQ(model().coverageCommands(), (std::vector<sim::controller::CoverageCommand>{{2, 0xA0010000, 0xA001FFFF}}));

    // While another operation runs nothing is sent.
    gBusy = true;
    EXPECT_FALSE(SendCodeCoverageCommand(TestLink(), 1, 0, 0, response));
    EXPECT_TRUE(gBusy);
    gBusy = false;
    EXPECT_EQ(model().coverageCommands().size(), 1u);

    model().setResponseLength(msCodeCoverage + 30, 2);
    EXPECT_FALSE(SendCodeCoverageCommand(TestLink(), 1, 0, 0, response));
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Not supported"});
    EXPECT_FALSE(gBusy);
    EXPECT_EQ(model().coverageCommands().size(), 2u);
    logout();
}

TEST_P(DebugServicesOnSim, BreakpointIsWrittenIntoItsCells)
{
    for (const int variant : {1, 2, 3}) {
        SCOPED_TRACE(variant);
        start(variantConfig(variant));
        gDebugMode = true;
        connect();
        SetBreakpoint(TestLink(), 0xA0012345);
        logout();
        EXPECT_EQ(model().breakpoints(), std::vector<std::uint32_t>{0xA0012345});
    }
    // Variant 3 writes the run-time system's RAM only in debug mode.
    start(variantConfig(3));
    connect();
    SetBreakpoint(TestLink(), 0xA0012345);
    logout();
    EXPECT_TRUE(model().breakpoints().empty());
    EXPECT_TRUE(requestsWithCode(msDownloadData + 30).empty());
}

INSTANTIATE_TEST_SUITE_P(Links, DebugServicesOnSim, testing::Values(Link::Rs232, Link::Can), test::linkName);

} // namespace
} // namespace plclink
