// List files with any content: read line by line they give as many lines as the file has (CR LF,
// LF or a lone CR ending one); the identification rules, the test-point lines, the symbol and line
// lookups of log addresses and the list-file window's view of the file end without a fault, a line
// found lies inside the file and no later with a larger code RAM base, and every row the view shows
// is a line of the file.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/ScratchFiles.h"
#include "plclink/diag/listing/ListFileCheck.h"
#include "plclink/diag/listing/ListFileLines.h"
#include "plclink/diag/listing/ListFileView.h"
#include "plclink/diag/listing/LogAddressLookup.h"
#include "plclink/diag/listing/TestPoints.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/testing/TestLink.h"

#include <algorithm>
#include <cstdint>

using namespace plclink;

namespace {
constexpr std::size_t kMaxInput = 16384;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, std::min(size, kMaxInput));
    const auto address = input.take<std::uint32_t>();
    const auto codeRamBase = input.take<std::uint32_t>();
    const auto markLine = input.take<std::uint16_t>();
    const auto flags = input.take<std::uint8_t>();
    const std::string path = fuzz::scratchFile("PROGRAM.LST", input.restText());
    const int lines = CountFileLines(path);

    Feedback silent;
    ListFileLines file(silent, path);
    GetIdentityIdFinder tricore;
    int read = 0;
    for (std::string line; file.next(line); ++read) {
        std::int32_t id = 0;
        FindModificationId(line, id);
        tricore(line, id);
        TestPointAddress(line);
    }
    fuzz::expect(read == lines, "the lines read are the lines counted");

    FindRtsSymbol(silent, path, address);
    const int found = FindListFileLine(silent, path, address, codeRamBase);
    fuzz::expect(found >= 0 && found <= lines, "a line found lies inside the file");
    // Each line's offset plus the base grows with the base, past FFFFFFFFh too.
    const int foundWithoutBase = FindListFileLine(silent, path, address, 0);
    fuzz::expect(foundWithoutBase == 0 || (found != 0 && found <= foundWithoutBase),
                 "a larger base finds a line no later");

    ListFileView view;
    view.open(TestLink(), path, markLine, (flags & 1) != 0, false);
    fuzz::expect(view.lineCount() == lines, "the view counts the file's lines");
    view.showFrom(TestLink(), view.firstLineAt(view.startPosition()));
    for (int row = 1; row <= ListFileView::kGridLines; ++row)
        fuzz::expect((view.row(row) != nullptr) == (view.firstShown() + row <= lines), "a row is a line of the file");
    view.findPou(silent, ProgramCancelRequest(), "PLC_PRG");
    ResetGlobalState();
    return 0;
}
