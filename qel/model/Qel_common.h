// The data key and the 8-byte exchange record that the monitor and the data server share.
#pragma once

#include <algorithm>
#include <array>
#include <concepts>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qel {

// Bits 0-3 server number, 4-7 service number, 8-15 device, 16-31 parameter number (PGN).
using DataKey = std::uint32_t;

struct DataKeyFields {
    std::uint8_t server = 0;  // 0..15
    std::uint8_t service = 0; // 0..15
    std::uint8_t device = 0;
    std::uint16_t pgn = 0;
    friend bool operator==(const DataKeyFields&, const DataKeyFields&) = default;
};

// Server and service keep their low 4 bits only.
constexpr DataKey makeDataKey(std::uint32_t server, std::uint32_t service, std::uint32_t device, std::uint32_t pgn)
{
    return (server & 0xFu) | ((service & 0xFu) << 4) | ((device & 0xFFu) << 8) | ((pgn & 0xFFFFu) << 16);
}
constexpr DataKey makeDataKey(const DataKeyFields& f) { return makeDataKey(f.server, f.service, f.device, f.pgn); }

constexpr std::uint8_t dataKeyServer(DataKey key) { return static_cast<std::uint8_t>(key & 0xFu); }
constexpr std::uint8_t dataKeyService(DataKey key) { return static_cast<std::uint8_t>((key >> 4) & 0xFu); }
constexpr std::uint8_t dataKeyDevice(DataKey key) { return static_cast<std::uint8_t>((key >> 8) & 0xFFu); }
constexpr std::uint16_t dataKeyPgn(DataKey key) { return static_cast<std::uint16_t>(key >> 16); }
constexpr DataKeyFields splitDataKey(DataKey key)
{
    return {dataKeyServer(key), dataKeyService(key), dataKeyDevice(key), dataKeyPgn(key)};
}

// A record with this key sets the sending connection's flags to its value.
inline constexpr std::uint32_t CONTROL_KEY = 0xFFFFFFFFu;
// Flag bit: answer every received block with the values pending for the connection.
inline constexpr std::uint32_t FLAG_SEND_PDO = 0x00000001u;

// The exchange record; on the wire Key then Value, each 32-bit little-endian, no framing.
struct stc_qel_msg {
    std::uint32_t Key = 0;
    std::uint32_t Value = 0;
    friend bool operator==(const stc_qel_msg&, const stc_qel_msg&) = default;
};

inline constexpr std::size_t QEL_MSG_SIZE = 8;
using QelMsgBytes = std::array<std::uint8_t, QEL_MSG_SIZE>;

// What the monitor sends when it has no write to send.
inline constexpr stc_qel_msg QEL_CONTROL_MSG{CONTROL_KEY, 0xFFFFFFFFu};

// 32-bit little-endian words, as the records and the devices' CAN messages carry them.
inline void putLe32(std::uint8_t* out, std::uint32_t v)
{
    out[0] = static_cast<std::uint8_t>(v);
    out[1] = static_cast<std::uint8_t>(v >> 8);
    out[2] = static_cast<std::uint8_t>(v >> 16);
    out[3] = static_cast<std::uint8_t>(v >> 24);
}
inline std::uint32_t getLe32(const std::uint8_t* in)
{
    return std::uint32_t(in[0]) | (std::uint32_t(in[1]) << 8) | (std::uint32_t(in[2]) << 16) |
           (std::uint32_t(in[3]) << 24);
}

inline void encodeQelMsg(const stc_qel_msg& msg, std::span<std::uint8_t, QEL_MSG_SIZE> out)
{
    putLe32(out.data(), msg.Key);
    putLe32(out.data() + 4, msg.Value);
}

inline QelMsgBytes encodeQelMsg(const stc_qel_msg& msg)
{
    QelMsgBytes bytes{};
    encodeQelMsg(msg, bytes);
    return bytes;
}

inline stc_qel_msg decodeQelMsg(std::span<const std::uint8_t, QEL_MSG_SIZE> in)
{
    return {getLe32(in.data()), getLe32(in.data() + 4)};
}

// Appends the record's 8 bytes to a block.
inline void appendQelMsg(std::vector<std::uint8_t>& block, const stc_qel_msg& msg)
{
    const QelMsgBytes bytes = encodeQelMsg(msg);
    block.insert(block.end(), bytes.begin(), bytes.end());
}

// Every complete record of a block, in order; a trailing partial record is left out.
inline std::vector<stc_qel_msg> decodeQelMsgs(std::span<const std::uint8_t> block)
{
    std::vector<stc_qel_msg> msgs;
    msgs.reserve(block.size() / QEL_MSG_SIZE);
    for (std::size_t at = 0; at + QEL_MSG_SIZE <= block.size(); at += QEL_MSG_SIZE)
        msgs.push_back(decodeQelMsg(block.subspan(at).first<QEL_MSG_SIZE>()));
    return msgs;
}

// A stream of records that arrives in blocks cut anywhere: the bytes of a record that one block
// ends inside wait for the block that completes them.
class QelMsgStream {
public:
    // Hands use every record that block completes, in the stream's order.
    template <std::invocable<const stc_qel_msg&> Use>
    void feed(std::span<const std::uint8_t> block, Use&& use)
    {
        if (m_carried > 0) {
            const std::size_t taken = std::min(QEL_MSG_SIZE - m_carried, block.size());
            std::copy_n(block.begin(), taken, m_carry.begin() + static_cast<std::ptrdiff_t>(m_carried));
            m_carried += taken;
            block = block.subspan(taken);
            if (m_carried < QEL_MSG_SIZE)
                return;
            m_carried = 0;
            use(decodeQelMsg(m_carry));
        }
        const std::size_t whole = block.size() - block.size() % QEL_MSG_SIZE;
        for (std::size_t at = 0; at < whole; at += QEL_MSG_SIZE)
            use(decodeQelMsg(block.subspan(at).first<QEL_MSG_SIZE>()));
        m_carried = block.size() - whole;
        std::copy_n(block.begin() + static_cast<std::ptrdiff_t>(whole), m_carried, m_carry.begin());
    }
    // Forgets the bytes of a record begun: the next block starts a record.
    void clear() { m_carried = 0; }

private:
    QelMsgBytes m_carry{};
    std::size_t m_carried = 0; // 0..7
};

} // namespace qel
