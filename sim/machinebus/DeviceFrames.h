// The frames on the machine bus as the devices see them, written from the device side.
#pragma once

#include "platform/can/CanFrame.h"

#include <cstdint>
#include <optional>

namespace sim {

// Device to server: identifier = device number, parameter (16 bits) then value (32 bits), LE.
platform::can::CanFrame measurementFrame(std::uint8_t device, std::uint16_t parameter, std::uint32_t value);

struct DeviceWrite {
    std::uint8_t device = 0;
    std::uint16_t parameter = 0;
    std::uint32_t value = 0;
    friend bool operator==(const DeviceWrite&, const DeviceWrite&) = default;
};

// Server to device: identifier 0x400 + device, at least 6 data bytes; anything else is none.
std::optional<DeviceWrite> parseWriteFrame(const platform::can::CanFrame& frame);

} // namespace sim
