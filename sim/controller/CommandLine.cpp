/*
 * Turns the command line into simulator options by way of one table, whose entries hold an
 * option's name, its help and a function that takes its value. optionTable binds these functions
 * to the fields of a SimOptions, so that object has to outlive the table. parseCommandLine looks
 * words up in the table and applies them in order, stopping at the first error; usageText is built
 * from the same table, which keeps help and parser in step. A function reports a bad value as
 * text, and an empty text means success.
 */
#include "sim/controller/CommandLine.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <sstream>

namespace sim::controller {
namespace {

// Takes decimal digits only, and the whole text: from_chars accepts no sign for an unsigned
// number, no leading blank and no 0x, and it reports overflow through ec. "12a" fails because ptr
// stops at the a. "300" with a maximum of 255 also fails, but out already holds 300, so use out
// only after true.
bool toNumber(const std::string& text, std::uint64_t& out, std::uint64_t max)
{
    const char* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc{} && ptr == end && !text.empty() && out <= max;
}

// "A:B", each a number up to its maximum.
bool toNumberPair(const std::string* text, std::uint64_t& a, std::uint64_t maxA, std::uint64_t& b, std::uint64_t maxB)
{
    // A null text counts as one without a colon. The first colon splits, so "1:2:3" gives "1" and
    // "2:3", and the second part fails.
    const std::size_t colon = text ? text->find(':') : std::string::npos;
    return colon != std::string::npos && toNumber(text->substr(0, colon), a, maxA) &&
           toNumber(text->substr(colon + 1), b, maxB);
}

// What an option does with the word after it (null when the line ends first; a switch gets null):
// empty when it took it, else what is wrong.
using Apply = std::function<std::string(const std::string* value)>;

struct Option {
    std::string name;
    std::string valueName; // empty: a switch, which takes no word after it
    std::string help;
    Apply apply;
    bool fault = false; // listed under "faults:"
};

// Stores a number the range check let through; false when it is below `least`.
using Setter = std::function<bool(std::uint64_t)>;

// The setter keeps a reference to the field, which must live as long as the option. It stores
// first and checks the minimum afterwards: into(c.variant, 1) given 0 writes 0 and returns false,
// and the parse then ends without handing out the options.
template <class Field>
Setter into(Field& field, std::uint64_t least = 0)
{
    return [&field, least](std::uint64_t v) {
        if constexpr (requires { field.has_value(); })
            field = static_cast<typename Field::value_type>(v);
        else
            field = static_cast<Field>(v);
        return v >= least;
    };
}

// The maximum is checked before set runs, the minimum by set itself: 128 for --node fails in
// toNumber, 0 for --variant in the setter. Both give the same message, as does a missing word.
Option number(const std::string& name, std::string help, std::uint64_t max, const Setter& set,
              std::string valueName = "N")
{
    return {name, std::move(valueName), std::move(help), [name, max, set](const std::string* text) -> std::string {
                std::uint64_t v = 0;
                if (text && toNumber(*text, v, max) && set(v))
                    return {};
                return "bad value for " + name;
            }};
}

Option text(const std::string& name, std::string valueName, std::string help, bool mayBeEmpty,
            const std::function<void(const std::string&)>& set)
{
    return {name, std::move(valueName), std::move(help),
            [name, mayBeEmpty, set](const std::string* value) -> std::string {
                if (!value || (!mayBeEmpty && value->empty()))
                    return name + " needs a value";
                set(*value);
                return {};
            }};
}

// The empty value name is what tells the parser to take no word after the switch. value is what
// the switch writes, so --no-block can clear a field.
Option flag(std::string name, std::string help, bool& field, bool value)
{
    return {std::move(name), {}, std::move(help), [&field, value](const std::string*) {
                field = value;
                return std::string();
            }};
}

Option fault(Option option)
{
    option.fault = true;
    return option;
}

// The functions capture o and its members by reference, so o must neither move nor end before the
// table does. The order here is the order of the help, and the fault options have to stay together
// at the end, or the heading would cover the wrong ones or appear twice.
std::vector<Option> optionTable(SimOptions& o)
{
    ControllerConfig& c = o.config;
    Faults& f = o.faults;
    // Stores the rate, then checks it against the list: 14400 lies under the maximum but is
    // refused here.
    const auto baud = [&c](std::uint64_t v) {
        c.baud = std::uint32_t(v);
        return v == 9600 || v == 19200 || v == 28800 || v == 38400 || v == 57600 || v == 115200;
    };
    return {
        number("--variant", "protocol variant 1, 2 or 3 (default 2)", 3, into(c.variant, 1)),
        number("--baud", "serial rate: 9600 19200 28800 38400 57600 115200 (default 57600)", 115200, baud),
        number("--node", "CAN node number 0-127 (default 32)", 127, into(c.nodeId)),
        flag("--serial", "serve a pseudo-terminal (its slave path is printed)", o.serial, true),
        text("--pty-link", "PATH", "serve a pseudo-terminal and make PATH a link to it", false,
             [&o](const std::string& path) {
                 o.ptyLink = path;
                 // Without this, --pty-link alone would be refused by the closing check in
                 // parseCommandLine.
                 o.serial = true;
             }),
        text("--can", "IFACE", "serve the CAN interface, e.g. tcp://127.0.0.1:35468/can0", false,
             [&o](const std::string& name) { o.canInterface = name; }),
        text("--can-plugin", "NAME",
             "CAN bus plugin: virtualcan or socketcan (default: $CANBUS_PLUGIN, else socketcan)", false,
             [&o](const std::string& name) { o.canPlugin = name; }),
        number("--can-bitrate", "bus time of every CAN message at N bit/s (default 125000, 0: none)", 1000000,
               into(c.canBitrate)),
        flag("--host-hub", "the virtual CAN hub may live in this process", o.hostHub, true),
        text("--password", "TEXT", "the controller's password (default: none)", true,
             [&c](const std::string& password) { c.password = password; }),
        flag("--no-block", "refuse SDO block transfers", c.blockTransfers, false),
        number("--sdo-block-size", "segments per block download (1-127, default 127)", 127, into(c.sdoBlockSize, 1)),
        number("--response-block", "payload bytes per response frame (default 1024)", 65535,
               into(c.responseBlockSize, 1)),
        number("--long-op", "time of a hard reset or flash erase", 600000, into(c.longOperationMs), "MS"),
        number("--application", "load an application program of N bytes", 0x80000, into(o.applicationBytes)),
        {"--file-flash", "A,B,...", "file flash entries of these lengths",
         [&o](const std::string* lengths) -> std::string {
             if (!lengths)
                 return "--file-flash needs lengths";
             // getline cuts at the commas: "16,32" adds 16 and 32, while the empty part in
             // "16,,32" fails in toNumber. Lengths are appended, so a second --file-flash extends
             // the chain.
             std::stringstream in(*lengths);
             for (std::string part; std::getline(in, part, ',');) {
                 std::uint64_t length = 0;
                 if (!toNumber(part, length, 0x40000))
                     return "bad file flash length " + part;
                 o.fileFlashChain.push_back(std::uint32_t(length));
             }
             return {};
         }},
        number("--map-length", "cut the memory map answer to N bytes", 257, into(o.mapLength)),
        {"--refuse", "CODE:STATUS", "answer requests of service CODE with STATUS alone (repeatable)",
         [&o](const std::string* pair) -> std::string {
             std::uint64_t code = 0, word = 0;
             if (!toNumberPair(pair, code, 255, word, 65535))
                 return "--refuse needs CODE:STATUS";
             // Both numbers are read as decimal. A later --refuse for the same code replaces the
             // status of the earlier one.
             o.refusals[std::uint8_t(code)] = std::uint16_t(word);
             return {};
         }},
        fault(number("--delay", "every answer waits MS first", 600000, into(f.responseDelayMs), "MS")),
        fault({"--split", "N:MS", "serial output in pieces of N bytes, MS apart",
               [&f](const std::string* pair) -> std::string {
                   std::uint64_t chunk = 0, pause = 0;
                   if (!toNumberPair(pair, chunk, 65535, pause, 60000) || chunk == 0)
                       return "--split needs BYTES:MS";
                   f.splitChunk = chunk;
                   f.splitPauseMs = std::uint32_t(pause);
                   return {};
               }}),
        fault(flag("--silent", "answer nothing", f.silent, true)),
        fault(number("--ignore", "ignore the next N requests", 1000000, into(f.ignoreRequests))),
        fault(number("--drop-final-ack", "the next N responses lack the final acknowledge", 1000000,
                     into(f.dropFinalAcks))),
        fault(number("--wrong-ack", "the next N acknowledges name the wrong block", 1000000, into(f.wrongAckBlocks))),
        fault(number("--cut-at", "the next response stops after N bytes", 1u << 20, into(f.cutResponseAtByte))),
        fault(number("--lose-segment", "SDO upload: segment N is lost once", 1u << 20, into(f.loseSegment, 1))),
        fault(number("--wrong-toggle", "SDO segmented transfer: segment N has the wrong toggle", 1u << 20,
                     into(f.wrongToggleAt, 1))),
        fault(number("--abort-at", "SDO: the server's message N of the next transfer is an abort", 1u << 20,
                     into(f.abortAtMessage, 1))),
        fault(number("--cut-sdo-at", "SDO: the server falls silent after N messages of the next transfer", 1u << 20,
                     into(f.cutSdoAtMessage))),
        fault({"--slow-bulk", "N:MS", "SDO: the server's message N of the next transfer to 0x1F50 goes out MS late",
               [&f](const std::string* pair) -> std::string {
                   std::uint64_t message = 0, delay = 0;
                   if (!toNumberPair(pair, message, 1u << 20, delay, 600000) || message == 0)
                       return "--slow-bulk needs N:MS";
                   f.slowBulkAnswerAt = int(message);
                   f.slowBulkAnswerMs = std::uint32_t(delay);
                   return {};
               }}),
    };
}

constexpr std::size_t kHelpColumn = 23; // after the two blanks that indent every option

} // namespace

std::string usageText()
{
    SimOptions unused;
    std::string usage = "usage: controller_sim [options]\n";
    bool faults = false;
    for (const Option& option : optionTable(unused)) {
        if (option.fault && !faults)
            usage += "faults:\n";
        faults = option.fault;
        std::string words = option.name + (option.valueName.empty() ? "" : " " + option.valueName);
        // Pads the words to the help column, or by one blank when they are longer: "--baud N" has
        // 8 characters and gets 15 blanks, while 30 characters would get 1.
        words.resize(std::max(words.size() + 1, kHelpColumn), ' ');
        usage += "  " + words + option.help + "\n";
    }
    return usage;
}

// The result carries the options, or none and a text for the user; the last value is true for an
// error and false for a request for help.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& arguments)
{
    const auto fail = [](std::string message) { return ParsedCommandLine{std::nullopt, std::move(message), true}; };
    SimOptions o;
    const std::vector<Option> options = optionTable(o);
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& arg = arguments[i];
        if (arg == "--help" || arg == "-h")
            return {std::nullopt, usageText(), false};
        // Names match whole words, so --baud=9600 is an unknown option.
        const auto option = std::ranges::find(options, arg, &Option::name);
        if (option == options.end())
            return fail("controller_sim: unknown option " + arg + "\n" + usageText());
        const bool takesValue = !option->valueName.empty();
        // The next word is taken whatever it looks like: --password --help sets the password to
        // "--help". At the end of the line value stays null, and the option words its own error.
        const std::string* value = takesValue && i + 1 < arguments.size() ? &arguments[++i] : nullptr;
        if (const std::string error = option->apply(value); !error.empty())
            return fail("controller_sim: " + error + "\n");
    }
    // At least one of the two lines has to be chosen; both together are accepted.
    if (!o.serial && o.canInterface.empty())
        return fail("controller_sim: give --serial, --pty-link or --can\n");
    return {o, {}, false};
}

} // namespace sim::controller
