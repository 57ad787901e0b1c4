// List files next to a simulated controller: the program check, the view with its code coverage,
// the log-address lookup, and the breakpoint and trace handlers' cells.
#include "plclink/diag/listing/DebugHandlers.h"
#include "plclink/diag/listing/ListFileCheck.h"
#include "plclink/diag/listing/ListFileView.h"
#include "plclink/diag/listing/LogAddressLookup.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "plclink/testing/TestLink.h"

#include <filesystem>
#include <map>

#include <sys/stat.h>

namespace plclink::test {
namespace {

using sim::controller::CellWrite;

// Checks what the program does with list files: comparing a file's program identification with the
// controller's, showing its lines with test points marked, finding the line for a logged address,
// and writing the memory cells for breakpoints and traces. The cases write small listings to the
// test folder and check the results, in several places together with the requests or cell writes
// the simulated controller recorded. The fixture's helpers build a listing with given lines at
// given places and connect to a controller whose program has the wanted identification. Line
// numbers need care: the view's indexes start at 0, while its rows and the address lookup count
// from 1.
class ListFileOnSim : public DiagnosisOnSim {
protected:
    // Lines 1 to count filled with a comment, the given lines at their 1-based numbers.
    std::string listingWith(std::size_t count, const std::map<std::size_t, std::string>& at)
    {
        // A number in the map has to lie between 1 and count, since it indexes the lines without a
        // check; a further call writes the same app.lst.
        std::vector<std::string> lines(count, "; comment");
        for (const auto& [number, text] : at)
            lines[number - 1] = text;
        return writeFile("app.lst", lines);
    }
    void startWithProgram(int variant, std::uint16_t programId)
    {
        auto config = variantConfig(variant);
        config.programId = programId;
        start(config);
        model().loadApplication(sim::controller::Bytes(64, 0x5A));
        connect();
    }
};

TEST_P(ListFileOnSim, TheFilesIdentificationIsComparedWithTheControllers)
{
    const std::string getIdentity = ";Code for GetIdentity";
    struct Case {
        int variant;
        std::map<std::size_t, std::string> lines;
        std::uint16_t controller;
        bool upToDate;
        bool asked;
    };
    const std::vector<Case> cases = {
        {2, {{3, "; modification id #1A2B of the program"}}, 0x1A2B, true, true},
        {2, {{3, "; modification id #1A2B of the program"}}, 0x1A2C, false, true},
        {2, {{3, "; modification id #1A2B"}, {9, "; modification id #0001 again"}}, 0x1A2B, true, true},
        {3, {{100, getIdentity}, {106, "  0008   MOV.U  d2,#0x0042"}}, 0x42, true, true},
        {3, {{100, getIdentity}, {106, "  0008   MOV.U  d2,#0x0042"}}, 0x43, false, true},
        {3, {{100, getIdentity}, {105, "  0008   MOV.U  d2,#0x0042"}}, 0x43, true, false},
        {3, {{100, getIdentity}, {107, "  0008   MOV.U  d2,#0x0042"}}, 0x43, true, false},
        {3, {{6, "  MOV.U d2,#0x0042"}}, 0x43, true, false}, // no marker before it
        {1, {{3, "; modification id #1A2B of the program"}}, 0x1A2C, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "variant " << c.variant << " controller " << c.controller);
        startWithProgram(c.variant, c.controller);
        const std::string path = listingWith(120, c.lines);
        EXPECT_EQ(CheckListFileUpToDate(TestLink(), path), c.upToDate);
        const std::uint8_t code = static_cast<std::uint8_t>(17);
        EXPECT_EQ(requestsWithCode(code).size(), c.asked ? 1u : 0u);
    }
}

TEST_P(ListFileOnSim, AnEmptyListFileShowsLineZeroWithoutDividing)
{
    startVariant(3);
    ListFileView view;
    view.open(TestLink(), writeFile("empty.lst", {}), 0, true, true);
    EXPECT_EQ(view.lineCount(), 0);
    EXPECT_EQ(view.scrollMax(), 0);
    // With no lines both the line count and the scroll range are 0, and either could be a divisor
    // when mapping between positions and lines.
    EXPECT_EQ(view.firstLineAt(0), 0);
    EXPECT_EQ(view.firstLineAt(5), 0);
    EXPECT_EQ(view.positionFor(1), 0);
    view.showFrom(TestLink(), view.firstLineAt(0));
    EXPECT_EQ(view.row(1), nullptr);
}

// A folder gives no lines and a FIFO's open would wait for a writer: neither is opened.
TEST_P(ListFileOnSim, AFolderOrAFifoShowsAsAnEmptyListFile)
{
    startVariant(3);
    std::filesystem::create_directory(dir.path() / "folder.lst");
    ASSERT_EQ(mkfifo(dir.file("fifo.lst").c_str(), 0600), 0);
    for (const char* name : {"folder.lst", "fifo.lst"}) {
        SCOPED_TRACE(name);
        ListFileView view;
        view.open(TestLink(), dir.file(name), 0, true, false);
        EXPECT_EQ(view.lineCount(), 0);
        view.showFrom(TestLink(), 0);
        EXPECT_EQ(view.row(1), nullptr);
    }
}

TEST_P(ListFileOnSim, TheViewMapsTheScrollBarOntoTheLinesAndMarksOneLine)
{
    startVariant(3);
    std::vector<std::string> lines;
    for (int i = 1; i <= 100000; ++i)
        lines.push_back("line " + std::to_string(i));
    const std::string big = writeFile("big.lst", lines);
    ListFileView view;
    view.open(TestLink(), big, 25, false, false);
    EXPECT_EQ(view.scrollMax(), 32767);
    EXPECT_EQ(view.firstLineAt(32767), 100000);
    EXPECT_EQ(view.firstLineAt(16384), 50002); // 16384 / 32767 x 100000, rounded
    view.showFrom(TestLink(), view.firstLineAt(view.startPosition()));
    // Line 20 is the top row with 32767 positions for 100000 lines only approximately.
    EXPECT_NEAR(view.firstShown(), 19, 2);

    const std::string small = writeFile("small.lst", std::vector<std::string>(lines.begin(), lines.begin() + 600));
    view.open(TestLink(), small, 25, true, false);
    view.showFrom(TestLink(), view.firstLineAt(view.startPosition()));
    EXPECT_EQ(view.firstShown(), 19);
    EXPECT_EQ(view.row(1)->text, "line 20");
    EXPECT_EQ(view.row(6)->background, kMarkedColour);
    EXPECT_EQ(view.row(5)->background, 0xFFFFFFu);
    view.showFrom(TestLink(), 550); // leaves the cache: loaded again around the line
    EXPECT_EQ(view.row(1)->text, "line 551");
    EXPECT_EQ(view.row(51), nullptr); // past the end of the file
    view.open(TestLink(), small, 5, true, false);
    EXPECT_EQ(view.startPosition(), 0);
}

TEST_P(ListFileOnSim, PatchedTestPointsAreReadInBlocksAndFoundOneAfterTheOther)
{
    startVariant(3);
    gDebugMode = true;
    const std::uint32_t base = kTestPointBase;
    // Offsets 0 (a line that begins with a blank) and 8 share a block; 5E holds its last two bytes in the block and is read anew.
    model().setTestPoints({base + 0x0, base + 0x8, base + 0x5E, base + 0x200});
    const std::string path =
        writeFile("cov.lst", {";Code for PLC_PRG", "\tx\tNOP\t1", "0008 x NOP 2", "005E x NOP 3", "0100 x NOP 4",
                              "0200 x NOP 5", "0300 x MOV 6", ";Code for PLC_PRG2"});
    ListFileView view;
    view.open(TestLink(), path, 0, true, true);
    EXPECT_EQ(view.row(2)->background, 0xFFFFFFu); // nothing is patched yet
    const auto set = RunCoverageCommand(TestLink(), CoverageCommand::SetTestPoints, "", "");
    ASSERT_TRUE(set);
    EXPECT_EQ(set->count, 4u);
    EXPECT_EQ(set->first, base);
    EXPECT_EQ(set->last, base + 0x200);
    EXPECT_EQ(model().coverageCommands().back().low, 0xFFFFFFFFu);
    EXPECT_EQ(model().coverageCommands().back().high, 0xFFFFFFFFu);
    // The view keeps what it read on opening, from before the test points were set. The reload
    // reads the blocks anew, and clearing the record first leaves just its requests to be counted.
    model().clearRequests();
    view.reload(TestLink());
    EXPECT_EQ(view.row(1)->foreground, kCommentColour);
    for (const int row : {2, 3, 4, 6})
        EXPECT_EQ(view.row(row)->background, kPatchedColour) << row;
    EXPECT_EQ(view.row(5)->background, 0xFFFFFFu); // 0100 is no test point of the controller
    // 0000 and 0008 from one block; 005E, 0100 and 0200 each from a new one.
    EXPECT_EQ(requestsWithCode(210 + 30).size(), 4u);

    // Replacing the bytes at offset 8 stands for that line having run: its patch is gone, and the
    // report further down counts one executed test point.
    ASSERT_TRUE(model().writeMemory(sim::controller::AreaCode::RamData, base + 0x8, {1, 2, 3, 4}));
    // The results are line indexes counted from 0, so 1 is row 2. Index 2, the line of 0008, and
    // index 4, which has no test point, are skipped.
    EXPECT_EQ(view.findNextPatchedTestPoint(TestLink()), 1);
    EXPECT_EQ(view.findNextPatchedTestPoint(TestLink()), 3); // the line of 0008 ran, but its block is still held
    EXPECT_EQ(view.findNextPatchedTestPoint(TestLink()), 5);
    EXPECT_EQ(view.findNextPatchedTestPoint(TestLink()), -1);
    EXPECT_EQ(view.findNextPatchedTestPoint(TestLink()), 1); // from the top again

    const auto executed = RunCoverageCommand(TestLink(), CoverageCommand::ReportExecuted, "", "");
    ASSERT_TRUE(executed);
    EXPECT_EQ(executed->count, 1u);
    EXPECT_EQ(view.findPou(InstalledFeedback(), ProgramCancelRequest(), "PLC_PRG"), 0);
    EXPECT_EQ(view.findPou(InstalledFeedback(), ProgramCancelRequest(), "PLC_PRG2"), 7);
    EXPECT_EQ(view.findPou(InstalledFeedback(), ProgramCancelRequest(), "MISSING"), -1);
}

TEST_P(ListFileOnSim, ALogAddressFindsARuntimeSymbolOrTheListLineInCodeRam)
{
    startWithProgram(3, 0x42);
    const std::string map = writeFile("rts.map", {
                                                     "0xA0000000 (.text) start of code",
                                                     "Symbols (global (S = g) and static (S = l); sorted by address)",
                                                     "0xA1000000 00001000 g F CodeRam x",
                                                     "0xA0100000 00000100 g F tsk_main main.c",
                                                     "0xA0100000 00000100 g F tsk_twin main.c",
                                                     "0xA0200000 00000100 g F tsk_last main.c",
                                                     "0xA1100000 00000100 g F ram_end x",
                                                     "Symbols (global (S = g) and static (S = l); sorted by name)",
                                                     "0xA0300000 00000100 g F never_read main.c",
                                                 });
    const RtsSymbol inRts = FindRtsSymbol(InstalledFeedback(), map, 0xA0100010);
    EXPECT_EQ(inRts.name, "tsk_main"); // the first of two symbols at one address
    EXPECT_EQ(inRts.codeRamBase, 0xA1000000u);
    // The nearest symbol at or below the address wins. The entry of tsk_last gives 100h bytes from
    // A0200000h, yet A0250000h is still assigned to it, so the size column sets no limit.
    EXPECT_EQ(FindRtsSymbol(InstalledFeedback(), map, 0xA0250000).name, "tsk_last");
    EXPECT_EQ(FindRtsSymbol(InstalledFeedback(), map, 0xA0300010).name,
              "tsk_last"); // the lines sorted by name are not read
    EXPECT_EQ(FindRtsSymbol(InstalledFeedback(), map, 0xA1000010).name, "CodeRam");
    EXPECT_EQ(FindRtsSymbol(InstalledFeedback(), map, 0xA2000000).name, ""); // beyond the listing's last address

    const std::string list = writeFile("app.lst", {"; header", "0000 a NOP x", "0004 b MOV y", "0008 c MOV z"});
    EXPECT_EQ(FindListFileLine(InstalledFeedback(), list, 0xA1000006, 0xA1000000), 4);
    EXPECT_EQ(FindListFileLine(InstalledFeedback(), list, 0xA1000100, 0xA1000000), 0);
    // An offset and a base whose sum passes FFFFFFFFh lie above every 32-bit address: the sum does not wrap.
    const std::string high = writeFile("high.lst", {"FFF7FFF0 a NOP x", "FFF80010 b MOV y"});
    EXPECT_EQ(FindListFileLine(InstalledFeedback(), high, 0xFFFFFFF0, 0x80000), 2);
    EXPECT_EQ(FindListFileLine(InstalledFeedback(), writeFile("wraps.lst", {"FFF80010 b MOV y"}), 0x100000, 0x80000),
              1);

    std::vector<std::pair<std::string, int>> shown;
    AddressLookupWindows windows{[](std::string&) { return false; },
                                 [&](const std::string& path, int line) { shown.emplace_back(path, line); }};
    gRtsListFile = map;
    gCodesysListFile = list;
    // A1000006h lies above the code RAM base found in the map, so the list file is searched;
    // A0100010h lies below it and the runtime symbol is shown in a box.
    ShowAddressInListFile(TestLink(), 0xA1000006, windows);
    EXPECT_EQ(shown, (std::vector<std::pair<std::string, int>>{{list, 4}}));
    ShowAddressInListFile(TestLink(), 0xA0100010, windows);
    EXPECT_EQ(window.boxes.back(), "tsk_main");

    // A list file of another program: declining forgets it, so the next lookup asks again.
    const std::string other = writeFile("other.lst", {";Code for GetIdentity", "", "", "", "", "", "MOV.U d2,#0x0043"});
    gCodesysListFile = other;
    window.boxAnswer = mbNo;
    ShowAddressInListFile(TestLink(), 0xA1000006, windows);
    EXPECT_EQ(gCodesysListFile, "");
    EXPECT_EQ(shown.size(), 1u);
    window.boxes.clear();
    ShowAddressInListFile(TestLink(), 0xA1000006, windows);
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Missing name of CoDeSys listfile"});
}

TEST_P(ListFileOnSim, BreakpointAddressesNeedEightHexDigits)
{
    // The first eight characters left once the blanks are out must be hexadecimal digits. 0001D2CX
    // fails on its last one, 1D2C4 is too short, and a row that opens with a semicolon is a
    // comment.
    const std::vector<std::pair<std::string, std::optional<double>>> cases = {
        {"0001D2C4  mov  r4,r5", 0x1D2C4},
        {"  0001 D2C4 mov", 0x1D2C4}, // blanks are removed first
        {"0001D2CX  mov  r4,r5", std::nullopt},
        {"mov r4,r5 ; no address", std::nullopt},
        {"1D2C4", std::nullopt},
        {"; 0001D2C4 comment", std::nullopt},
    };
    for (const auto& [row, address] : cases)
        EXPECT_EQ(BreakpointAddress(row), address) << row;
    EXPECT_FALSE(IsMarkableRow("  ; comment"));
    EXPECT_FALSE(IsMarkableRow("   "));
    EXPECT_TRUE(IsMarkableRow("0001D2C4 mov"));
}

TEST_P(ListFileOnSim, BreakpointsAndTraceWriteTheHandlersCells)
{
    startVariant(2);
    const std::string path = writeFile("brk.lst", {"; modification id #00AB of it", ";POU 'OTHER'", "x",
                                                   ";POU 'PLC_PRG'", "\t0001D2C4\tmov r4,r5", "; end"});
    const BreakpointListing listing = ReadBreakpointListing(InstalledFeedback(), path, "PLC_PRG");
    // The identification comes from the head of the file, ahead of the wanted POU. The rows start
    // at the POU's own line, and each tab becomes three blanks.
    EXPECT_EQ(listing.programId, 0xAB);
    EXPECT_EQ(listing.rows, (std::vector<std::string>{";POU 'PLC_PRG'", "   0001D2C4   mov r4,r5", "; end"}));
    EXPECT_TRUE(ReadBreakpointListing(InstalledFeedback(), path, "MISSING").rows.empty());

    EXPECT_FALSE(BreakpointHandlerPresent(TestLink())); // a cleared handler range reads as zeros
    model().writeMemory(sim::controller::AreaCode::RamData, 0x1D0000, {0xFA, 0x1D, 0x77, 0x02});
    EXPECT_TRUE(BreakpointHandlerPresent(TestLink()));
    model().writeMemory(sim::controller::AreaCode::RamData, 0x1D0000, {0xFA, 0x1D, 0x77, 0x03});
    EXPECT_FALSE(BreakpointHandlerPresent(TestLink()));

    // The row with ZZ has no valid address and is dropped, and the address text 0 adds no
    // breakpoint. The next call keeps 1D2C4 and adds 1D2C8 from its text, read as hexadecimal.
    SetBreakpoints(TestLink(), {"   0001D2C4   mov r4,r5", "0001D2ZZ bad"}, "0");
    EXPECT_EQ(model().breakpoints(), std::vector<std::uint32_t>{0x1D2C4});
    SetBreakpoints(TestLink(), {}, "1D2C8");
    EXPECT_EQ(model().breakpoints(), (std::vector<std::uint32_t>{0x1D2C4, 0x1D2C8}));

    // The record of cell writes keeps growing, so the count taken here marks where those of
    // ResetTrace begin.
    const auto before = model().handlerCellWrites().size();
    ResetTrace(TestLink(), "30000", "100000");
    const std::vector<CellWrite> all = model().handlerCellWrites();
    const std::vector<CellWrite> reset(all.begin() + static_cast<std::ptrdiff_t>(before), all.end());
    // The comparison fixes the order as well: F194 is zeroed before anything else and the limits
    // come last. Values go out low byte first, so 30000h becomes 0, 0, 3, 0 and 100000h becomes 0,
    // 0, 10h, 0.
    EXPECT_EQ(reset, (std::vector<CellWrite>{{0xF194, {0}},
                                             {0xFF9E, {0}},
                                             {0x82DAD0, {0, 0, 0, 0}},
                                             {0x82DADC, {0, 0, 0, 0}},
                                             {0x82DAC0, {0, 0}},
                                             {0x82DAC2, {0, 0}},
                                             {0x82DAC4, {0, 0}},
                                             {0x82DAD4, {0, 0, 3, 0}},
                                             {0x82DAD8, {0, 0, 0x10, 0}}}));
    const auto [low, high] = ReadTraceRange(TestLink());
    EXPECT_EQ(low, "30000");
    EXPECT_EQ(high, "100000");
    StartTrace(TestLink(), "50000", "60000");
    // F9 in F194 has to be the last write of the start, just as the zero there is the first of the
    // reset.
    EXPECT_EQ(model().handlerCellWrites().back(), (CellWrite{0xF194, {0xF9}}));
    const TraceState state = ReadTraceState(TestLink());
    EXPECT_EQ(state.address, "0");
    EXPECT_EQ(state.count, "0000");
    EXPECT_EQ(state.beforeStart, "0");

    // Where the handler's start cannot be read the check is skipped.
    startVariant(3);
    EXPECT_TRUE(BreakpointHandlerPresent(TestLink()));
}

INSTANTIATE_TEST_SUITE_P(Links, ListFileOnSim, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
