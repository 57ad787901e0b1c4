// Throughput of the memory services against the controller simulator, waiting through the program's
// own window: 64 KB written with ModifyMemory and read back with DumpMemory over the paced
// pseudo-terminal (limit baud/10 bytes/s; beside it the share of what the pieces' framing allows)
// and over the virtual CAN bus with the simulator's messages paced at 500 kbit/s (limit: 7 payload
// bytes in a frame of 111 bits; beside it the share of the bus time of every message the transfer
// put on the bus, handshakes included).
//
// memory_transfer_bench [--hub-port P] [--short]   (a free hub port; --short: 2 KB in place of 64 KB, 256 B
// in place of 1 KB)
#include "platform/can/CanBus.h"
#include "platform/comm/CommControl.h"
#include "plclink/bench/RequestBenchStart.h"
#include "plclink/bench/WindowBench.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/testing/TestLink.h"
#include "sim/controller/ControllerSim.h"
#include "testsupport/BenchOptions.h"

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
    std::uint32_t baud;  // serial
    bool blockTransfers; // CAN
};

// What the link and its protocol allow a transfer: the share of the serial wire its framing leaves
// to the data, or the bits of the messages it put on the CAN bus.
struct Allowance {
    double serialShare = 0;
    bench::BusCount* onBus = nullptr;
};

void report(const LinkSetup& link, const char* what, std::size_t bytes, double seconds, int requests,
            const Allowance& allowed)
{
    const double rate = static_cast<double>(bytes) / seconds;
    const double limit = link.can ? kCanPayloadLimit : link.baud / 10.0;
    std::printf("%-20s %-28s %6zu B %4d calls %7.2f s %8.0f B/s %6.1f%% of %.0f B/s", link.name, what, bytes, requests,
                seconds, rate, 100.0 * rate / limit, limit);
    if (allowed.serialShare > 0)
        std::printf("  (framing allows %.1f%%: %.1f%% of it)", 100.0 * allowed.serialShare,
                    100.0 * rate / limit / allowed.serialShare);
    if (allowed.onBus) {
        const double allows = static_cast<double>(bytes) / bench::CanBusSeconds(allowed.onBus->bits(), kCanBitrate);
        std::printf("  (the protocol allows %.0f B/s: %.1f%% of it)", allows, 100.0 * rate / allows);
    }
    std::printf("\n");
}

// Runs `step` for each chunk of `total` bytes; false when a step failed. On a serial link a first
// run of the first step tells what the framing allows.
bool timed(const LinkSetup& link, std::size_t total, std::size_t chunk, double& seconds, int& requests,
           Allowance& allowed, const std::function<bool(std::size_t at, std::size_t count)>& step)
{
    requests = 0;
    if (!link.can)
        allowed.serialShare =
            bench::SerialWireShare(std::min(chunk, total), [&] { return step(0, std::min(chunk, total)); });
    if (allowed.onBus)
        allowed.onBus->start();
    const auto start = Clock::now();
    for (std::size_t at = 0; at < total; at += chunk, ++requests)
        if (!step(at, std::min(chunk, total - at)))
            return false;
    seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return true;
}

// False when the link, the login, a transfer or its read-back failed.
bool transfer(SerialPorts& ports, platform::can::CanBus& hub, const LinkSetup& link, int variant, std::size_t total,
              std::size_t chunk)
{
    CloseAllInterfaces(TestLink());
    ResetGlobalState();
    sim::controller::ControllerConfig config;
    config.variant = variant;
    config.baud = link.baud;
    config.blockTransfers = link.blockTransfers;
    config.canBitrate = kCanBitrate;
    config.nodeId = variant == 1 ? 5 : 32;
    sim::controller::ControllerSim sim(config);
    std::int16_t v = static_cast<std::int16_t>(variant);
    SetProtocolVariant(TestLink(), v);
    if (!bench::StartOnLink(sim, ports, {link.can, link.baud, link.blockTransfers}, config.nodeId, link.name))
        return false;
    gDebugMode = true; // variant 3 writes memory only then
    // One operation's link for the whole run, as the program would make it.
    LinkContext session = StartLink();
    ByteArray login;
    if (!ConnectToController(session, login)) {
        std::printf("%-20s login failed\n", link.name);
        return false;
    }
    const Address ram = sim.model().memoryLayout().ram.base;
    std::mt19937 random(7);
    ByteArray image(total);
    for (auto& b : image)
        b = static_cast<std::uint8_t>(random());
    char what[64];
    std::int16_t status = 0;
    double seconds = 0;
    int requests = 0;
    bench::BusCount onBus(&hub);
    Allowance allowed{0, link.can ? &onBus : nullptr};

    const bool wrote = timed(link, total, chunk, seconds, requests, allowed, [&](std::size_t at, std::size_t count) {
        MemoryArea area = maRamData;
        const ByteArray part(image.begin() + static_cast<std::ptrdiff_t>(at),
                             image.begin() + static_cast<std::ptrdiff_t>(at + count));
        return ModifyMemory(session, ram + static_cast<Address>(at), area, part, static_cast<std::int16_t>(count),
                            false, status);
    });
    if (variant == 1)
        std::snprintf(what, sizeof what, "v1 write, a Modify per byte");
    else
        std::snprintf(what, sizeof what, "v%d write, %zu a request", variant, chunk);
    if (wrote)
        report(link, what, total, seconds, requests, allowed);
    else
        std::printf("%-20s %s failed\n", link.name, what);

    ByteArray back;
    const std::size_t readChunk = variant == 1 ? sim::controller::ControllerModel::kDumpBlockSize : chunk;
    const bool read = timed(link, total, readChunk, seconds, requests, allowed, [&](std::size_t at, std::size_t count) {
        ByteArray data;
        if (!DumpMemory(session, ram + static_cast<Address>(at), maRamData, data, static_cast<std::int16_t>(count),
                        status))
            return false;
        back.insert(back.end(), data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min(count, data.size())));
        return true;
    });
    std::snprintf(what, sizeof what, "v%d read, %zu a request", variant, readChunk);
    // The serial probe's first piece comes back twice.
    if (!link.can)
        back.erase(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(std::min(readChunk, back.size())));
    const bool readBack = read && back == image;
    if (readBack)
        report(link, what, total, seconds, requests, allowed);
    else
        std::printf("%-20s %s failed or differs\n", link.name, what);
    LogoutFromController(session, login);
    CloseAllInterfaces(session);
    platform::clearComPortPaths();
    return wrote && readBack;
}

} // namespace

int main(int argc, char** argv)
{
    bench::WindowBenchProcess process(argc, argv, {"--hub-port"});
    const testsupport::BenchOptions& options = process.options();
    if (!process.hubOpen()) {
        std::printf("no virtual CAN hub\n");
        return 1;
    }
    const std::size_t large = options.isShort() ? 0x800 : 0x10000;
    const std::size_t small = options.isShort() ? 256 : 1024;
    bool ok = true;
    const LinkSetup serial57600{"RS232 57600 (pty)", false, 57600, false};
    const LinkSetup serial115200{"RS232 115200 (pty)", false, 115200, false};
    const LinkSetup canSegmented{"CAN SDO segmented", true, 57600, false};
    const LinkSetup canBlock{"CAN SDO block", true, 57600, true};
    const LinkSetup canFrames{"CAN variant-1 frames", true, 57600, false};
    for (const LinkSetup* link : {&serial57600, &serial115200})
        for (const int variant : {2, 3})
            ok = transfer(process.ports(), process.hub(), *link, variant, large, 240) && ok;
    ok = transfer(process.ports(), process.hub(), serial115200, 1, small, 16) && ok;
    for (const LinkSetup* link : {&canSegmented, &canBlock})
        ok = transfer(process.ports(), process.hub(), *link, 2, large, 240) && ok;
    ok = transfer(process.ports(), process.hub(), canFrames, 1, small, 16) && ok;
    return ok ? 0 : 1;
}
