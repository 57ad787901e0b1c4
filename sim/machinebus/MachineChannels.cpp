/*
 * Turns channel descriptions given as text into checked channels, and works out the 32 bits a
 * channel sends at a given time. The built-in machine goes through the same text conversion, while
 * the counter devices are built directly. The number helpers return nothing for malformed text,
 * and the conversion then words the fault for its caller.
 */
#include "sim/machinebus/MachineChannels.h"

#include <bit>
#include <cctype>
#include <charconv>
#include <cmath>
#include <numbers>
#include <stdexcept>

namespace sim {
namespace {

// The whole text has to be digits that fit 32 bits: "12x", "-1", " 5" and an empty text all give
// none.
std::optional<std::uint32_t> wholeNumber(const std::string& text)
{
    std::uint32_t v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (text.empty() || ec != std::errc() || p != end)
        return std::nullopt;
    return v;
}

// An empty text is no fault here but gives the default. The finite check is needed because
// from_chars also accepts "inf" and "nan".
std::optional<double> realNumber(const std::string& text, double missing)
{
    if (text.empty())
        return missing;
    double v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || !std::isfinite(v))
        return std::nullopt;
    return v;
}

std::string upper(std::string s)
{
    // toupper is undefined for negative values, which a plain char may hold, hence the cast to
    // unsigned char.
    for (char& ch : s)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return s;
}

// Gives, for example, "DEVICE=300 is not a device number 0..254", or says that the key is missing
// when the text is empty.
std::string keyFault(const char* key, const std::string& text, const char* wanted)
{
    if (text.empty())
        return std::string(key) + " is missing (" + wanted + ")";
    return std::string(key) + "=" + text + " is not " + wanted;
}

} // namespace

// A written value wins over kind and wave and is returned bit for bit, so a write to a FLOAT
// channel must carry the bits of a float. A counter comes next and ignores the time; only the
// other kinds work out a wave.
std::uint32_t Channel::valueAt(double t) const
{
    if (written)
        return *written;
    if (kind == ValueKind::Counter)
        return sent;
    double v = base;
    // For a ramp the amplitude is the rise per second, not the height. The built-in depth, 100
    // with 0.5 over 3600 s, is 105 after 10 s and climbs to just under 1900 before it falls back
    // to 100. For a sine the amplitude is the swing to either side of the base.
    switch (wave) {
    case Wave::Sine: v = base + amplitude * std::sin(2 * std::numbers::pi * t / periodS); break;
    case Wave::Ramp: v = base + amplitude * std::fmod(t, periodS); break;
    case Wave::Constant: break;
    }
    // Rounded to the nearest whole number and sent as two's complement: -1 becomes 0xFFFFFFFF.
    if (kind == ValueKind::Int)
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v)));
    // The float's own bits are sent, not a converted number: 1.0 becomes 0x3F800000.
    return std::bit_cast<std::uint32_t>(static_cast<float>(v));
}

// Checks the keys in a fixed order and stops at the first fault, so the error names one key even
// if several are bad. The error text is left untouched on success.
std::optional<Channel> channelFromText(const ChannelText& text, std::string& error)
{
    Channel c;
    c.name = text.name;
    const auto device = wholeNumber(text.device);
    if (!device || *device > 254) {
        error = keyFault("DEVICE", text.device, "a device number 0..254");
        return std::nullopt;
    }
    c.device = static_cast<std::uint8_t>(*device);
    const auto parameter = wholeNumber(text.parameter);
    if (!parameter || *parameter > 0xFFFF) {
        error = keyFault("PARAMETER", text.parameter, "a parameter number 0..65535");
        return std::nullopt;
    }
    c.parameter = static_cast<std::uint16_t>(*parameter);

    // Compared in upper case, so "float" works too, while a fault message quotes the text as it
    // was given.
    const std::string kind = upper(text.kind);
    if (kind.empty() || kind == "FLOAT")
        c.kind = ValueKind::Float;
    else if (kind == "INT")
        c.kind = ValueKind::Int;
    else if (kind == "COUNTER")
        c.kind = ValueKind::Counter;
    else {
        error = keyFault("KIND", text.kind, "FLOAT, INT or COUNTER");
        return std::nullopt;
    }
    const std::string wave = upper(text.wave);
    if (wave.empty() || wave == "CONSTANT")
        c.wave = Wave::Constant;
    else if (wave == "SINE")
        c.wave = Wave::Sine;
    else if (wave == "RAMP")
        c.wave = Wave::Ramp;
    else {
        error = keyFault("WAVE", text.wave, "SINE, RAMP or CONSTANT");
        return std::nullopt;
    }

    // Left out, base and amplitude are 0 and the period is 1, so a channel with only its two
    // numbers sends a constant 0.0.
    const auto base = realNumber(text.base, 0);
    const auto amplitude = realNumber(text.amplitude, 0);
    const auto period = realNumber(text.period, 1);
    if (!base) {
        error = keyFault("BASE", text.base, "a number");
        return std::nullopt;
    }
    if (!amplitude) {
        error = keyFault("AMPLITUDE", text.amplitude, "a number");
        return std::nullopt;
    }
    // The waves divide by the period.
    if (!period || *period <= 0) {
        error = keyFault("PERIOD", text.period, "a number of seconds above 0");
        return std::nullopt;
    }
    c.base = *base;
    c.amplitude = *amplitude;
    c.periodS = *period;
    return c;
}

std::vector<Channel> machineProfile()
{
    // Spelled as in a scenario file, so that the built-in machine and a scenario take one road.
    static const ChannelText kMachine[] = {
        {"1", "1", "load, kN", "FLOAT", "SINE", "120", "60", "20"},
        {"1", "2", "depth, m", "FLOAT", "RAMP", "100", "0.5", "3600"},
        {"1", "3", "speed, m/min", "FLOAT", "SINE", "15", "10", "30"},
        {"2", "1", "wellhead pressure, MPa", "FLOAT", "SINE", "8", "1.5", "45"},
        {"2", "2", "annulus pressure, MPa", "FLOAT", "SINE", "3", "0.5", "60"},
        {"2", "3", "circulation pressure, MPa", "FLOAT", "SINE", "12", "2", "25"},
        {"2", "4", "preventer control pressure, MPa", "FLOAT", "CONSTANT", "21", "0", "1"},
        {"2", "5", "injector drive pressure, MPa", "FLOAT", "SINE", "18", "4", "15"},
        {"2", "6", "drum drive pressure, MPa", "FLOAT", "SINE", "9", "2", "18"},
        {"2", "7", "sealer 1 control pressure, MPa", "FLOAT", "CONSTANT", "14", "0", "1"},
        {"2", "8", "sealer 2 control pressure, MPa", "FLOAT", "CONSTANT", "14", "0", "1"},
        {"3", "1", "light pipe weight, t", "FLOAT", "SINE", "4", "0.3", "40"},
        {"3", "2", "status word", "INT", "CONSTANT", "1", "0", "1"},
        {"3", "3", "heavy pipe weight, t", "FLOAT", "SINE", "6", "0.4", "40"},
    };
    std::vector<Channel> channels;
    for (const ChannelText& text : kMachine) {
        std::string error;
        auto channel = channelFromText(text, error);
        // A bad row in the table above is a programming mistake and not user input, so it throws
        // instead of returning an error.
        if (!channel)
            throw std::logic_error("built-in machine channel: " + error);
        channels.push_back(std::move(*channel));
    }
    return channels;
}

// Parameters count from 1 within each device: devices 1 and 2 with a count of 2 give 1/1, 1/2,
// 2/1, 2/2. No devices or a count of 0 gives an empty list. The channels are filled by position,
// so this depends on the order of Channel's members.
std::vector<Channel> counterDevices(const std::vector<std::uint8_t>& devices, std::uint16_t parameterCount)
{
    std::vector<Channel> channels;
    for (std::uint8_t d : devices)
        for (std::uint16_t p = 1; p <= parameterCount; ++p)
            channels.push_back({d, p, "counter", ValueKind::Counter, Wave::Constant, 0, 0, 1, {}, 0});
    return channels;
}

} // namespace sim
