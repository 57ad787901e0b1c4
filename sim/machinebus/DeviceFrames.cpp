/*
 * Packs a device's measurement into a CAN frame and unpacks a write addressed to a device. Both
 * directions use the same six bytes, low byte first: parameter 0x0102 travels as 02 01, followed
 * by the four value bytes.
 */
#include "sim/machinebus/DeviceFrames.h"

namespace sim {

platform::can::CanFrame measurementFrame(std::uint8_t device, std::uint16_t parameter, std::uint32_t value)
{
    platform::can::CanFrame f;
    f.id = device;
    f.len = 6;
    f.data[0] = static_cast<std::uint8_t>(parameter & 0xFF);
    f.data[1] = static_cast<std::uint8_t>(parameter >> 8);
    for (std::size_t i = 0; i < 4; ++i)
        f.data[2 + i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
    return f;
}

std::optional<DeviceWrite> parseWriteFrame(const platform::can::CanFrame& f)
{
    // The identifier range keeps the subtraction below within a byte: 0x403 gives device 3.
    if (f.extended || f.remote || f.len < 6 || f.id < 0x400 || f.id > 0x4FF)
        return std::nullopt;
    DeviceWrite w;
    w.device = static_cast<std::uint8_t>(f.id - 0x400);
    w.parameter = static_cast<std::uint16_t>(f.data[0] | (f.data[1] << 8));
    w.value = std::uint32_t(f.data[2]) | (std::uint32_t(f.data[3]) << 8) | (std::uint32_t(f.data[4]) << 16) |
              (std::uint32_t(f.data[5]) << 24);
    return w;
}

} // namespace sim
