// Throughput of the simulator's links against their limit: a scripted PC side moves controller
// memory over the paced pseudo-terminal (limit baud/10 bytes/s) and over the virtual CAN bus.
// controller_sim_bench [--short]   (--short: 1 KB a line in place of 16 KB)
#include "sim/controller/ControllerSim.h"
#include "sim/controller/testing/CanClient.h"
#include "sim/controller/testing/PcSerialPort.h"
#include "testsupport/BenchOptions.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <chrono>
#include <cstdio>
#include <optional>

namespace {

using namespace sim::controller;
using namespace sim::controller::testing;
using Clock = std::chrono::steady_clock;

// Lays out a 10-byte header, low bytes first: code, 0, four address bytes, two count bytes, then 5
// in two bytes. Data, when given, follows it. The count field has 16 bits, which the bench's
// largest transfer of 16384 bytes fits.
Bytes memoryRequest(std::uint8_t code, std::uint32_t address, std::size_t count, const Bytes* data = nullptr)
{
    Bytes r{code, 0};
    putLe32(r, address);
    putLe16(r, static_cast<std::uint32_t>(count));
    putLe16(r, 5);
    if (data)
        r.insert(r.end(), data->begin(), data->end());
    return r;
}

// A limit of 0 means there is nothing to compare with, so the line then ends at the rate; canBench
// relies on this for its unpaced runs.
void report(const char* what, std::size_t payload, double seconds, double limit)
{
    const double rate = static_cast<double>(payload) / seconds;
    if (limit > 0)
        std::printf("%-44s %8zu bytes %7.2f s %9.0f B/s  %5.1f%% of %.0f B/s\n", what, payload, seconds, rate,
                    100.0 * rate / limit, limit);
    else
        std::printf("%-44s %8zu bytes %7.2f s %9.0f B/s\n", what, payload, seconds, rate);
}

// Times three transfers over one simulator and one port: reads in small requests, writes in small
// requests, then a single write of the whole amount. The small ones show the cost of a turnaround
// for every 255 bytes, the last one shows the link with hardly any.
void serialBench(std::uint32_t baud, std::size_t total)
{
    ControllerConfig config;
    config.baud = baud;
    config.responseBlockSize = 4096;
    ControllerSim sim(config);
    if (!sim.startSerial()) {
        std::printf("serial %6u: the simulator failed to open a pseudo-terminal\n", baud);
        return;
    }
    PcSerialPort pc(sim.slavePath(), baud);
    const std::uint32_t ram = sim.model().memoryLayout().ram.base;
    // A byte takes ten bit times on the line, so 57600 baud gives at most 5760 bytes/s.
    const double limit = baud / 10.0;
    char label[64];

    auto start = Clock::now();
    // The last request is cut to what is left: for 1024 bytes, four requests of 255 reach 1020 and
    // the fifth asks for 4.
    for (std::size_t at = 0; at < total; at += 255)
        pcExchange(pc,
                   memoryRequest(210, ram + static_cast<std::uint32_t>(at), std::min<std::size_t>(255, total - at)));
    std::snprintf(label, sizeof label, "serial %6u: Upload Data, 255 a request", baud);
    report(label, total, std::chrono::duration<double>(Clock::now() - start).count(), limit);

    const Bytes chunk(255, 0x5A);
    start = Clock::now();
    for (std::size_t at = 0; at < total; at += 255)
        pcExchange(pc, memoryRequest(209, ram + static_cast<std::uint32_t>(at), 255, &chunk));
    std::snprintf(label, sizeof label, "serial %6u: Download Data, 255 a request", baud);
    report(label, total, std::chrono::duration<double>(Clock::now() - start).count(), limit);

    const Bytes big(total, 0xA5);
    start = Clock::now();
    pcExchange(pc, memoryRequest(209, ram, big.size(), &big), 60000);
    std::snprintf(label, sizeof label, "serial %6u: one Download Data request", baud);
    report(label, total, std::chrono::duration<double>(Clock::now() - start).count(), limit);
}

// A PC side that counts the messages of its exchanges, both ways.
class CountingClient {
public:
    CountingClient(std::uint32_t toNode, std::uint32_t fromNode) : m_can(toNode, fromNode) {}
    Bytes ask(const Bytes& message)
    {
        // One for the request and one for its reply.
        m_messages += 2;
        return m_can.ask(message);
    }
    void send(const Bytes& message)
    {
        ++m_messages;
        m_can.send(message);
    }
    std::optional<Bytes> receive()
    {
        // Counted before the outcome is known, so an empty receive counts too; canBench prints no
        // rate after one.
        ++m_messages;
        return m_can.receive();
    }
    std::size_t messages() const { return m_messages; }

private:
    CanClient m_can;
    std::size_t m_messages = 0;
};

// Reads `total` bytes of RAM with Upload Data, 255 a request, over SDO (segmented or block upload).
// With bitrate 0 the messages take no bus time: the virtual bus's own speed.
void canBench(bool block, std::uint32_t bitrate, std::size_t total)
{
    ControllerConfig config;
    // Gives each of the four runs a node of its own: 50 and 51 unpaced, 52 and 53 paced, the odd
    // ones for block upload. The message identifiers below follow from it, for example 0x634
    // towards node 52 and 0x5B4 back.
    config.nodeId = static_cast<std::uint16_t>((block ? 51 : 50) + (bitrate ? 2 : 0));
    config.canBitrate = bitrate;
    ControllerSim sim(config);
    if (!sim.startCan(testsupport::processBusName(), false, "virtualcan")) {
        std::printf("virtual CAN: the simulator failed to join the bus\n");
        return;
    }
    CountingClient can(0x600u + config.nodeId, 0x580u + config.nodeId);
    const std::uint32_t ram = sim.model().memoryLayout().ram.base;
    std::size_t moved = 0;
    const auto start = Clock::now();
    for (std::size_t at = 0; at < total; at += 255) {
        const Bytes request = memoryRequest(210, ram + static_cast<std::uint32_t>(at), 255);
        // Starts an SDO download to object 0x1025, subindex 1, with the size announced. The
        // request has 10 bytes, more than the 4 that an expedited transfer can hold, so it goes in
        // segments.
        Bytes init{0x21, 0x25, 0x10, 0x01};
        putLe32(init, static_cast<std::uint32_t>(request.size()));
        can.ask(init);
        // The first segment has its toggle bit clear and carries 7 of the 10 bytes.
        Bytes seg{0x00};
        seg.insert(seg.end(), request.begin(), request.begin() + 7);
        can.ask(seg);
        // Three bytes remain, so 4 of the 7 places are unused: 0x10 (toggle) | 4 << 1 | 1 (last)
        // gives 0x19.
        Bytes last{
            static_cast<std::uint8_t>(0x10 | ((7 - 3) << 1) | 1), request[7], request[8], request[9], 0, 0, 0, 0};
        can.ask(last);
        if (block) {
            // Asks for a block upload of subindex 3 with up to 127 segments before an acknowledge.
            can.ask({0xA0, 0x25, 0x10, 0x03, 127, 8, 0, 0});
            // Sent without waiting for a reply message, since what comes back is the run of
            // segments that the loop below collects.
            can.send({0xA3, 0, 0, 0, 0, 0, 0, 0});
            int received = 0;
            for (;;) {
                const auto segment = can.receive();
                if (!segment)
                    return;
                ++received;
                // The top bit marks the last segment; the other bits hold its sequence number.
                if ((*segment)[0] & 0x80)
                    break;
            }
            // Confirms the number of segments received; the server closes the transfer only after
            // this.
            can.send({0xA2, static_cast<std::uint8_t>(received), 127, 0, 0, 0, 0, 0});
            const auto end = can.receive();
            can.send({0xA1, 0, 0, 0, 0, 0, 0, 0});
            // A full answer has 257 bytes, two more than the data asked for, which makes 263 / 7 =
            // 37 segments and so fits one block of 127. The mask 0xE3 leaves out the three bits
            // that tell how many bytes of the last segment are unused.
            if (received != (257 + 6) / 7 || !end || ((*end)[0] & 0xE3) != 0xC1) {
                std::printf("virtual CAN: block upload failed\n");
                return;
            }
        } else {
            can.ask({0x40, 0x25, 0x10, 0x03, 0, 0, 0, 0});
            // The toggle bit must change with every segment request, so the commands alternate
            // between 0x60 and 0x70.
            for (int toggle = 0;; toggle ^= 1) {
                const Bytes s =
                    can.ask({static_cast<std::uint8_t>(0x60 | (toggle << 4)), 0x25, 0x10, 0x03, 0, 0, 0, 0});
                if (s.empty()) {
                    std::printf("virtual CAN: segmented upload failed\n");
                    return;
                }
                // Bit 0 of the reply says that no more segments follow.
                if (s[0] & 1)
                    break;
            }
        }
        // Every request here asks for a full 255 bytes, so the sum can pass the total: 1024
        // becomes 5 * 255 = 1275. The rates are therefore worked out from this sum.
        moved += 255;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    // The bus limit: 7 data bytes in every 111-bit message. SDO's own limit: the same messages
    // carry its handshakes, requests and headers too, each of them a whole message on the bus.
    const double busLimit = bitrate / 111.0 * 7.0;
    // At 125000 bit/s a message takes 0.888 ms, and the bus limit is about 7883 bytes/s. With
    // bitrate 0 this floating-point division gives infinity and the protocol limit becomes 0,
    // which is why that line is printed for paced runs only.
    const double messageTime = 111.0 / bitrate;
    const double protocolLimit = static_cast<double>(moved) / (double(can.messages()) * messageTime);
    char label[64];
    std::snprintf(label, sizeof label, "CAN %s: Upload Data, %s upload", bitrate ? "125k" : "unpaced",
                  block ? "block" : "segmented");
    report(label, moved, seconds, busLimit);
    if (bitrate)
        std::printf("%-44s %zu messages, SDO allows %.0f B/s: %5.1f%% of it\n", "", can.messages(), protocolLimit,
                    100.0 * (static_cast<double>(moved) / seconds) / protocolLimit);
}

} // namespace

// NOLINTNEXTLINE(bugprone-exception-escape): a failed run ends the bench with the exception's message
int main(int argc, char** argv)
{
    const testsupport::BenchOptions options(argc, argv, {});
    const std::size_t total = options.isShort() ? 1024 : 16 * 1024;
    QCoreApplication app(argc, argv);
    QLoggingCategory::setFilterRules(QStringLiteral("qt.canbus*=false"));
    // canBench starts its simulators without leave to host the hub, so the hub has to be open here
    // first and stay alive until the last run is over.
    platform::can::CanBus hub;
    const bool haveBus = hub.open(testsupport::processBusName(), testsupport::virtualBus(true));
    for (const std::uint32_t baud : {57600u, 115200u})
        serialBench(baud, total);
    if (haveBus) {
        for (const std::uint32_t bitrate : {125000u, 0u}) {
            canBench(false, bitrate, total);
            canBench(true, bitrate, total);
        }
    } else {
        std::printf("no virtual CAN hub\n");
    }
    return haveBus ? 0 : 1;
}
