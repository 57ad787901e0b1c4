// One classic CAN frame as a value.
#pragma once

#include <array>
#include <cstdint>

namespace platform::can {

struct CanFrame {
    std::uint32_t id = 0;
    bool extended = false;
    bool remote = false;
    std::uint8_t len = 0; // 0..8
    std::array<std::uint8_t, 8> data{};
    friend bool operator==(const CanFrame&, const CanFrame&) = default;
};

} // namespace platform::can
