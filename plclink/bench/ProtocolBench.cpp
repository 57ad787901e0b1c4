// Throughput of PlcLink's request layer against the controller simulator: large exchanges over the
// baud-paced pseudo-terminal (limit baud/10 bytes/s) and over the bit-paced virtual CAN bus (limit:
// 8 data bytes per 111-bit message), with and without SDO block transfers. Prints payload bytes/s
// (request and response bytes together) and the ratio to the link's limit.
#include "plclink/link/base/GlobalState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/Waits.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/testing/RealTimeWindow.h"
#include "platform/can/CanBus.h"
#include "platform/canadapter/AdapterBus.h"
#include "sim/controller/ControllerSim.h"
#include "testsupport/TestPorts.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>

namespace {

using namespace plclink;
using sim::controller::ControllerConfig;
using sim::controller::ControllerSim;
using Clock = std::chrono::steady_clock;

constexpr std::uint8_t kReadStatus = 0x10;   // its answer is stretched to the size the bench asks
constexpr std::uint8_t kReadVariables = 5;   // the simulator takes it whole and answers a status word
constexpr std::size_t kLargeResponse = 16384;
constexpr std::size_t kLargestRequest = 262;
constexpr std::uint32_t kCanBitrate = 1'000'000;
constexpr double kCanFrameBits = 111;        // a standard frame of 8 data bytes, without stuffing

struct Exchange {
    const char* name;
    ByteArray request;
    std::size_t responseLength;
};

const Exchange kExchanges[] = {
    {"16 KB response to a 1-byte request", {kReadStatus}, kLargeResponse},
    {"262-byte requests, 2-byte responses", ByteArray(kLargestRequest, 0xA5), 2},
};

ByteArray requestOf(const Exchange& e)
{
    ByteArray r = e.request;
    if (r.size() > 1)
        r[0] = kReadVariables;
    return r;
}

// The share of the wire that payload can have on a serial link: a request frame with its
// acknowledge and final acknowledge, the response frames with theirs and the closing one.
double serialFramingCeiling(const Exchange& e, std::size_t responseBlockSize)
{
    const std::size_t blocks = (e.responseLength + responseBlockSize - 1) / responseBlockSize;
    const double payload = static_cast<double>(e.request.size() + e.responseLength);
    return payload / (payload + 8 + 6 + 6 + 14.0 * static_cast<double>(blocks) + 6);
}

// Runs the exchange again and again for about the duration; false when one fails.
bool measure(const std::string& link, const Exchange& e, double limit, double seconds, double ceiling = 0)
{
    const ByteArray request = requestOf(e);
    std::size_t payload = 0;
    int count = 0;
    const auto start = Clock::now();
    double elapsed = 0;
    do {
        ByteArray response;
        if (!SendServiceRequest(request) || !ReceiveServiceResponse(response) || response.size() != e.responseLength) {
            std::printf("%-26s %-40s FAILED at exchange %d\n", link.c_str(), e.name, count + 1);
            return false;
        }
        payload += request.size() + response.size();
        ++count;
        elapsed = std::chrono::duration<double>(Clock::now() - start).count();
    } while (elapsed < seconds);
    const double rate = payload / elapsed;
    std::printf("%-26s %-37s %4d x %6.0f B/s  limit %6.0f B/s  %5.1f%%", link.c_str(), e.name, count, rate, limit,
                100.0 * rate / limit);
    if (ceiling > 0)
        std::printf("  (framing allows %.1f%%)", 100.0 * ceiling);
    std::printf("\n");
    return true;
}

void prepare(ControllerSim& sim)
{
    sim.model().setResponseLength(kReadStatus, kLargeResponse);
    sim.model().setResponseLength(kReadVariables, 2);
}

bool serialBench(testing::RealTimeWindow& window, std::uint32_t baud, double seconds)
{
    ResetGlobalState();
    ControllerConfig config;
    config.variant = 2;
    config.baud = baud;
    ControllerSim sim(config);
    if (!sim.startSerial()) {
        std::printf("no pseudo-terminal\n");
        return false;
    }
    prepare(sim);
    constexpr int kPort = 3;
    platform::setComPortPath(kPort, sim.slavePath());
    window.comm1.setCommPort(kPort);
    window.comm1.setSettings(std::to_string(baud) + ",n,8,1");
    gInterface = 0;
    gProtocolVariant = 2;
    bool ok = true;
    for (const Exchange& e : kExchanges)
        ok = measure("RS232 " + std::to_string(baud) + " baud", e, baud / 10.0, seconds,
                     serialFramingCeiling(e, sim.model().responseBlockSize())) &&
             ok;
    CloseAllInterfaces();
    platform::clearComPortPaths();
    return ok;
}

bool canBench(bool blocks, double seconds)
{
    ResetGlobalState();
    ControllerConfig config;
    config.variant = 2;
    config.canBitrate = kCanBitrate;
    ControllerSim sim(config);
    if (!sim.startCan(platform::can::adapterInterface(), false, "virtualcan")) {
        std::printf("no virtual CAN bus\n");
        return false;
    }
    prepare(sim);
    gInterface = 2;
    gProtocolVariant = 2;
    gCanBoard = 0;  // a VCI board, library path: no pause between messages
    gVciVersion = 1;
    gCanDriver = GetCanDriverKind();
    gDownloadId = static_cast<std::int16_t>(config.nodeId);
    ComputeCanIds(gDownloadId, gCanIdToPlc, gCanIdFromPlc);
    gCanBlockActive = blocks;
    bool ok = true;
    const double limit = kCanBitrate / kCanFrameBits * 8;
    for (const Exchange& e : kExchanges)
        ok = measure(std::string("CAN 1 Mbit/s, ") + (blocks ? "block SDO" : "segmented SDO"), e, limit, seconds) && ok;
    CloseAllInterfaces();
    ResetGlobalState();
    return ok;
}

// The window only records the message boxes of a run.
void printMessages(testing::RealTimeWindow& window)
{
    for (const std::string& text : window.boxes)
        std::printf("message: %s\n", text.c_str());
    window.boxes.clear();
}

} // namespace

int main(int argc, char** argv)
{
    setenv("CANBUS_PLUGIN", "virtualcan", 0);
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    const double seconds = argc > 1 ? std::atof(argv[1]) : 3.0;

    platform::can::CanBus hub;
    const std::string bus = testsupport::busName(testsupport::freePort());
    const bool haveBus = hub.open(bus, testsupport::virtualBus(true));
    platform::can::setAdapterInterface(bus);

    testing::RealTimeWindow window;
    window.pause = {};  // the link's own loops poll without a pause
    const auto reported = [&](bool ok) {
        printMessages(window);
        return ok;
    };
    std::printf("PlcLink request layer against the controller simulator, variant 2, %.1f s per line\n", seconds);
    bool ok = reported(serialBench(window, 57600, seconds));
    ok = reported(serialBench(window, 115200, seconds)) && ok;
    if (haveBus) {
        ok = reported(canBench(false, seconds)) && ok;
        ok = reported(canBench(true, seconds)) && ok;
    } else {
        std::printf("no virtual CAN hub\n");
        ok = false;
    }
    return ok ? 0 : 1;
}
