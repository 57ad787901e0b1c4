// The memory viewer against a simulated controller: what it reads, and where the edits land.
#include "plclink/diag/controller/MemoryDump.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "plclink/testing/TestLink.h"

namespace plclink::test {
namespace {

using sim::controller::AreaCode;

class MemoryDumpSimTest : public DiagnosisOnSim {
protected:
    // A variant-2 controller whose RAM at the first lines holds 00 01 02 ... and the menu at "RAM Data".
    void SetUp() override
    {
        startVariant(2);
        ASSERT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
        ram = static_cast<std::uint32_t>(gRamArea.Base);
        sim::controller::Bytes pattern(512);
        for (std::size_t i = 0; i < pattern.size(); ++i)
            pattern[i] = static_cast<std::uint8_t>(i);
        ASSERT_TRUE(model().writeMemory(AreaCode::RamData, ram, pattern));
        gMapSelected = static_cast<std::int16_t>(positionOf("RAM Data"));
        ASSERT_TRUE(dump.open(TestLink()));
        ASSERT_EQ(dump.startAddress(), ram);
    }

    int positionOf(const std::string& name)
    {
        const DumpAreaMenu menu = BuildDumpAreaMenu(gProtocolVariant);
        for (std::size_t i = 0; i < menu.entries.size(); ++i)
            if (menu.entries[i].name == name)
                return static_cast<int>(i);
        return -1;
    }

    void passes(int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(dump.pass([] {}));
    }
    // Sixteen passes read every line that needs it.
    void readAll() { passes(MemoryDump::kLines); }
    void ticks(int count)
    {
        for (int i = 0; i < count; ++i)
            dump.tick100ms();
    }
    // The key as the text box delivers it: down, the character, up.
    bool type(char key)
    {
        dump.keyDown(DumpKey::Other);
        const bool taken = dump.keyPress(key);
        dump.keyUp(DumpKey::Other);
        return taken;
    }
    std::string line(int k) const { return dump.text().substr(static_cast<std::size_t>(k) * 64, 62); }
    ByteArray ramAt(std::uint32_t address) { return simMemory(AreaCode::RamData, address, 16); }
    static ByteArray counting(std::uint8_t first)
    {
        ByteArray bytes(16);
        for (std::size_t i = 0; i < bytes.size(); ++i)
            bytes[i] = static_cast<std::uint8_t>(first + i);
        return bytes;
    }

    MemoryDump dump{gProtocolVariant};
    std::uint32_t ram = 0;
};

TEST_P(MemoryDumpSimTest, HexEditIsWrittenWholeAfterThePause)
{
    readAll();
    EXPECT_EQ(line(1).substr(14, 12), "10 11 12 13 ");
    dump.click(14);
    ASSERT_TRUE(type('1'));
    ASSERT_TRUE(type('a')); // upper-cased
    EXPECT_EQ(line(0).substr(14, 6), "1A 01 ");
    EXPECT_EQ(dump.caret(), 17);
    ticks(MemoryDump::kWriteDelayTicks);
    passes(MemoryDump::kLines);
    EXPECT_EQ(ramAt(ram), counting(0)); // not yet: seven ticks are not more than seven
    ticks(1);
    passes(MemoryDump::kLines);
    EXPECT_EQ(dump.status(), " > > > ");
    ByteArray expected = counting(0);
    expected[0] = 0x1A;
    EXPECT_EQ(ramAt(ram), expected);
    EXPECT_EQ(ramAt(ram + 16), counting(16));
}

TEST_P(MemoryDumpSimTest, AscEditKeepsTheBytesShownAsBlanks)
{
    ByteArray bytes = {0x00, 0x7F, 0xFF, 'a', 0x1F, 'b', 0x80, 'c', 0x09, 0x0A, 0x0D, 0xFE, 0x20, 0x7E, 0x01, 0x02};
    ASSERT_TRUE(model().writeMemory(AreaCode::RamData, ram + 32, bytes));
    dump.chooseView(DumpView::Asc);
    dump.tick500ms();
    readAll();
    EXPECT_EQ(line(2).substr(14, 12), "         a  ");
    dump.click(2 * 64 + 14 + 3 * 4); // the cell of 0x1F
    EXPECT_FALSE(dump.keyPress('\x07'));
    ASSERT_TRUE(type('Z'));
    ticks(8);
    passes(MemoryDump::kLines);
    bytes[4] = 'Z';
    EXPECT_EQ(ramAt(ram + 32), bytes);
}

TEST_P(MemoryDumpSimTest, RealViewTakesNoKeysAndWritesNothing)
{
    dump.chooseView(DumpView::Real);
    dump.tick500ms();
    readAll();
    const std::string before = dump.text();
    for (const char key : {'1', 'A', 'Z', ' '})
        EXPECT_FALSE(type(key));
    ticks(20);
    passes(MemoryDump::kLines * 2);
    EXPECT_EQ(dump.text(), before);
    EXPECT_EQ(ramAt(ram), counting(0));
}

// A line still showing "??" or the bytes of its former address cannot be typed into: the bytes
// written are those last read at the line's own address.
TEST_P(MemoryDumpSimTest, KeysAreRefusedOnLinesNotYetReadAtTheirAddress)
{
    readAll();
    dump.keyDown(DumpKey::PageDown);
    dump.keyUp(DumpKey::PageDown);
    EXPECT_EQ(line(0).substr(14, 6), "?? ?? "); // drawn at once
    dump.click(14);
    EXPECT_FALSE(type('5'));

    passes(1); // only the top line read
    ASSERT_TRUE(type('5'));
    dump.click(64 + 14);
    EXPECT_FALSE(type('5'));

    // The area menu keeps the old texts until the lines are read at the new addresses.
    readAll();
    dump.chooseArea(positionOf("Application Data"));
    dump.click(3 * 64 + 20);
    EXPECT_FALSE(type('7'));
    ticks(8);
    passes(MemoryDump::kLines * 2);
    EXPECT_EQ(ramAt(ram + 256), counting(0));
    EXPECT_EQ(ramAt(ram + 48), counting(48));
}

TEST_P(MemoryDumpSimTest, MovingTheViewDropsEditsAndRedrawsWhileTyping)
{
    readAll();
    dump.click(14);
    ASSERT_TRUE(type('F'));
    dump.keyDown(DumpKey::PageDown);
    dump.keyUp(DumpKey::PageDown);
    ticks(8);
    passes(MemoryDump::kLines * 2);
    EXPECT_EQ(ramAt(ram), counting(0));
    EXPECT_EQ(ramAt(ram + 256), counting(0));

    // During the typing hold-off a one-line scroll still redraws: every line shows its own address.
    dump.click(5 * 64 + 14);
    ASSERT_TRUE(type('E'));
    dump.click(1020);
    dump.keyDown(DumpKey::Right);
    dump.keyUp(DumpKey::Right);
    EXPECT_EQ(dump.startAddress(), ram + 256 + 16);
    EXPECT_EQ(line(0).substr(0, 14), FormatDumpLine(ram + 272, nullptr, DumpView::Hex).substr(0, 14));
    EXPECT_EQ(line(4).substr(14, 3), "E0 "); // the edited line moved up with its address
    EXPECT_EQ(line(15).substr(14, 3), "?? ");
    ticks(8);
    passes(MemoryDump::kLines * 2);
    ByteArray expected = counting(0x50);
    expected[0] = 0xE0;
    EXPECT_EQ(ramAt(ram + 256 + 80), expected);
}

TEST_P(MemoryDumpSimTest, TypingIntoTheLastCellScrollsDownOneLine)
{
    readAll();
    dump.click(1020);
    EXPECT_EQ(dump.caret(), 1020);
    ASSERT_TRUE(type('0'));
    EXPECT_EQ(dump.caret(), 1020);
    EXPECT_EQ(dump.startAddress(), ram + 16);
    ticks(8);
    passes(MemoryDump::kLines);
    ByteArray expected = counting(0xF0);
    expected[15] = 0xF0;
    EXPECT_EQ(ramAt(ram + 240), expected);
}

TEST_P(MemoryDumpSimTest, WritingTheRuntimeSystemIsRefusedAndReturnsToTheFirstArea)
{
    dump.chooseArea(positionOf("Runtime System"));
    dump.tick500ms();
    readAll();
    dump.click(14);
    ASSERT_TRUE(type('A'));
    ticks(8);
    passes(MemoryDump::kLines + 1);
    EXPECT_EQ(window.boxes.back(), "Not supported by this runtime system");
    EXPECT_EQ(dump.startAddress(), dump.areaMenu().entries[0].base);
    EXPECT_EQ(dump.typeText(), "Bootloader");
    EXPECT_TRUE(dump.pass([] {})); // the window stays open
}

TEST_P(MemoryDumpSimTest, AStalledLoopLogsOutAndInBeforeTheNextRead)
{
    readAll();
    model().clearRequests();
    ticks(MemoryDump::kStallTicks + 1);
    EXPECT_TRUE(dump.reloginPending());
    passes(1);
    EXPECT_FALSE(dump.reloginPending());
    const auto& requests = model().requests();
    ASSERT_GE(requests.size(), 2u);
    EXPECT_EQ(requests[0].bytes[0], 2); // Logout
    EXPECT_EQ(requests[1].bytes[0], 1); // Login
}

TEST_P(MemoryDumpSimTest, CloseLogsOutAndEndsTheLoop)
{
    readAll();
    model().clearRequests();
    dump.requestClose();
    EXPECT_FALSE(dump.pass([] {}));
    ASSERT_EQ(model().requests().size(), 1u);
    EXPECT_EQ(model().requests()[0].bytes[0], 2);
    EXPECT_TRUE(dump.clipboardText().starts_with("\r\n" + MemoryDump::header() + "\r\n  "));
}

INSTANTIATE_TEST_SUITE_P(Links, MemoryDumpSimTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
