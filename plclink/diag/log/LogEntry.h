// One entry of the controller's system log, decoded into its display texts and colour.
#pragma once
#include "plclink/link/base/ByteArray.h"

#include <cstdint>
#include <string>

namespace plclink {

inline constexpr std::uint32_t kColourGreen = 0x008000;
inline constexpr std::uint32_t kColourBlue = 0xFF0000;
inline constexpr std::uint32_t kColourPurple = 0x800080;

struct DecodedLogEntry {
    std::string time, event, detail, data1, data2;
    std::uint32_t colour = 0; // a Windows colour value: red in the low byte
    int length = 0;           // 8, or 16 for the events that carry two data words
};

// 1 for a known event, 2 for an unknown event code (empty texts, length 8). The bytes of an 8-byte
// entry may be followed by the next entry's; missing bytes read as 0.
int DecodeLogEntry(ByteView bytes, DecodedLogEntry& entry);

// "1:02:05.250": hours, minutes, seconds with three decimals; the decimal separator is the one of
// the program's locale.
std::string FormatLogTime(std::int32_t seconds, std::int16_t milliseconds);

} // namespace plclink
