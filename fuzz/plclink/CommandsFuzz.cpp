// DOWNLOAD.CFG and command files with any content: reading never faults, the settings a file leaves
// are written back and read again to the same file, and a command file runs to its end without a
// fault with at most 201 commands queued, an overflow failing the run.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/ScratchFiles.h"
#include "plclink/app/commands/CommandLine.h"
#include "plclink/app/commands/CommandRun.h"
#include "plclink/app/commands/ConfigFile.h"
#include "plclink/app/commands/testing/CommandTestFixture.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/Lifecycle.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/link/base/LinkState.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>

using namespace plclink;

namespace {
constexpr std::size_t kMaxInput = 8192;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), std::min(size, kMaxInput));
    setenv("XDG_CONFIG_HOME", (fuzz::scratchFolder() / "config").c_str(), 1);
    std::filesystem::current_path(fuzz::scratchFolder());
    plclink::test::FakeMainWindow window;
    SetStartUpDefaults();

    ReadConfigFile(fuzz::scratchFile("IN.CFG", bytes));
    gStorePassword = false; // a sealed password differs with every write
    // Text values come back upper-cased, so the settings are compared from their first write on.
    const auto writeAndReadBack = [](const std::string& path) {
        std::filesystem::current_path(fuzz::scratchFolder());
        fuzz::expect(WriteConfigFile(path), "the settings can be written");
        SetStartUpDefaults();
        ReadConfigFile(path);
        return fuzz::fileBytes(path);
    };
    writeAndReadBack(fuzz::scratchFile("FIRST.CFG", ""));
    const std::string second = writeAndReadBack(fuzz::scratchFile("SECOND.CFG", ""));
    const std::string third = writeAndReadBack(fuzz::scratchFile("THIRD.CFG", ""));
    fuzz::expect(second == third, "a written file reads back to the same settings");

    SetStartUpDefaults();
    std::filesystem::current_path(fuzz::scratchFolder());
    gInterfaceReady = true;
    ReadCommandFile(fuzz::scratchFile("JOB.TXT", bytes));
    fuzz::expect(gCommandQueue.count() <= CommandQueue::kCapacity, "the queue holds at most 201 commands");
    const bool refused = gCommandQueue.refused();
    plclink::test::RecordingOperations operations;
    const bool result = RunCommandQueue(false, operations, nullptr);
    fuzz::expect(!refused || !result, "a refused queue fails its run");
    fuzz::expect(!gBusy, "the run leaves the busy state");
    ResetGlobalState();
    std::filesystem::current_path(fuzz::scratchFolder());
    return 0;
}
