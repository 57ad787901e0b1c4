// The memory viewer's area menu, line formats and caret, without a controller.
#include "plclink/diag/controller/MemoryDump.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/FreshStateTest.h"

#include <gtest/gtest.h>

#include <cstring>

namespace plclink::test {
namespace {

using MemoryDumpTest = FreshStateTest;

// Exercises the parts of the memory viewer that need no link. The menu tests set the global memory
// areas, the protocol variant and the remembered selection, then build the menu from them, so the
// globals must be in place before the build call. The line test formats fixed bytes in the three
// views. The remaining tests drive a MemoryDump object by clicks, keys and address input and read
// back its caret, start address and text. This helper reduces a menu to its entry names so that
// the order can be compared in one step.
std::vector<std::string> names(const DumpAreaMenu& menu)
{
    std::vector<std::string> found;
    for (const DumpAreaEntry& entry : menu.entries)
        found.push_back(entry.name);
    return found;
}

TEST_F(MemoryDumpTest, AreaMenuSortsByBaseKeepingTableOrderOfEqualBases)
{
    // Three pairs share a base: 0, 0x200000 and 0x214000. They show whether the sort is stable; an
    // unstable one could swap "RAM Data" and "Application Data".
    gProtocolVariant = pvC167;
    gBootArea = {0, 0x8000};
    gLzsArea = {0x8000, 0x38000};
    gUserProgramArea = {0x40000, 0x80000};
    gFileFlashArea = {0x300000, 0};
    gUserFlashArea = {0xC0000, 0x10000};
    gDataFlashArea = {0xD0000, 0x20000};
    gRamArea = {0x200000, 0x40000};
    gDataArea = {0x200000, 0x10000};
    gMemoryRetainArea = {0x214000, 0x2000};
    gVarRetainArea = {0x214000, 0x2000};
    gEepromArea = {0, 0x2000};
    const DumpAreaMenu menu = BuildDumpAreaMenu(gProtocolVariant);
    EXPECT_EQ(names(menu),
              (std::vector<std::string>{"Bootloader", "EEPROM / FRAM Data", "Runtime System", "Application Program",
                                        "User Flash", "Data Flash", "RAM Data", "Application Data",
                                        "Memory Retain Data", "Var Retain Data", "File Flash"}));
    // Hidden entries stay in the list, so a position in the menu counts them too.
    EXPECT_FALSE(menu.entries[8].visible); // memory retain data in variant 2
    EXPECT_TRUE(menu.entries[9].visible);
    EXPECT_FALSE(menu.entries[10].visible); // a file flash of size 0
    // The base is shown as two groups of four hex digits: 0x8000 becomes "0000 8000".
    EXPECT_EQ(DumpAreaMenuText(menu.entries[2]), "0000 8000 : Runtime System");
}

TEST_F(MemoryDumpTest, TheMenuOpensAtTheRememberedEntryOrTheFirst)
{
    struct Case {
        int variant;
        std::int16_t selected;
        int initial;
    };
    // Variant 3 default map: EEPROM/FRAM has base 0 beside the bootloader's; the application areas
    // too, so entries 0 to 4 have base 0.
    for (const Case& c : {Case{2, 3, 3}, Case{2, 10, 10}, Case{2, 11, 0}, Case{2, -1, 0}, Case{3, 0, 5}, Case{3, 6, 6},
                          Case{3, 11, 0}}) {
        // Runs before the assignments so that a case does not inherit areas or a selection from
        // the case before it.
        ResetGlobalState();
        gProtocolVariant = static_cast<ProtocolVariant>(c.variant);
        if (c.variant == 3) {
            gBootArea = {0, 0x10000};
            gUserProgramArea = {0, 0};
            gDataArea = {0, 0};
            gVarRetainArea = {0, 0};
            gEepromArea = {0, 0x8000};
        }
        gMapSelected = c.selected;
        // With eleven entries the last valid position is 10, so 11 and -1 fall back to 0. In
        // variant 3 a remembered 0 opens at 5, the first entry beyond those with base 0, yet the
        // fallback for 11 stays at 0.
        EXPECT_EQ(BuildDumpAreaMenu(gProtocolVariant).initial, c.initial) << c.variant << " " << c.selected;
    }
}

// Copying the bytes is the defined way to reinterpret them; a pointer cast would break the
// aliasing rules. For example, 0x3FC00000 gives 1.5.
float single(std::uint32_t bits)
{
    float value = 0;
    std::memcpy(&value, &bits, sizeof value);
    return value;
}

TEST_F(MemoryDumpTest, LinesInEachView)
{
    DumpBytes bytes{};
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<std::uint8_t>(0x41 + i);
    // Bytes 1 and 2 become unprintable, so the ASC view must show blanks there while the hex view
    // still shows 00 and 7F.
    bytes[1] = 0x00;
    bytes[2] = 0x7F;
    const std::string hex = FormatDumpLine(0x12345670, &bytes, DumpView::Hex);
    EXPECT_EQ(hex, "  1234 5670 : 41 00 7F 44 45 46 47 48 49 4A 4B 4C 4D 4E 4F 50 ");
    // 14 columns of address plus 16 cells of 3 make 62.
    EXPECT_EQ(hex.size(), 62u);
    EXPECT_EQ(FormatDumpLine(0x10, &bytes, DumpView::Asc),
              "  0000 0010 : A        D  E  F  G  H  I  J  K  L  M  N  O  P  ");
    EXPECT_EQ(FormatDumpLine(0xFFFFFF00, nullptr, DumpView::Real),
              "  FFFF FF00 : ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ?? ");

    DumpBytes reals{};
    const float values[] = {1.5f, -2.0f, 0.0f, single(0x2EDBE6FF)}; // the last about 1.0E-10
    for (std::size_t group = 0; group < 4; ++group)
        std::memcpy(&reals[group * 4], &values[group], 4);
    const std::string real = FormatDumpLine(0, &reals, DumpView::Real);
    EXPECT_EQ(real, "  0000 0000 :  1.500E+0   -2.000E+0    0.000E+0    1.000E-10  ");
    // A float takes the 12 columns of its four bytes, so 14 + 4 * 12 is again 62.
    EXPECT_EQ(real.size(), 62u);
}

TEST_F(MemoryDumpTest, TheCaretStaysOnEditableColumns)
{
    MemoryDump dump{gProtocolVariant};
    dump.click(3);
    // Columns 0 to 13 hold the address, so a click there moves to the first digit.
    EXPECT_EQ(dump.caret(), 14);
    dump.click(16); // the blank between two cells
    EXPECT_EQ(dump.caret(), 17);
    dump.click(1023);
    // The last line starts at 15 * 64 = 960 and its last cell at 960 + 14 + 15 * 3 = 1019, so 1020
    // is the final digit.
    EXPECT_EQ(dump.caret(), 1020);
    dump.keyDown(DumpKey::Left);
    dump.keyUp(DumpKey::Left);
    EXPECT_EQ(dump.caret(), 1019);
    dump.keyDown(DumpKey::Left);
    dump.keyUp(DumpKey::Left);
    EXPECT_EQ(dump.caret(), 1017); // over the blank
    dump.keyDown(DumpKey::Home);
    dump.keyUp(DumpKey::Home);
    EXPECT_EQ(dump.caret(), 15 * 64 + 14);
    dump.chooseView(DumpView::Asc);
    dump.click(1021);
    // An ASC cell has one editable column, its first. Past the last cell the caret goes back to
    // 1019, whereas from 15 it moves on to 17.
    EXPECT_EQ(dump.caret(), 1019);
    dump.click(15);
    EXPECT_EQ(dump.caret(), 17);
    dump.chooseView(DumpView::Real);
    dump.click(30);
    EXPECT_EQ(dump.caret(), 17); // clicks do nothing in the REAL view
}

TEST_F(MemoryDumpTest, AddressBoxAndPagesWrapModulo32Bits)
{
    MemoryDump dump{gProtocolVariant};
    dump.confirmAddress("12345");
    // The start is rounded down to a multiple of 16, the bytes in a line.
    EXPECT_EQ(dump.startAddress(), 0x12340);
    EXPECT_EQ(dump.addressText(), "12340");
    dump.confirmAddress("12G"); // invalid: the start stays
    EXPECT_EQ(dump.addressText(), "12340");
    dump.confirmAddress("");
    EXPECT_EQ(dump.addressText(), "12340");
    dump.confirmAddress("0");
    // A page is 16 lines of 16 bytes, so 0 - 0x100 wraps to FFFFFF00.
    dump.scrollPage(-1);
    EXPECT_EQ(dump.addressText(), "FFFFFF00");
    EXPECT_EQ(dump.text().substr(0, 14), "  FFFF FF00 : ");
    EXPECT_EQ(dump.text().substr(15 * 64, 14), "  FFFF FFF0 : ");
    dump.scrollPage(1);
    EXPECT_EQ(dump.addressText(), "0");
}

} // namespace
} // namespace plclink::test
