// STATISTIC.TXT and STATISTIC.LG: lines written scrambled come back from "LG to TXT" as written
// (padded to four characters, two blanks and CR LF), the writer's file equals the scrambler's bytes
// and is a whole number of 4-byte records, the plain file holds the lines with CR LF; and "LG to
// TXT" of any file ends without a fault.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "plclink/diag/log/StatisticFile.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/operations/Operations.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

using namespace plclink;

namespace {

constexpr std::size_t kMaxInput = 4096;

// The input's lines, cut at its 0 bytes, with what a statistic line cannot hold made a blank.
std::vector<std::string> linesOf(const std::string& bytes)
{
    std::vector<std::string> lines(1);
    for (const char c : bytes) {
        if (c == '\0')
            lines.emplace_back();
        else
            lines.back() += (c >= 0x20 && c <= 0x7E) ? c : ' ';
    }
    return lines;
}

std::string writtenFile(const std::vector<std::string>& lines, bool plain)
{
    const std::string path = fuzz::scratchFile(plain ? "STATISTIC.TXT" : "STATISTIC.LG", "");
    fuzz::expect(WriteStatisticFile(kStatisticOpen, path, plain), "a statistic file opens");
    for (const std::string& line : lines)
        fuzz::expect(WriteStatisticFile(kStatisticWriteLine, line, plain), "a line is written");
    fuzz::expect(WriteStatisticFile(kStatisticClose, "", plain), "the file is closed");
    return fuzz::fileBytes(path);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), std::min(size, kMaxInput));
    const std::vector<std::string> lines = linesOf(bytes);

    std::string plainText, lgText;
    for (const std::string& line : lines) {
        plainText += line + "\r\n";
        lgText += line + std::string((4 - line.size() % 4) % 4, ' ') + "  \r\n";
    }
    fuzz::expect(writtenFile(lines, true) == plainText, "STATISTIC.TXT holds the lines");
    const std::string scrambled = writtenFile(lines, false);
    const ByteArray expected = ScrambleStatisticLines(lines);
    fuzz::expect(scrambled == std::string(expected.begin(), expected.end()), "the writer scrambles as the scrambler");
    fuzz::expect(scrambled.size() % 4 == 0, "an LG file is whole records");

    DoLgToTxt(fuzz::scratchFile("STATISTIC.LG", scrambled));
    fuzz::expect(fuzz::fileBytes((fuzz::scratchFolder() / "STATISTIC.TXT").string()) == lgText,
                 "LG to TXT gives back the lines");

    DoLgToTxt(fuzz::scratchFile("ANY.LG", bytes));
    ResetGlobalState();
    return 0;
}
