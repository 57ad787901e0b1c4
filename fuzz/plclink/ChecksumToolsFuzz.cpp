// The checksum tools and Bin to H86 on a file of any content: a tool that fails leaves the file as it
// was, one that succeeds leaves every data byte the file held at its address (any file: with a CRC
// that Test Checksum then passes), and no byte count shown is negative.
#include "fuzz/plclink/H86FileData.h"
#include "fuzz/plclink/ProtocolVariant.h"
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "fuzz/support/ScratchFiles.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/operations/Operations.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/TestLink.h"

#include <cstdint>
#include <filesystem>
#include <string>

using namespace plclink;

namespace {

constexpr std::size_t kMaxInput = 8192;

// The tool on a fresh copy of the file; what it left there.
std::string runOn(const std::string& text, bool (*tool)(LinkContext&), bool& result)
{
    gCurrentFile = fuzz::scratchFile("FILE.H86", text);
    result = tool(TestLink());
    return fuzz::fileBytes(gCurrentFile);
}

void checkKept(const std::string& before, const std::string& after, bool result, const char* tool)
{
    if (!result) {
        fuzz::expect(after == before, std::string(tool) + ": a failed tool leaves the file as it was");
        return;
    }
    const fuzz::H86FileData held = fuzz::h86FileData(before);
    const fuzz::H86FileData kept = fuzz::h86FileData(after);
    fuzz::expect(held.read && kept.read, std::string(tool) + ": a rewritten file is an H86 file that was one");
    fuzz::expect(kept.holds(held), std::string(tool) + ": a rewritten file keeps every byte at its address");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, std::min(size, kMaxInput));
    const auto variant = input.take<std::uint8_t>();
    const auto fill = input.take<std::uint8_t>();
    const std::string text = input.restText();
    std::filesystem::current_path(fuzz::scratchFolder());
    plclink::test::FakeMainWindow window;
    fuzz::pickProtocolVariant(variant);
    gH86LineLen = variant & 0x80 ? 32 : 16;
    gFileFillSize = fill % 64;
    gDebugMode = true;

    bool result = false;
    std::string after = runOn(text, DoTestChecksum, result);
    fuzz::expect(after == text, "Test Checksum leaves the file as it was");
    for (const auto& box : window.boxes)
        fuzz::expect(!box.text.starts_with("-"), "no byte count is negative");

    after = runOn(text, DoAddChecksumAnyFile, result);
    checkKept(text, after, result, "Add Checksum to any file");
    if (result) {
        bool passed = false;
        runOn(after, DoTestChecksum, passed);
        fuzz::expect(passed, "the checksum added to a file passes its test");
    }

    after = runOn(text, DoAddChecksum, result);
    checkKept(text, after, result, "Add Checksum");

    gBinStartAddress = 0x50000;
    gBinEndAddress = 0x5FFFF;
    gBinAddChecksum = (variant & 0x40) != 0;
    gCurrentFile = fuzz::scratchFile("FILE.BIN", text);
    std::filesystem::remove(fuzz::scratchFolder() / "FILE.H86");
    result = DoBinToH86(TestLink());
    fuzz::expect(result == !text.empty(), "Bin to H86 converts a file that holds bytes, and only such");
    fuzz::expect(result == std::filesystem::exists(fuzz::scratchFolder() / "FILE.H86"),
                 "Bin to H86 writes a file only when it converts");
    ResetGlobalState();
    return 0;
}
