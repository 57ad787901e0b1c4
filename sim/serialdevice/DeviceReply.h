// What the measuring device sends for one request: its measured numbers packed as bit fields,
// most significant bit first, behind 12 unused bytes.
#pragma once

#include <cstdint>
#include <map>
#include <vector>

namespace sim::serialdevice {

inline constexpr std::uint8_t kRequestByte = 0xAA;
inline constexpr std::size_t kReplyBytes = 63;

// The device's parameters in the order it sends them, with the width of each field in bits.
struct DeviceChannel {
    std::uint16_t parameter;
    unsigned bits;
};
const std::vector<DeviceChannel>& deviceChannels();

// raw: the number of each parameter (two's complement cut to its width); missing ones send 0.
std::vector<std::uint8_t> buildReply(const std::map<std::uint16_t, std::int64_t>& raw);

} // namespace sim::serialdevice
