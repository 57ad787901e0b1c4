/*
 * Pins down what a protocol variant decides: the two CAN identifiers, the default node, the
 * service offset, the checksum word size and a checked menu entry. Each test writes the link's
 * global settings, calls the fitting or switching function and reads the same globals back, so a
 * value left by one call is the input of the next. The last test maps bit rates to their stored
 * codes and, for CAN, back again.
 */
#include "plclink/testing/FakeMainWindow.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/TestLink.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

class ProtocolSwitchTest : public test::FreshStateTest {
protected:
    test::FakeMainWindow window;
};

TEST_F(ProtocolSwitchTest, CanIdsAndTheNodeByVariant)
{
    struct Case {
        int variant;
        std::int16_t node;
        std::int16_t nodeAfter, toPlc, fromPlc;
    };
    // Variant 1 sends to 222 + node, so node 30 gives 252, while nodes 0 and 31 fall back to 254
    // and are kept as they are. Variants 2 and 3 use 0x600 + node and 0x580 + node. There node 0
    // counts as 32, already in CanIdsOf, which is asked before the settings are fitted and still
    // gives 0x620.
    const Case cases[] = {
        {1, 1, 1, 223, 255},     {1, 5, 5, 227, 255},      {1, 30, 30, 252, 255},
        {1, 31, 31, 254, 255},   {1, 0, 0, 254, 255},      {2, 0, 32, 0x620, 0x5A0},
        {2, 5, 5, 0x605, 0x585}, {3, 0, 32, 0x620, 0x5A0}, {3, 127, 127, 0x67F, 0x5FF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " node " << c.node);
        const auto variant = static_cast<ProtocolVariant>(c.variant);
        EXPECT_EQ(CanIdsOf(variant, c.node).toPlc, c.toPlc);
        EXPECT_EQ(CanIdsOf(variant, c.node).fromPlc, c.fromPlc);
        gDownloadId = c.node;
        FitCanSettingsToVariant(variant);
        EXPECT_EQ(gDownloadId, c.nodeAfter);
    }
}

TEST_F(ProtocolSwitchTest, FittingTheCanSettingsToAVariant)
{
    gScanFrom = "1";
    FitCanSettingsToVariant(pvVorplex);
    EXPECT_EQ(gScanFrom, "0");
    gDownloadId = 0;
    // No variant has the number 4: fitting must leave node 0 alone instead of making it 32, and
    // both identifiers come out as 0.
    const auto unknown = static_cast<ProtocolVariant>(4);
    FitCanSettingsToVariant(unknown);
    EXPECT_EQ(gDownloadId, 0);
    EXPECT_EQ(CanIdsOf(unknown, 5).toPlc, 0);
    EXPECT_EQ(CanIdsOf(unknown, 5).fromPlc, 0);
}

TEST_F(ProtocolSwitchTest, OutOfRangeVariantClosesTheInterfaceAndBecomes2)
{
    gInterface = ifRs232;
    gRs232PortOpen = true;
    std::int16_t variant = 7;
    SetProtocolVariant(TestLink(), variant);
    EXPECT_EQ(variant, 2);
    EXPECT_EQ(gProtocolVariant, pvC167);
    EXPECT_FALSE(gRs232PortOpen) << "the interface was closed";

    gRs232PortOpen = true;
    // This equals the variant the first call left in gProtocolVariant, so the second half depends
    // on the first having run.
    variant = 2;
    SetProtocolVariant(TestLink(), variant);
    EXPECT_TRUE(gRs232PortOpen) << "the same variant closes nothing";
}

TEST_F(ProtocolSwitchTest, SwitchSetsOffsetWordSizeAndIdentifiers)
{
    gDownloadId = 0;
    std::int16_t variant = 3;
    SetProtocolVariant(TestLink(), variant);
    EXPECT_EQ(ServiceOffsetOf(gProtocolVariant), 30);
    EXPECT_EQ(TestLink().crcWordSize(), 4);
    EXPECT_EQ(gDownloadId, 32);
    EXPECT_EQ(CanIdsOf(TestLink()).toPlc, 0x620);
    EXPECT_EQ(CanIdsOf(TestLink()).fromPlc, 0x5A0);
    EXPECT_TRUE(window.menuChecked("mnuProtSystem3"));
    // The node enters this switch as 32, left by variant 3.
    variant = 1;
    SetProtocolVariant(TestLink(), variant);
    EXPECT_EQ(ServiceOffsetOf(gProtocolVariant), 0);
    EXPECT_EQ(TestLink().crcWordSize(), 2);
    EXPECT_EQ(CanIdsOf(TestLink()).toPlc, 254);
    EXPECT_EQ(CanIdsOf(TestLink()).fromPlc, 255);
}

// The word size and the service offset are the variant's, also of a variant set without the switch.
TEST_F(ProtocolSwitchTest, TheVariantDecidesTheWordSizeAndTheServiceOffset)
{
    struct Case {
        ProtocolVariant variant;
        std::uint8_t wordSize;
        std::int16_t serviceOffset;
    };
    for (const Case& c : {Case{pvVorplex, 2, 0}, Case{pvC167, 2, 0}, Case{pvTricore, 4, 30}}) {
        SCOPED_TRACE(static_cast<int>(c.variant));
        gProtocolVariant = c.variant;
        const LinkContext& link = TestLink();
        EXPECT_EQ(link.crcWordSize(), c.wordSize);
        EXPECT_EQ(ServiceOffsetOf(link.variant), c.serviceOffset);
    }
}

TEST_F(ProtocolSwitchTest, BitRateCodes)
{
    const std::int32_t can[] = {10, 20, 50, 100, 125, 250, 500, 800, 1000};
    // CAN codes start at 1, which keeps 0 free for an unknown rate: 10 is code 1, 1000 is code 9.
    for (int code = 1; code <= 9; ++code) {
        EXPECT_EQ(CanBaudToCode(can[code - 1]), code);
        EXPECT_EQ(CanCodeToBaud(code), std::to_string(can[code - 1]));
    }
    EXPECT_EQ(CanBaudToCode(123), 0);
    EXPECT_EQ(CanCodeToBaud(0), "");
    EXPECT_EQ(CanCodeToBaud(10), "");
    const std::int32_t serial[] = {9600, 19200, 28800, 38400, 57600, 115200};
    for (int code = 0; code <= 5; ++code)
        EXPECT_EQ(SerialBaudToCode(serial[code]), code);
    // Serial codes start at 0, so an unknown rate gets the same code as 9600.
    EXPECT_EQ(SerialBaudToCode(4800), 0);
}

} // namespace
} // namespace plclink
