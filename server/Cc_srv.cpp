#include "server/Cc_srv.h"

#include "platform/can/CanBus.h"
#include "platform/codepage/Codepage.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace server {

namespace {
// The data length of a device's message and of a write: parameter and value.
constexpr std::uint32_t kDeviceMessageLength = 6;
} // namespace

qel::DataKey DeviceMessageKey(std::uint32_t serviceNo, const CanMessage& msg)
{
    const std::uint32_t parameter = std::uint32_t(msg.Data[0]) | (std::uint32_t(msg.Data[1]) << 8);
    return qel::makeDataKey(0, serviceNo, msg.Id & 0xFFu, parameter);
}

std::uint32_t DeviceMessageValue(const CanMessage& msg) { return qel::getLe32(msg.Data + 2); }

CanMessage DeviceWriteMessage(qel::DataKey key, std::uint32_t value)
{
    CanMessage msg{};
    msg.Id = 0x400u + qel::dataKeyDevice(key);
    const std::uint16_t parameter = qel::dataKeyPgn(key);
    msg.Data[0] = static_cast<std::uint8_t>(parameter);
    msg.Data[1] = static_cast<std::uint8_t>(parameter >> 8);
    qel::putLe32(msg.Data + 2, value);
    return msg;
}

void DecodeDeviceMessages(std::span<const CanMessage> messages, std::uint32_t serviceNo, qel_msg_map& map)
{
    for (const CanMessage& msg : messages)
        map[DeviceMessageKey(serviceNo, msg)] = DeviceMessageValue(msg);
}

TCCSrv::TCCSrv(const platform::Clock& clock) : TQelSrv(clock) {}

TCCSrv::~TCCSrv() { EndService(); }

void TCCSrv::Configure(const std::string& port, std::uint32_t serviceNo, TQelSrvOwner* owner)
{
    TQelSrv::Configure(port, serviceNo, owner);
    Selection.assign(1, 255);
    for (std::uint32_t id = 0; id < 255; ++id)
        Selection.push_back(id);
}

void TCCSrv::CloseDevice()
{
    // The writes the network still held will never go: they are counted with the refused ones.
    CountLostSends(true);
    CanClose(NetHandle);
    NetHandle = 0;
}

void TCCSrv::CountLostSends(bool dropWaiting)
{
    if (NetHandle == 0)
        return;
    const std::int32_t lost = CanLostSends(NetHandle, dropWaiting ? 1 : 0);
    if (lost > 0)
        CountRefusedWrites(static_cast<std::uint64_t>(lost));
}

bool TCCSrv::OpenDevice()
{
    const std::string ansiName = platform::fromUtf8(PortName, platform::Codepage::Windows1251);
    NetHandle = CanOpenA(ansiName.c_str(), CAN_INTERFACE_VERSION_MAJOR, 1);
    if (NetHandle != 0) {
        SetFault({});
        return true;
    }
    const std::string plugin = platform::can::CanBus::pluginFromEnvironment();
    const std::string why = platform::can::CanBus::pluginKnown(plugin)
                                ? "нет такого интерфейса или шины у модуля CAN «" + plugin + "»"
                                : "нет модуля CAN «" + plugin + "» (CANBUS_PLUGIN)";
    SetFault("CAN-сеть «" + PortName + "» не открывается: " + why + "; попытки продолжаются");
    std::this_thread::sleep_for(std::chrono::milliseconds(kOpenRetryMs));
    return false;
}

// Never false: the library reopens a lost network by itself.
bool TCCSrv::ReceiveFrames()
{
    m_received.clear();
    m_batchLengths.resize(kReceiveBatch);
    const std::uint32_t t0 = m_clock.nowMs();
    // The waits run on the monotonic clock and the window ends by the service's clock; the two
    // agree but for the millisecond's fraction, which costs at most one more wait of 1 ms.
    using Steady = std::chrono::steady_clock;
    const auto windowEnd = Steady::now() + std::chrono::milliseconds(kReceiveWindowMs);
    // An elapsed difference, so that the window also ends across the wrap of the tick.
    while (!platform::elapsed(t0, m_clock.nowMs(), kReceiveWindowMs)) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(windowEnd - Steady::now()).count();
        const auto waitMs = static_cast<std::uint32_t>(std::max<std::int64_t>(left, 1));
        // Taken straight into the window's messages, whatever their length: the library fills
        // the bytes a short message lacks with zeros.
        const std::size_t before = m_received.size();
        m_received.resize(before + kReceiveBatch);
        const std::int32_t got = CanReceiveMany(NetHandle, m_received.data() + before, m_batchLengths.data(),
                                                kReceiveBatch, Selection.data(), waitMs);
        m_received.resize(before + static_cast<std::size_t>(std::max(got, 0)));
        // The library reopens a lost network by itself; meanwhile the user is to know why nothing comes.
        if (got == CAN_ERR_NETWORK)
            SetFault("CAN-сеть «" + PortName + "» недоступна; попытки продолжаются");
        else if (got >= 0)
            SetFault({});
    }
    return true;
}

void TCCSrv::DecodeFrames() { DecodeDeviceMessages(m_received, ServiceNo, CycleData); }

bool TCCSrv::SendWrites()
{
    for (const auto& [key, value] : CycleData) {
        const CanMessage msg = DeviceWriteMessage(key, value);
        if (CanSend(NetHandle, &msg, kDeviceMessageLength, 0) != CAN_OK)
            CountRefusedWrites(1);
    }
    CountLostSends(false);
    return true;
}

} // namespace server
