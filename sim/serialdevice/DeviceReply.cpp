/*
 * Packs the device's numbers into one fixed reply, bit by bit, in the order and widths that
 * deviceChannels() lists.
 */
#include "sim/serialdevice/DeviceReply.h"

namespace sim::serialdevice {

namespace {
constexpr unsigned kUnusedLeadBytes = 12;
} // namespace

const std::vector<DeviceChannel>& deviceChannels()
{
    // A 24-bit count, four 32-bit totals, then sixteen 16-bit readings.
    static const std::vector<DeviceChannel> channels = [] {
        // The widths must fill the reply exactly: 24 + 4 x 32 + 16 x 16 = 408 bits are 51 bytes,
        // and with the 12 in front 63, kReplyBytes. A further field would write past the end.
        std::vector<DeviceChannel> list{{100, 24}, {133, 32}, {500, 32}, {119, 32}, {120, 32}};
        constexpr std::uint16_t kReadings[] = {101, 102, 103, 104, 105, 106, 107, 108,
                                               109, 110, 501, 112, 113, 502, 115, 116};
        for (const std::uint16_t p : kReadings)
            list.push_back({p, 16});
        return list;
    }();
    return channels;
}

std::vector<std::uint8_t> buildReply(const std::map<std::uint16_t, std::int64_t>& raw)
{
    std::vector<std::uint8_t> reply(kReplyBytes, 0);
    std::size_t bitAt = kUnusedLeadBytes * 8;
    for (const DeviceChannel& channel : deviceChannels()) {
        const auto it = raw.find(channel.parameter);
        // Negative numbers keep their low bits: -1 in 16 bits is sent as FF FF.
        const std::uint64_t number = it == raw.end() ? 0 : static_cast<std::uint64_t>(it->second);
        // From the field's most significant bit down to its least significant one.
        for (unsigned i = channel.bits; i-- > 0; ++bitAt) {
            if ((number >> i) & 1u)
                reply[bitAt / 8] |= static_cast<std::uint8_t>(0x80u >> (bitAt % 8));
        }
    }
    return reply;
}

} // namespace sim::serialdevice
