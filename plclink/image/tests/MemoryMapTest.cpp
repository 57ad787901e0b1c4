/*
 * Looks up the memory area of an address, after filling in the global area settings on which the
 * lookup works. Ranges can overlap, and then the order in which they are tried decides: the retain
 * areas lie within the RAM yet keep their own codes. An address outside the ranges still gets a
 * code, together with false.
 */
#include "plclink/image/files/MemoryMap.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

class MemoryMapTest : public test::FreshStateTest {};

TEST_F(MemoryMapTest, FindAreaOfAddressTakesTheFirstRangeThatHoldsTheAddress)
{
    gUserProgramArea = {0x30000, 0x20000};
    gFileFlashArea = {0x50000, 0x8000};
    // Start and length: 9F0FFh is the last address of this range, and 9F100h is RAM data again.
    gVarRetainArea = {0x9F000, 0x100};
    gMemoryRetainArea = {0x9E000, 0x100};
    struct Case {
        Address address;
        std::uint8_t variant;
        AreaLookup want;
    };
    // 50000h is one past the end of the user program area and the start of the file flash; variant
    // 3 takes it as data flash in spite of gFileFlashArea.
    const Case cases[] = {
        {0x0000, 2, {true, maBootloader}},
        {0xFFFF, 2, {true, maBootloader}},
        {0x10000, 2, {true, maRuntimeSystem}},
        {0x2FFFF, 2, {true, maRuntimeSystem}},
        {0x30000, 2, {true, maApplicationProgram}},
        {0x50000, 2, {true, maFileFlash}},
        {0x50000, 1, {true, maFileFlash}},
        {0x50000, 3, {true, maDataFlash}},
        {0x70000, 2, {true, maUserFlash}},
        {0x7C000, 2, {true, maDataFlash}},
        {0x80000, 2, {true, maRamData}},
        {0x90000, 2, {true, maApplicationData}},
        {0x9E000, 2, {true, maMemoryRetain}},
        {0x9F0FF, 2, {true, maVarRetain}},
        {0x9F100, 2, {true, maRamData}},
        {0xF0000000, 2, {true, maEeprom}},
        {0xD8018FFF, 2, {true, maPlcParameter}},
        // Outside every range: 5 above (or below) all six program and flash bases, 0 between them.
        {0xA0000, 2, {false, maRamData}},
        {0x78000, 2, {false, maRuntimeSystem}},
        {0xFFFFFFFF, 2, {false, maRamData}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.address << " variant " << int(c.variant));
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        // Starts as a value that is none of the expected codes, so a lookup that returned false
        // without setting the code would be noticed.
        auto code = static_cast<MemoryArea>(-1);
        EXPECT_EQ(FindAreaOfAddress(gProtocolVariant, c.address, code), c.want.known);
        EXPECT_EQ(code, c.want.code);
    }
}

TEST_F(MemoryMapTest, RetainRangesOutsideTheRamStillHaveTheirCodes)
{
    gMemoryRetainArea = {0xC0000, 0x100};
    gVarRetainArea = {0xC1000, 0x100};
    EXPECT_EQ(AreaOfAddress(CurrentMemoryMap(), pvC167, 0xC0010), (AreaLookup{true, maMemoryRetain}));
    EXPECT_EQ(AreaOfAddress(CurrentMemoryMap(), pvC167, 0xC1010), (AreaLookup{true, maVarRetain}));
}

} // namespace
} // namespace plclink
