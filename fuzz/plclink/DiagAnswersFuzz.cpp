// The controller's answers behind the diagnosis windows, with any bytes: the file system's directory
// (no name longer than 255 bytes or holding a 0, no more names than counted, never a byte past the
// answer), the system data and communication settings blocks (short blocks read as zeros), the
// statistics block (a whole one gives every counter of variants 2 and 3 named, the last one
// flagged; a short one none) and the memory
// window's lines (the same width whatever the bytes).
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/diag/controller/ControllerFileSystem.h"
#include "plclink/diag/controller/MemoryDump.h"
#include "plclink/diag/controller/SystemData.h"
#include "plclink/diag/log/StatisticCounters.h"
#include "plclink/lifecycle/GlobalState.h"

#include <algorithm>
#include <cstdint>

using namespace plclink;

namespace {

constexpr std::size_t kMaxInput = 4096;

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, std::min(size, kMaxInput));
    const auto choice = input.take<std::uint8_t>();
    const auto address = input.take<std::uint32_t>();
    const fuzz::ExactBytes exact(input.rest());
    const ByteView answer = exact.view();
    const ByteArray bytes = input.restBytes();

    const std::vector<std::string> names = diag::PlcDirectoryNames(answer);
    std::size_t used = 0;
    for (const std::string& name : names) {
        fuzz::expect(name.size() <= 255 && name.find('\0') == std::string::npos, "a name is at most 255 bytes");
        used += name.size() + 2;
    }
    fuzz::expect(answer.size() < 4 || names.size() <= std::size_t(answer[2] | (answer[3] << 8)),
                 "no more names than counted");
    fuzz::expect(names.empty() || used <= answer.size() - 4, "the names lie inside the answer");

    const auto half = bytes.begin() + static_cast<std::ptrdiff_t>(bytes.size() / 2);
    const std::optional<ByteArray> systemData =
        (choice & 1) ? std::optional<ByteArray>(ByteArray(bytes.begin(), half)) : std::nullopt;
    const std::optional<ByteArray> comm =
        (choice & 2) ? std::optional<ByteArray>(ByteArray(half, bytes.end())) : std::nullopt;
    SystemDataFromBlocks(systemData, comm, (choice & 4) != 0);

    const bool wholeBlock = answer.size() >= std::size_t(kStatisticBlockSize);
    for (const int variant : {2, 3}) {
        StatisticCounter counter;
        bool last = false;
        for (int number = 1; !last && number < 100; ++number) {
            const bool delivered = DecodeStatisticCounter(answer, variant, number, counter, last);
            fuzz::expect(delivered == wholeBlock, "a whole block gives every counter, a short one none");
            if (!delivered)
                break;
            fuzz::expect(!counter.name.empty(), "a counter has its name");
        }
        fuzz::expect(last == wholeBlock, "the last counter is flagged");
    }

    DumpBytes line{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), line.size()), line.begin());
    for (const DumpView view : {DumpView::Hex, DumpView::Asc, DumpView::Real}) {
        const std::string unread = FormatDumpLine(address, nullptr, view);
        const std::string shown = FormatDumpLine(address, &line, view);
        fuzz::expect(shown.size() == unread.size() && shown.size() <= MemoryDump::kStride - 2,
                     "a memory line has the width of its view");
    }
    ResetGlobalState();
    return 0;
}
