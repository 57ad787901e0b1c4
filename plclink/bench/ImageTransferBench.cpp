// Download, upload and verify of a 256 KB application against the controller simulator, over the paced
// pseudo-terminal at 57600 and 115200 baud and over the virtual CAN bus with SDO block transfers at
// 500 kbit/s; three runs each, their minimum and median. The rate is the payload's; it is set against
// the wire (baud/10 bytes/s, or 7 bytes in a frame of 111 bits) and against what the protocol's framing
// leaves of it: the payload over the wire time of every byte or frame the step put on the line, both ways. The download's stream alone is timed too: the operation around it waits 1.2 s by design
// (the reset's 200 ms and the 1 s before the read-back). `image_transfer_bench 115200` runs one link;
// --short one run of a 2 KB application on each.
#include "platform/comm/CommControl.h"
#include "plclink/bench/VirtualBusProcess.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/files/CrcSetting.h"
#include "plclink/image/files/FileBytes.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/image/files/ImagePatch.h"
#include "plclink/image/transfer/Download.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/image/transfer/Upload.h"
#include "plclink/image/transfer/Verify.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/testing/RealTimeWindow.h"
#include "plclink/testing/SimLinks.h"
#include "plclink/testing/TestLink.h"
#include "plclink/testing/TestSerialPorts.h"
#include "sim/controller/ControllerSim.h"
#include "sim/controller/services/Signature.h"
#include "testsupport/BenchOptions.h"
#include "testsupport/TempDir.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace {

using namespace plclink;
using Clock = std::chrono::steady_clock;

constexpr int kRuns = 3;
constexpr std::size_t kImageSize = 256 * 1024;
constexpr std::size_t kShortImageSize = 2 * 1024;
constexpr std::uint32_t kCanBitrate = 500000;
constexpr double kCanWireLimit = kCanBitrate / 111.0 * 7.0;

struct LinkSetup {
    const char* name;
    bool can;
    std::uint32_t baud;
};

// One timed step: its time, and the time its bytes (both ways, with every frame, acknowledge and
// request around the payload) took on the wire, as the simulator counted them.
struct Step {
    double seconds = 0;
    double wireSeconds = 0;
};

struct Timings {
    std::vector<Step> stream, download, upload, verify;
};

double wireLimit(const LinkSetup& link) { return link.can ? kCanWireLimit : link.baud / 10.0; }

// False when no run of the step succeeded.
bool report(const LinkSetup& link, std::size_t imageSize, const char* what, std::vector<Step> steps,
            bool payload = true)
{
    if (steps.empty()) {
        std::printf("%-20s %-9s failed\n", link.name, what);
        return false;
    }
    std::sort(steps.begin(), steps.end(), [](const Step& a, const Step& b) { return a.seconds < b.seconds; });
    const Step& median = steps[steps.size() / 2];
    std::printf("%-20s %-9s min %7.2f s median %7.2f s", link.name, what, steps.front().seconds, median.seconds);
    if (payload) {
        const double rate = static_cast<double>(imageSize) / median.seconds;
        const double framingLimit = static_cast<double>(imageSize) / median.wireSeconds;
        std::printf(" %6.0f B/s %5.1f%% of the wire, %5.1f%% of the framing's %6.0f B/s", rate,
                    100.0 * rate / wireLimit(link), 100.0 * rate / framingLimit, framingLimit);
    }
    std::printf("\n");
    return true;
}

// The wire time of what the simulator saw so far: 10 bits a serial byte, or the bus bits of CAN.
double wireSecondsSoFar(const LinkSetup& link, sim::controller::ControllerModel& model)
{
    const sim::controller::WireCounters counters = model.counters();
    if (link.can)
        return static_cast<double>(counters.canBusBits) / kCanBitrate;
    std::uint64_t bytes = counters.serialBytesSent;
    for (const sim::controller::RateRun& run : model.serialInputRates())
        bytes += run.bytes;
    return 10.0 * static_cast<double>(bytes) / link.baud;
}

bool run(const LinkSetup& link, std::size_t imageSize, testsupport::TempDir& dir, Timings& timings)
{
    CloseAllInterfaces(TestLink());
    ResetGlobalState();
    sim::controller::ControllerConfig config;
    config.variant = 2;
    config.baud = link.baud;
    config.canBitrate = kCanBitrate;
    sim::controller::ControllerSim sim(config);
    SetProtocolVariant(TestLink(), pvC167);
    test::TestSerialPorts ports;
    test::RealTimeWindow window;
    window.pause = std::chrono::microseconds(0);
    window.installFeedback();
    SetWithCrc(true);
    if (link.can) {
        if (!sim.startCan(test::testBusName(), false, "virtualcan"))
            return false;
        test::UseCanLink(config.nodeId, true);
    } else {
        if (!sim.startSerial())
            return false;
        test::UseRs232Link(ports, sim.slavePath(), link.baud);
    }
    gInterfaceReady = true;
    const auto finish = [&](bool ok) {
        CloseAllInterfaces(TestLink());
        InstallFeedback(nullptr);
        platform::clearComPortPaths();
        return ok;
    };
    if (!ReadIdentityAndMemoryMap(TestLink()))
        return finish(false);
    const auto timed = [&](std::vector<Step>& into, const std::function<bool()>& step) {
        const double wireBefore = wireSecondsSoFar(link, sim.model());
        const auto start = Clock::now();
        const bool ok = step();
        if (ok)
            into.push_back({std::chrono::duration<double>(Clock::now() - start).count(),
                            wireSecondsSoFar(link, sim.model()) - wireBefore});
        return ok;
    };

    std::mt19937 random(7);
    ByteArray program(imageSize - 2);
    for (auto& b : program)
        b = static_cast<std::uint8_t>(random());
    program[0] = 100; // the stream's first byte, which the download puts there anyway
    const std::uint32_t signature = sim::controller::signatureOf(program, 2, true);
    program.push_back(static_cast<std::uint8_t>(signature));
    program.push_back(static_cast<std::uint8_t>(signature >> 8));
    gCurrentFile = (dir.path() / "App.H86").string();
    if (!WriteFileBytes(gCurrentFile, H86FileText(program, sim.model().memoryLayout().userProgram.base, 32,
                                                  gLzsIdentity.substr(0, 16))))
        return finish(false);
    const std::optional<LoadedFile> file = LoadDownloadFile(TestLink());
    if (!file)
        return finish(false);

    // The stream alone, inside a session of its own, then the whole operation.
    ByteArray login;
    FeedbackProgress shown(InstalledFeedback());
    bool ok = ConnectToController(TestLink(), login) && timed(timings.stream, [&] {
                  return DownloadProgramArea(TestLink(), *file, maApplicationProgram, shown);
              });
    LogoutFromController(TestLink(), login);
    ok = ok && timed(timings.download, [&] { return DownloadFile(TestLink(), *file); });
    ok = ok && timed(timings.verify, [&] { return VerifyFile(TestLink(), *file); });
    gCurrentFile = (dir.path() / "Back.H86").string();
    ok = ok && timed(timings.upload, [] { return UploadFile(TestLink(), gCurrentFile, gFileAreas); });
    ok = ok && LoadDownloadFile(TestLink()) &&
         ReadImageBytes(maApplicationProgram, 0, static_cast<std::uint32_t>(imageSize)) == program;
    if (!ok)
        std::printf("%-20s run failed: %s\n", link.name, window.boxes.empty() ? "" : window.boxes.back().c_str());
    return finish(ok);
}

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a failed run ends the bench with the exception's message
int main(int argc, char** argv)
{
    test::VirtualBusProcess process(argc, argv);
    testsupport::TempDir dir("image_transfer_bench");
    const LinkSetup links[] = {
        {"RS232 57600 (pty)", false, 57600},
        {"RS232 115200 (pty)", false, 115200},
        {"CAN SDO block", true, 57600},
    };
    // An argument picks the links whose name contains it.
    const testsupport::BenchOptions options(argc, argv, {}, "LINK");
    const std::string& only = options.operand();
    const bool brief = options.isShort();
    const std::size_t imageSize = brief ? kShortImageSize : kImageSize;
    bool ok = true;
    for (const LinkSetup& link : links) {
        if (std::string(link.name).find(only) == std::string::npos)
            continue;
        Timings timings;
        for (int i = 0; i < (brief ? 1 : kRuns); ++i)
            run(link, imageSize, dir, timings);
        ok = report(link, imageSize, "stream", timings.stream) && ok;
        ok = report(link, imageSize, "download", timings.download) && ok;
        ok = report(link, imageSize, "upload", timings.upload) && ok;
        ok = report(link, imageSize, "verify", timings.verify, false) && ok;
    }
    return ok ? 0 : 1;
}
