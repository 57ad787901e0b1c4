// The service of the Jom2780 measuring device on a serial port: one request byte, a 63-byte reply
// of bit fields, each delivered as the bits of a single-precision number under device 0xAA.
#pragma once

#include "qel/model/Qel_common.h"
#include "qel/model/ValueType.h"
#include "server/Qel_srv.h"
#include "server/SerialLine.h"

#include <array>
#include <cstdint>
#include <span>
#include <vector>

namespace server {

struct Jom2780Field {
    qel::DataKey Key; // server 0, service 0, device 0xAA
    std::uint32_t BitStart;
    std::uint32_t BitCount;
    float Scale;
    qel::TValType ValType;
};

inline constexpr std::uint8_t kJom2780Device = 0xAA;
inline constexpr std::uint8_t kJom2780Request = 0xAA;
inline constexpr std::size_t kJom2780ReplySize = 63;

extern const std::array<Jom2780Field, 21> Jom2780FieldTable;

// The unsigned number of the reply's bits start..start+count-1, bit 0 being the most significant
// bit of byte 0; 0 for a count of 0.
std::uint32_t ReplyBits(std::span<const std::uint8_t, kJom2780ReplySize> reply, std::uint32_t start,
                        std::uint32_t count);
// The bits of the single-precision value of a field's raw number.
std::uint32_t Jom2780FieldValue(const Jom2780Field& field, std::uint32_t raw);
// Every field of a 63-byte reply into map, under keys with serviceNo; a reply of another length
// gives nothing.
void DecodeJom2780Reply(std::span<const std::uint8_t> reply, std::uint32_t serviceNo, qel_msg_map& map);

// The device speaks only when asked: each cycle starts with its send, the request byte.
class TJom2780Srv final : public TQelSrv {
public:
    explicit TJom2780Srv(const platform::Clock& clock = platform::systemClock());
    ~TJom2780Srv() override;

    static constexpr std::uint32_t kOpenPauseMs = 100;
    static constexpr std::uint32_t kRequestPauseMs = 100;
    static constexpr std::uint32_t kReadTimeoutMs = 100;
    // How long a character more after a whole reply is waited for: four character times.
    static constexpr std::uint32_t kReplyEndMs = SerialLine::CharacterTimesMs(4);

protected:
    bool OpenDevice() override;
    bool ReceiveFrames() override;
    void DecodeFrames() override;
    // The request; the writes handed over are dropped, and not counted: the device takes none.
    bool SendWrites() override;
    void DropWrites() override;
    void CloseDevice() override;

private:
    SerialLine PortHandle;
    std::vector<std::uint8_t> RawFrames; // the last whole reply; empty when the read gave none
};

} // namespace server
