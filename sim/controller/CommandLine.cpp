#include "sim/controller/CommandLine.h"

#include <charconv>
#include <functional>
#include <map>
#include <sstream>

namespace sim::controller {
namespace {

bool toNumber(const std::string& text, std::uint64_t& out, std::uint64_t max)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end && !text.empty() && out <= max;
}

// "A:B", each a number up to its maximum.
bool toNumberPair(const std::string* text, std::uint64_t& a, std::uint64_t maxA, std::uint64_t& b, std::uint64_t maxB)
{
    const std::size_t colon = text ? text->find(':') : std::string::npos;
    return colon != std::string::npos && toNumber(text->substr(0, colon), a, maxA) &&
           toNumber(text->substr(colon + 1), b, maxB);
}

} // namespace

std::string usageText()
{
    return "usage: controller_sim [options]\n"
           "  --variant N            protocol variant 1, 2 or 3 (default 2)\n"
           "  --baud N               serial rate: 9600 19200 28800 38400 57600 115200 (default 57600)\n"
           "  --node N               CAN node number 0-127 (default 32)\n"
           "  --serial               serve a pseudo-terminal (its slave path is printed)\n"
           "  --pty-link PATH        serve a pseudo-terminal and make PATH a link to it\n"
           "  --can IFACE            serve the CAN interface, e.g. tcp://127.0.0.1:35468/can0\n"
           "  --can-plugin NAME      CAN bus plugin: virtualcan or socketcan (default: $CANBUS_PLUGIN, else socketcan)\n"
           "  --can-bitrate N        bus time of every CAN message at N bit/s (default 125000, 0: none)\n"
           "  --host-hub             the virtual CAN hub may live in this process\n"
           "  --password TEXT        the controller's password (default: none)\n"
           "  --no-block             refuse SDO block transfers\n"
           "  --sdo-block-size N     segments per block download (1-127, default 127)\n"
           "  --response-block N     payload bytes per response frame (default 1024)\n"
           "  --long-op MS           time of a hard reset or flash erase\n"
           "  --application N        load an application program of N bytes\n"
           "  --file-flash A,B,...   file flash entries of these lengths\n"
           "  --map-length N         cut the memory map answer to N bytes\n"
           "  --refuse CODE:STATUS   answer requests of service CODE with STATUS alone (repeatable)\n"
           "faults:\n"
           "  --delay MS             every answer waits MS first\n"
           "  --split N:MS           serial output in pieces of N bytes, MS apart\n"
           "  --silent               answer nothing\n"
           "  --ignore N             ignore the next N requests\n"
           "  --drop-final-ack N     the next N responses lack the final acknowledge\n"
           "  --wrong-ack N          the next N acknowledges name the wrong block\n"
           "  --cut-at N             the next response stops after N bytes\n"
           "  --lose-segment N       SDO upload: segment N is lost once\n"
           "  --wrong-toggle N       SDO segmented transfer: segment N has the wrong toggle\n"
           "  --abort-at N           SDO: the server's message N of the next transfer is an abort\n"
           "  --cut-sdo-at N         SDO: the server falls silent after N messages of the next transfer\n";
}

ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    SimOptions o;
    ControllerConfig& c = o.config;
    Faults& f = o.faults;
    const auto fail = [](std::string message) { return ParsedCommandLine{std::nullopt, std::move(message), true}; };

    using Setter = std::function<bool(std::uint64_t)>;
    const std::map<std::string, std::pair<std::uint64_t, Setter>> numbers = {
        {"--variant",
         {3,
          [&](std::uint64_t v) {
              c.variant = int(v);
              return v >= 1;
          }}},
        {"--baud",
         {115200,
          [&](std::uint64_t v) {
              c.baud = std::uint32_t(v);
              return v == 9600 || v == 19200 || v == 28800 || v == 38400 || v == 57600 || v == 115200;
          }}},
        {"--node",
         {127,
          [&](std::uint64_t v) {
              c.nodeId = std::uint16_t(v);
              return true;
          }}},
        {"--can-bitrate",
         {1000000,
          [&](std::uint64_t v) {
              c.canBitrate = std::uint32_t(v);
              return true;
          }}},
        {"--sdo-block-size",
         {127,
          [&](std::uint64_t v) {
              c.sdoBlockSize = std::uint8_t(v);
              return v >= 1;
          }}},
        {"--response-block",
         {65535,
          [&](std::uint64_t v) {
              c.responseBlockSize = v;
              return v >= 1;
          }}},
        {"--long-op",
         {600000,
          [&](std::uint64_t v) {
              c.longOperationMs = std::uint32_t(v);
              return true;
          }}},
        {"--application",
         {0x80000,
          [&](std::uint64_t v) {
              o.applicationBytes = v;
              return true;
          }}},
        {"--map-length",
         {257,
          [&](std::uint64_t v) {
              o.mapLength = v;
              return true;
          }}},
        {"--delay",
         {600000,
          [&](std::uint64_t v) {
              f.responseDelayMs = std::uint32_t(v);
              return true;
          }}},
        {"--ignore",
         {1000000,
          [&](std::uint64_t v) {
              f.ignoreRequests = int(v);
              return true;
          }}},
        {"--drop-final-ack",
         {1000000,
          [&](std::uint64_t v) {
              f.dropFinalAcks = int(v);
              return true;
          }}},
        {"--wrong-ack",
         {1000000,
          [&](std::uint64_t v) {
              f.wrongAckBlocks = int(v);
              return true;
          }}},
        {"--cut-at",
         {1u << 20,
          [&](std::uint64_t v) {
              f.cutResponseAtByte = v;
              return true;
          }}},
        {"--lose-segment",
         {1u << 20,
          [&](std::uint64_t v) {
              f.loseSegment = int(v);
              return v >= 1;
          }}},
        {"--wrong-toggle",
         {1u << 20,
          [&](std::uint64_t v) {
              f.wrongToggleAt = int(v);
              return v >= 1;
          }}},
        {"--abort-at",
         {1u << 20,
          [&](std::uint64_t v) {
              f.abortAtMessage = int(v);
              return v >= 1;
          }}},
        {"--cut-sdo-at",
         {1u << 20,
          [&](std::uint64_t v) {
              f.cutSdoAtMessage = int(v);
              return true;
          }}},
    };

    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        const auto value = [&]() -> const std::string* { return i + 1 < arguments.size() ? &arguments[++i] : nullptr; };
        if (arg == "--help" || arg == "-h")
            return {std::nullopt, usageText(), false};
        if (const auto number = numbers.find(arg); number != numbers.end()) {
            const std::string* text = value();
            std::uint64_t v = 0;
            if (!text || !toNumber(*text, v, number->second.first) || !number->second.second(v))
                return fail("controller_sim: bad value for " + arg + "\n");
        } else if (arg == "--serial") {
            o.serial = true;
        } else if (arg == "--pty-link" || arg == "--can" || arg == "--can-plugin" || arg == "--password") {
            const std::string* text = value();
            if (!text || (arg != "--password" && text->empty()))
                return fail("controller_sim: " + arg + " needs a value\n");
            (arg == "--pty-link"     ? o.ptyLink
             : arg == "--can"        ? o.canInterface
             : arg == "--can-plugin" ? o.canPlugin
                                     : c.password) = *text;
            o.serial = o.serial || arg == "--pty-link";
        } else if (arg == "--host-hub") {
            o.hostHub = true;
        } else if (arg == "--no-block") {
            c.blockTransfers = false;
        } else if (arg == "--silent") {
            f.silent = true;
        } else if (arg == "--split") {
            std::uint64_t chunk = 0, pause = 0;
            if (!toNumberPair(value(), chunk, 65535, pause, 60000) || chunk == 0)
                return fail("controller_sim: --split needs BYTES:MS\n");
            f.splitChunk = chunk;
            f.splitPauseMs = std::uint32_t(pause);
        } else if (arg == "--refuse") {
            std::uint64_t code = 0, word = 0;
            if (!toNumberPair(value(), code, 255, word, 65535))
                return fail("controller_sim: --refuse needs CODE:STATUS\n");
            o.refusals[std::uint8_t(code)] = std::uint16_t(word);
        } else if (arg == "--file-flash") {
            const std::string* text = value();
            if (!text)
                return fail("controller_sim: --file-flash needs lengths\n");
            std::stringstream in(*text);
            for (std::string part; std::getline(in, part, ',');) {
                std::uint64_t length = 0;
                if (!toNumber(part, length, 0x40000))
                    return fail("controller_sim: bad file flash length " + part + "\n");
                o.fileFlashChain.push_back(std::uint32_t(length));
            }
        } else {
            return fail("controller_sim: unknown option " + arg + "\n" + usageText());
        }
    }
    if (!o.serial && o.canInterface.empty())
        return fail("controller_sim: give --serial, --pty-link or --can\n");
    return {o, {}, false};
}

} // namespace sim::controller
