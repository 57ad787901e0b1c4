#include "sim/machinebus/MachineChannels.h"

#include <bit>
#include <cmath>
#include <numbers>

namespace sim {

std::uint32_t Channel::valueAt(double t) const
{
    if (written)
        return *written;
    if (kind == ValueKind::Counter)
        return sent;
    double v = base;
    switch (wave) {
    case Wave::Sine:
        v = base + amplitude * std::sin(2 * std::numbers::pi * t / periodS);
        break;
    case Wave::Ramp:
        v = base + amplitude * std::fmod(t, periodS);
        break;
    case Wave::Constant:
        break;
    }
    if (kind == ValueKind::Int)
        return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::lround(v)));
    return std::bit_cast<std::uint32_t>(static_cast<float>(v));
}

std::vector<Channel> machineProfile()
{
    using K = ValueKind;
    using W = Wave;
    return {
        {1, 1, "load, t", K::Float, W::Sine, 12.0, 6.0, 20.0, {}, 0},
        {1, 2, "depth, m", K::Float, W::Ramp, 100.0, 0.5, 3600.0, {}, 0},
        {1, 3, "speed, m/min", K::Float, W::Sine, 15.0, 10.0, 30.0, {}, 0},
        {2, 1, "wellhead pressure, MPa", K::Float, W::Sine, 8.0, 1.5, 45.0, {}, 0},
        {2, 2, "annulus pressure, MPa", K::Float, W::Sine, 3.0, 0.5, 60.0, {}, 0},
        {2, 3, "circulation pressure, MPa", K::Float, W::Sine, 12.0, 2.0, 25.0, {}, 0},
        {2, 4, "preventer control pressure, MPa", K::Float, W::Constant, 21.0, 0, 1, {}, 0},
        {2, 5, "injector drive pressure, MPa", K::Float, W::Sine, 18.0, 4.0, 15.0, {}, 0},
        {2, 6, "drum drive pressure, MPa", K::Float, W::Sine, 9.0, 2.0, 18.0, {}, 0},
        {3, 1, "pipe weight, t", K::Float, W::Sine, 4.0, 0.3, 40.0, {}, 0},
        {3, 2, "status word", K::Int, W::Constant, 0x0001, 0, 1, {}, 0},
    };
}

std::vector<Channel> counterDevices(const std::vector<std::uint8_t>& devices, std::uint16_t parameterCount)
{
    std::vector<Channel> channels;
    for (std::uint8_t d : devices)
        for (std::uint16_t p = 1; p <= parameterCount; ++p)
            channels.push_back({d, p, "counter", ValueKind::Counter, Wave::Constant, 0, 0, 1, {}, 0});
    return channels;
}

} // namespace sim
