// Throughput of the memory services against the controller simulator: 64 KB written with
// ModifyMemory and read back with DumpMemory over the paced pseudo-terminal (limit baud/10 bytes/s)
// and over the virtual CAN bus with the simulator's messages paced at 500 kbit/s (limit: 7 payload
// bytes in a frame of 111 bits).
#include "plclink/bench/VirtualBusProcess.h"
#include "plclink/link/base/GlobalState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/testing/RealTimeWindow.h"
#include "plclink/testing/SimLinks.h"
#include "platform/comm/CommControl.h"
#include "sim/controller/ControllerSim.h"

#include <chrono>
#include <cstdio>
#include <functional>
#include <random>

namespace {

using namespace plclink;
using Clock = std::chrono::steady_clock;

constexpr std::uint32_t kCanBitrate = 500000;
// An SDO segment or a variant-1 piece carries 7 bytes of the transfer in a frame of 111 bits.
constexpr double kCanPayloadLimit = kCanBitrate / 111.0 * 7.0;

struct LinkSetup {
    const char* name;
    bool can;
    std::uint32_t baud;      // serial
    bool blockTransfers;     // CAN
};

void report(const LinkSetup& link, const char* what, std::size_t bytes, double seconds, int requests)
{
    const double rate = bytes / seconds;
    const double limit = link.can ? kCanPayloadLimit : link.baud / 10.0;
    std::printf("%-20s %-28s %6zu B %4d calls %7.2f s %8.0f B/s %6.1f%% of %.0f B/s\n", link.name, what, bytes,
                requests, seconds, rate, 100.0 * rate / limit, limit);
}

// Runs `step` for each chunk of `total` bytes; false when a step failed.
bool timed(std::size_t total, std::size_t chunk, double& seconds, int& requests,
           const std::function<bool(std::size_t at, std::size_t count)>& step)
{
    requests = 0;
    const auto start = Clock::now();
    for (std::size_t at = 0; at < total; at += chunk, ++requests)
        if (!step(at, std::min(chunk, total - at)))
            return false;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return true;
}

void bench(const LinkSetup& link, int variant, std::size_t total, std::size_t chunk)
{
    CloseAllInterfaces();
    ResetGlobalState();
    sim::controller::ControllerConfig config;
    config.variant = variant;
    config.baud = link.baud;
    config.blockTransfers = link.blockTransfers;
    config.canBitrate = kCanBitrate;
    config.nodeId = variant == 1 ? 5 : 32;
    sim::controller::ControllerSim sim(config);
    std::int16_t v = static_cast<std::int16_t>(variant);
    SetProtocolVariant(v);
    testing::RealTimeWindow window;
    if (link.can) {
        if (!sim.startCan(testing::testBusName(), false, "virtualcan"))
            return;
        testing::UseCanLink(config.nodeId, link.blockTransfers);
    } else {
        if (!sim.startSerial())
            return;
        testing::UseRs232Link(window, sim.slavePath(), link.baud);
    }
    gInterfaceReady = true;
    gDebugMode = true;  // variant 3 writes memory only then
    ByteArray login;
    if (!ConnectToController(login)) {
        std::printf("%-20s login failed\n", link.name);
        return;
    }
    const double ram = sim.model().memoryLayout().ram.base;
    std::mt19937 random(7);
    ByteArray image(total);
    for (auto& b : image)
        b = static_cast<std::uint8_t>(random());
    char what[64];
    std::int16_t status = 0;
    double seconds = 0;
    int requests = 0;

    const bool wrote = timed(total, chunk, seconds, requests, [&](std::size_t at, std::size_t count) {
        std::int16_t area = maRamData;
        const ByteArray part(image.begin() + static_cast<std::ptrdiff_t>(at),
                             image.begin() + static_cast<std::ptrdiff_t>(at + count));
        return ModifyMemory(ram + at, area, part, static_cast<std::int16_t>(count), false, status);
    });
    if (variant == 1)
        std::snprintf(what, sizeof what, "v1 write, a Modify per byte");
    else
        std::snprintf(what, sizeof what, "v%d write, %zu a request", variant, chunk);
    if (wrote)
        report(link, what, total, seconds, requests);
    else
        std::printf("%-20s %s failed\n", link.name, what);

    ByteArray back;
    const std::size_t readChunk = variant == 1 ? sim::controller::ControllerModel::kDumpBlockSize : chunk;
    const bool read = timed(total, readChunk, seconds, requests, [&](std::size_t at, std::size_t count) {
        ByteArray data;
        if (!DumpMemory(ram + at, maRamData, data, static_cast<std::int16_t>(count), status))
            return false;
        back.insert(back.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(count, data.size())));
        return true;
    });
    std::snprintf(what, sizeof what, "v%d read, %zu a request", variant, readChunk);
    if (read && back == image)
        report(link, what, total, seconds, requests);
    else
        std::printf("%-20s %s failed or differs\n", link.name, what);
    LogoutFromController(login);
    CloseAllInterfaces();
    platform::clearComPortPaths();
}

} // namespace

int main(int argc, char** argv)
{
    testing::VirtualBusProcess process(argc, argv);
    constexpr std::size_t k64K = 0x10000;
    const LinkSetup serial57600{"RS232 57600 (pty)", false, 57600, false};
    const LinkSetup serial115200{"RS232 115200 (pty)", false, 115200, false};
    const LinkSetup canSegmented{"CAN SDO segmented", true, 57600, false};
    const LinkSetup canBlock{"CAN SDO block", true, 57600, true};
    const LinkSetup canFrames{"CAN variant-1 frames", true, 57600, false};
    for (const LinkSetup* link : {&serial57600, &serial115200})
        for (const int variant : {2, 3})
            bench(*link, variant, k64K, 240);
    bench(serial115200, 1, 1024, 16);
    for (const LinkSetup* link : {&canSegmented, &canBlock})
        bench(*link, 2, k64K, 240);
    bench(canFrames, 1, 1024, 16);
    return 0;
}
