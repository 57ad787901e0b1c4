// The measuring devices of the machine as the simulator plays them: each channel is one
// parameter of one device with a value that changes over time, or a count of its own sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace sim {

enum class ValueKind { Float, Int, Counter };
enum class Wave { Sine, Ramp, Constant };

struct Channel {
    std::uint8_t device = 0;
    std::uint16_t parameter = 0;
    std::string name;
    ValueKind kind = ValueKind::Float;
    Wave wave = Wave::Sine;
    double base = 0;                      // mean (sine), start (ramp) or the value (constant)
    double amplitude = 0;                 // sine: half the swing; ramp: rise per second
    double periodS = 10;                  // sine period; ramp: starts again after this
    std::optional<std::uint32_t> written; // a server write fixes the value until the next write
    std::uint32_t sent = 0;

    // The 32-bit value the device sends at tSeconds (Float: the bits of a single-precision number).
    std::uint32_t valueAt(double tSeconds) const;
};

// A channel as a scenario file spells it: the texts of its keys, empty where a key is missing.
struct ChannelText {
    std::string device, parameter, name, kind, wave, base, amplitude, period;
};

// Checks and converts the texts; on a fault gives nothing and sets error to a message that names
// the key. Missing NAME, KIND, WAVE, BASE, AMPLITUDE, PERIOD default to "", FLOAT, CONSTANT, 0, 0, 1.
std::optional<Channel> channelFromText(const ChannelText& text, std::string& error);

// The machine as tests play it without a scenario: load, depth and speed of the injector; well,
// preventer and drive pressures; pipe weights; a status word.
std::vector<Channel> machineProfile();

// Devices given by number, each with parameters 1..parameterCount, sending counters.
std::vector<Channel> counterDevices(const std::vector<std::uint8_t>& devices, std::uint16_t parameterCount);

} // namespace sim
