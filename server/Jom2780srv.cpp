#include "server/Jom2780srv.h"

#include <bit>
#include <chrono>
#include <thread>

namespace server {

namespace {
constexpr qel::DataKey deviceKey(std::uint32_t parameter) { return qel::makeDataKey(0, 0, kJom2780Device, parameter); }

// The single-precision number nearest to 0.1.
constexpr float kTenth = 0.1f;
} // namespace

const std::array<Jom2780Field, 21> Jom2780FieldTable{{
    {deviceKey(100), 96, 24, 1.0f, qel::vtInt32},    {deviceKey(133), 120, 32, kTenth, qel::vtInt32},
    {deviceKey(500), 152, 32, kTenth, qel::vtInt32}, {deviceKey(119), 184, 32, kTenth, qel::vtInt32},
    {deviceKey(120), 216, 32, kTenth, qel::vtInt32}, {deviceKey(101), 248, 16, 1.0f, qel::vtInt16},
    {deviceKey(102), 264, 16, 1.0f, qel::vtInt16},   {deviceKey(103), 280, 16, 1.0f, qel::vtInt16},
    {deviceKey(104), 296, 16, 1.0f, qel::vtInt16},   {deviceKey(105), 312, 16, 1.0f, qel::vtInt16},
    {deviceKey(106), 328, 16, 1.0f, qel::vtInt16},   {deviceKey(107), 344, 16, 1.0f, qel::vtInt16},
    {deviceKey(108), 360, 16, 1.0f, qel::vtInt16},   {deviceKey(109), 376, 16, 1.0f, qel::vtInt16},
    {deviceKey(110), 392, 16, 1.0f, qel::vtInt16},   {deviceKey(501), 408, 16, kTenth, qel::vtInt16},
    {deviceKey(112), 424, 16, 1.0f, qel::vtInt16},   {deviceKey(113), 440, 16, 1.0f, qel::vtInt16},
    {deviceKey(502), 456, 16, 1.0f, qel::vtInt16},   {deviceKey(115), 472, 16, kTenth, qel::vtInt16},
    {deviceKey(116), 488, 16, kTenth, qel::vtInt16},
}};

std::uint32_t ReplyBits(std::span<const std::uint8_t, kJom2780ReplySize> reply, std::uint32_t start,
                        std::uint32_t count)
{
    std::uint32_t raw = 0;
    for (std::uint32_t bit = start; bit < start + count && bit < kJom2780ReplySize * 8; ++bit)
        raw = (raw << 1) | ((std::uint32_t{reply[bit / 8]} >> (7 - bit % 8)) & 1u);
    return raw;
}

std::uint32_t Jom2780FieldValue(const Jom2780Field& field, std::uint32_t raw)
{
    std::uint32_t converted = raw;
    switch (field.ValType) {
    case qel::vtBool: converted = raw != 0 ? 1 : 0; break;
    case qel::vtInt8:
        converted = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int8_t>(raw)));
        break;
    case qel::vtUInt8: converted = raw & 0xFFu; break;
    case qel::vtInt16:
        converted = static_cast<std::uint32_t>(static_cast<std::int32_t>(static_cast<std::int16_t>(raw)));
        break;
    case qel::vtUInt16: converted = raw & 0xFFFFu; break;
    default: break;
    }
    const float value = static_cast<float>(static_cast<std::int32_t>(converted)) * field.Scale;
    return std::bit_cast<std::uint32_t>(value);
}

void DecodeJom2780Reply(std::span<const std::uint8_t> reply, std::uint32_t serviceNo, qel_msg_map& map)
{
    if (reply.size() != kJom2780ReplySize)
        return;
    const auto whole = reply.first<kJom2780ReplySize>();
    for (const Jom2780Field& field : Jom2780FieldTable) {
        const qel::DataKey key = field.Key | ((serviceNo & 0xFu) << 4);
        map[key] = Jom2780FieldValue(field, ReplyBits(whole, field.BitStart, field.BitCount));
    }
}

TJom2780Srv::TJom2780Srv(const platform::Clock& clock) : TQelSrv(clock, CycleStart::Send), PortHandle(clock) {}

TJom2780Srv::~TJom2780Srv() { EndService(); }

void TJom2780Srv::CloseDevice() { PortHandle.Close(); }

void TJom2780Srv::DropWrites() { CycleData.clear(); }

bool TJom2780Srv::OpenDevice()
{
    const std::string path = SerialDevicePath(PortName);
    std::this_thread::sleep_for(std::chrono::milliseconds(kOpenPauseMs));
    if (!PortHandle.Open(path) || !PortHandle.ApplySettings()) {
        const std::string device = path == PortName ? "" : " (" + path + ")";
        SetFault("последовательный порт «" + PortName + "»" + device + " не открывается: " + PortHandle.Failure() +
                 "; попытки продолжаются");
        return false;
    }
    SetFault({});
    PortHandle.SetReadTimeout(kReadTimeoutMs);
    PortHandle.Purge();
    return true;
}

bool TJom2780Srv::SendWrites()
{
    std::this_thread::sleep_for(std::chrono::milliseconds(kRequestPauseMs));
    // Discarded after the pause, not before it: the tail of a reply that came too late for the last
    // read may arrive during the pause, and left in the queue it would shift this reply's bit fields.
    PortHandle.Purge();
    const std::uint8_t request = kJom2780Request;
    return PortHandle.Write(std::span(&request, 1)) == 1;
}

bool TJom2780Srv::ReceiveFrames()
{
    RawFrames.clear();
    // One byte more than a reply: a longer answer is told from a whole one and gives nothing,
    // where a stray byte in front would shift every field. After a whole reply the 64th byte is
    // waited for only as long as it would take on the line.
    std::array<std::uint8_t, kJom2780ReplySize + 1> reply{};
    const std::size_t got = PortHandle.Read(reply, kJom2780ReplySize, kReplyEndMs);
    if (got == kJom2780ReplySize)
        RawFrames.assign(reply.begin(), reply.begin() + kJom2780ReplySize);
    else if (got > 0)
        CountBadReply();
    return true;
}

void TJom2780Srv::DecodeFrames() { DecodeJom2780Reply(RawFrames, ServiceNo, CycleData); }

} // namespace server
