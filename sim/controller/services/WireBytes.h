// Byte buffers and little-endian fields of the controller simulator's messages.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace sim::controller {

using Bytes = std::vector<std::uint8_t>;

inline void putLe16(Bytes& out, std::uint32_t value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

inline void putLe32(Bytes& out, std::uint32_t value)
{
    putLe16(out, value & 0xFFFF);
    putLe16(out, value >> 16);
}

inline void putText(Bytes& out, std::string_view text) { out.insert(out.end(), text.begin(), text.end()); }

// An answer that is its status word alone.
inline Bytes status(std::uint16_t code)
{
    Bytes out;
    putLe16(out, code);
    return out;
}

// Fields that lie past the end of the bytes read as 0.
inline std::uint32_t le16At(std::span<const std::uint8_t> bytes, std::size_t at)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < 2; ++i)
        if (at + i < bytes.size())
            value |= std::uint32_t(bytes[at + i]) << (8 * i);
    return value;
}

inline std::uint32_t le32At(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return le16At(bytes, at) | (le16At(bytes, at + 2) << 16);
}

} // namespace sim::controller
