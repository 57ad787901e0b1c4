#include "platform/can/can.h"

#include "platform/can/CanBus.h"
#include "platform/codepage/Codepage.h"

#include <chrono>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace {

using platform::can::CanBus;
using platform::can::CanFrame;

class Networks {
public:
    std::int32_t add(std::shared_ptr<CanBus> bus)
    {
        std::lock_guard lock(m_mutex);
        const std::int32_t handle = m_next++;
        if (m_next <= 0)
            m_next = 1;
        m_open.emplace(handle, std::move(bus));
        return handle;
    }
    std::shared_ptr<CanBus> find(std::int32_t handle)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_open.find(handle);
        return it == m_open.end() ? nullptr : it->second;
    }
    std::shared_ptr<CanBus> take(std::int32_t handle)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_open.find(handle);
        if (it == m_open.end())
            return nullptr;
        auto bus = std::move(it->second);
        m_open.erase(it);
        return bus;
    }

private:
    std::mutex m_mutex;
    std::int32_t m_next = 1;
    std::map<std::int32_t, std::shared_ptr<CanBus>> m_open;
};

Networks& networks()
{
    static Networks* all = new Networks;  // never destroyed: handles may be closed at exit
    return *all;
}

bool selected(const std::uint32_t* selection, std::uint32_t id)
{
    const std::uint32_t count = selection[0];
    for (std::uint32_t i = 1; i <= count; ++i)
        if (selection[i] == id)
            return true;
    return false;
}

} // namespace

std::int32_t CanOpenA(const char* netName, std::int32_t versionMajor, std::int32_t /*versionMinor*/)
{
    if (!netName || !*netName || versionMajor != CAN_INTERFACE_VERSION_MAJOR)
        return 0;
    auto bus = std::make_shared<CanBus>();
    platform::can::BusOptions options;
    options.reconnect = true;
    if (!bus->open(platform::toUtf8(netName, platform::Codepage::Windows1251), options))
        return 0;
    return networks().add(std::move(bus));
}

std::int32_t CanReceive(std::int32_t handle, CanMessage* msg, std::uint32_t* dataLength,
                        const std::uint32_t* selection, std::uint32_t timeoutMs)
{
    if (!msg || !dataLength || !selection)
        return CAN_ERR_ARGUMENT;
    const auto bus = networks().find(handle);
    if (!bus)
        return CAN_ERR_HANDLE;
    // Time-out 0 sleeps a millisecond when nothing is queued (not woken by the next message), so
    // that a caller polling without pause neither keeps a core busy nor wakes once per message.
    const bool poll = timeoutMs == 0;
    const auto wait = std::chrono::microseconds(poll ? 0 : std::uint64_t(timeoutMs) * 1000);
    bool waited = false;
    for (;;) {
        CanFrame frame;
        const CanBus::Receive got = bus->receive(frame, waited ? std::chrono::microseconds(0) : wait);
        if (got != CanBus::Receive::Frame) {
            if (poll && !waited) {
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
                waited = true;
                continue;
            }
            return got == CanBus::Receive::Lost ? CAN_ERR_NETWORK : CAN_NO_MESSAGE;
        }
        waited = true;  // once a message came, the queue is drained without waiting
        // Messages outside the selection are passed over.
        if (frame.extended || frame.remote || !selected(selection, frame.id))
            continue;
        msg->Id = frame.id;
        std::memset(msg->Data, 0, sizeof msg->Data);
        std::memcpy(msg->Data, frame.data.data(), frame.len);
        *dataLength = frame.len;
        return CAN_OK;
    }
}

std::int32_t CanSend(std::int32_t handle, const CanMessage* msg, std::uint32_t dataLength, std::int32_t remote)
{
    if (!msg || dataLength > 8)
        return CAN_ERR_ARGUMENT;
    const auto bus = networks().find(handle);
    if (!bus)
        return CAN_ERR_HANDLE;
    CanFrame frame;
    frame.id = msg->Id;
    frame.extended = msg->Id > 0x7FFu;
    frame.remote = remote != 0;
    frame.len = static_cast<std::uint8_t>(dataLength);
    if (!frame.remote)
        std::memcpy(frame.data.data(), msg->Data, dataLength);
    return bus->send(frame) ? CAN_OK : CAN_ERR_NETWORK;
}

std::int32_t CanClose(std::int32_t handle)
{
    const auto bus = networks().take(handle);
    if (!bus)
        return CAN_ERR_HANDLE;
    bus->close();
    return CAN_OK;
}
