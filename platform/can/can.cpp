/*
 * Turns integer handles into shared CanBus objects and copies frames between them and the plain
 * structs of the C-style calls. CanOpenA registers a bus only once it has opened; the other calls
 * look the handle up in one process-wide table, whose mutex is held for the lookup alone, so a
 * waiting receive doesn't block calls on other handles. Received frames pass through a Selection
 * before they are copied out, and those it rejects are used up all the same.
 */
#include "platform/can/can.h"

#include "platform/can/CanBus.h"
#include "platform/codepage/Codepage.h"

#include <algorithm>
#include <bitset>
#include <chrono>
#include <climits>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

namespace {

using platform::can::CanBus;
using platform::can::CanFrame;

// The returned shared_ptr keeps a bus alive for a call already using it, even when CanClose
// removes its handle meanwhile.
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
    // Finds and removes under one lock, so of two concurrent closes of a handle just one gets the
    // bus.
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
    // Starts at 1, because 0 is what CanOpenA returns on failure.
    std::int32_t m_next = 1;
    std::map<std::int32_t, std::shared_ptr<CanBus>> m_open;
};

Networks& networks()
{
    static Networks* all = new Networks; // never destroyed: handles may be closed at exit
    return *all;
}

// The standard identifiers of a selection (count, then that many identifiers).
class Selection {
public:
    explicit Selection(const std::uint32_t* selection)
    {
        // Identifiers of 0x800 and above are skipped: {2, 0x100, 0x900} selects 0x100 alone. The
        // array must hold selection[0] + 1 elements.
        for (std::uint32_t i = 1; i <= selection[0]; ++i)
            if (selection[i] < m_ids.size())
                m_ids.set(selection[i]);
    }
    // Messages outside it, extended ones and remote requests are passed over.
    bool takes(const CanFrame& frame) const { return !frame.extended && !frame.remote && m_ids.test(frame.id); }

private:
    // One bit per 11-bit identifier. test() throws for 0x800 and above, so takes() rules out
    // extended frames before it asks.
    std::bitset<0x800> m_ids;
};

// frame.len must not exceed 8, the size of msg.Data. Clearing first leaves no bytes of an earlier
// message: with length 3, Data[3] to Data[7] are zero.
void copyOut(const CanFrame& frame, CanMessage& msg, std::uint32_t& dataLength)
{
    msg.Id = frame.id;
    std::memset(msg.Data, 0, sizeof msg.Data);
    std::memcpy(msg.Data, frame.data.data(), frame.len);
    dataLength = frame.len;
}

std::int32_t nothingCopied(CanBus::Receive got)
{
    return got == CanBus::Receive::Lost ? CAN_ERR_NETWORK : CAN_NO_MESSAGE;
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

std::int32_t CanReceive(std::int32_t handle, CanMessage* msg, std::uint32_t* dataLength, const std::uint32_t* selection,
                        std::uint32_t timeoutMs)
{
    if (!msg || !dataLength || !selection)
        return CAN_ERR_ARGUMENT;
    const auto bus = networks().find(handle);
    if (!bus)
        return CAN_ERR_HANDLE;
    const Selection wanted(selection);
    using Clock = std::chrono::steady_clock;
    // Fixed before the loop, so rejected frames don't restart the wait: with 100 ms and an
    // unwanted frame after 30, about 70 remain.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max<std::uint32_t>(timeoutMs, 1));
    for (;;) {
        CanFrame frame;
        // Microseconds, since whole milliseconds would truncate the 1 ms wait to 0 as soon as any
        // time had passed. A deadline already behind becomes a wait of 0.
        const auto left = std::chrono::duration_cast<std::chrono::microseconds>(deadline - Clock::now());
        const CanBus::Receive got = bus->receive(frame, std::max(left, std::chrono::microseconds(0)));
        if (got != CanBus::Receive::Frame)
            return nothingCopied(got);
        if (!wanted.takes(frame))
            continue;
        copyOut(frame, *msg, *dataLength);
        return CAN_OK;
    }
}

std::int32_t CanReceiveMany(std::int32_t handle, CanMessage* msgs, std::uint32_t* dataLengths, std::uint32_t capacity,
                            const std::uint32_t* selection, std::uint32_t timeoutMs)
{
    // The count is returned as a signed 32-bit number, which bounds capacity.
    if (!msgs || !dataLengths || !selection || capacity == 0 || capacity > std::uint32_t(INT32_MAX))
        return CAN_ERR_ARGUMENT;
    const auto bus = networks().find(handle);
    if (!bus)
        return CAN_ERR_HANDLE;
    const Selection wanted(selection);
    std::vector<CanFrame> frames;
    frames.reserve(capacity);
    const CanBus::Receive got = bus->receiveMany(frames, capacity, capacity, std::chrono::milliseconds(timeoutMs));
    if (got != CanBus::Receive::Frame)
        return nothingCopied(got);
    // Packs the selected messages without gaps: of 5 taken with 2 selected, entries 0 and 1 are
    // filled and 2 is returned; the other 3 are gone. The result can be 0 although frames were
    // taken.
    std::int32_t copied = 0;
    for (const CanFrame& frame : frames)
        if (wanted.takes(frame)) {
            copyOut(frame, msgs[copied], dataLengths[copied]);
            ++copied;
        }
    return copied;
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
    // CanMessage has no flag for the format, so the identifier decides: 0x7FF goes out as
    // standard, 0x800 as extended.
    frame.extended = msg->Id > 0x7FFu;
    frame.remote = remote != 0;
    frame.len = static_cast<std::uint8_t>(dataLength);
    // A remote request carries no data; its length is still passed on.
    if (!frame.remote)
        std::memcpy(frame.data.data(), msg->Data, dataLength);
    return bus->send(frame) ? CAN_OK : CAN_ERR_NETWORK;
}

std::int32_t CanLostSends(std::int32_t handle, std::int32_t dropWaiting)
{
    const auto bus = networks().find(handle);
    if (!bus)
        return CAN_ERR_HANDLE;
    // Capped, because a larger count would turn negative in the cast and read as an error.
    return static_cast<std::int32_t>(std::min<std::size_t>(bus->takeLostSends(dropWaiting != 0), INT32_MAX));
}

std::int32_t CanClose(std::int32_t handle)
{
    // Removed before it is closed, so new calls get CAN_ERR_HANDLE at once, as does a second
    // close.
    const auto bus = networks().take(handle);
    if (!bus)
        return CAN_ERR_HANDLE;
    bus->close();
    return CAN_OK;
}
