// The stand-in PCANBasic library (libpcanbasic.so): each channel is one bus of the bus layer.
// Messages are moved from the bus into the channel's receive queue by a reader thread, which keeps
// the channel's receive descriptor readable while the queue holds messages.
#include "platform/can/CanBus.h"
#include "platform/pcanbasic/PCANBasic.h"
#include "platform/pcanbasic/StandInControl.h"

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace {

using platform::can::CanBus;
using platform::can::CanFrame;

// Both ends belong to the range: {0, 255} passes identifiers 0 and 255 but not 256.
struct IdRange {
    std::uint32_t from;
    std::uint32_t to;
};

// Owns a bus and the thread that drains it. The reader and the calling threads meet at the queue,
// the filter and the event descriptor, which m_mutex guards. The reader never takes the library's
// mutex, so a channel can be destroyed, and its reader joined, while that mutex is held.
class Channel {
public:
    explicit Channel(std::unique_ptr<CanBus> bus)
        : m_bus(std::move(bus)), m_event(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
    {
        // Started in the constructor's body, when the members the reader uses are all initialised.
        m_reader = std::thread([this] { readBus(); });
    }
    ~Channel()
    {
        m_stop = true;
        // The reader has to end before the bus and the descriptor are closed, because it uses
        // both. It notices m_stop after its current receive or pause, each asked to last 20 ms.
        m_reader.join();
        m_bus->close();
        ::close(m_event);
    }
    Channel(const Channel&) = delete;
    Channel& operator=(const Channel&) = delete;

    int event() const { return m_event; }
    bool connected() const { return m_bus->isConnected(); }
    bool send(const CanFrame& frame) { return m_bus->send(frame); }

    // Hands out the oldest frame. On an empty queue it returns false and leaves frame as it was.
    bool take(CanFrame& frame)
    {
        std::lock_guard lock(m_mutex);
        if (m_queue.empty())
            return false;
        frame = m_queue.front();
        m_queue.pop_front();
        // The descriptor is cleared with the last frame and under the same lock as the removal.
        // Clearing it sooner would leave a caller that polls unaware of the frames still waiting.
        if (m_queue.empty())
            clearEvent();
        return true;
    }
    void clearQueue()
    {
        std::lock_guard lock(m_mutex);
        m_queue.clear();
        clearEvent();
    }
    // Either setting drops the ranges added so far. Closed therefore means that nothing passes
    // until addFilterRange is called; frames already queued stay.
    void setFilterOpen(bool open)
    {
        std::lock_guard lock(m_mutex);
        m_allOpen = open;
        m_ranges.clear();
    }
    // Once a range is set, only the ranges pass.
    void addFilterRange(IdRange range)
    {
        std::lock_guard lock(m_mutex);
        m_allOpen = false;
        m_ranges.push_back(range);
    }

private:
    // Keeps running after the bus is lost, until the destructor sets m_stop.
    void readBus()
    {
        while (!m_stop) {
            CanFrame frame;
            switch (m_bus->receive(frame, std::chrono::milliseconds(20))) {
            case CanBus::Receive::Frame: queue(frame); break;
            case CanBus::Receive::Empty: break;
            // The pause keeps the loop from spinning if receive returns at once on a lost bus.
            case CanBus::Receive::Lost: std::this_thread::sleep_for(std::chrono::milliseconds(20)); break;
            }
        }
    }
    // The filter is applied on arrival, so a later change of filter does not touch what is already
    // queued.
    void queue(const CanFrame& frame)
    {
        std::lock_guard lock(m_mutex);
        if (!passes(frame))
            return;
        m_queue.push_back(frame);
        // Only the step from empty to one frame signals. With three frames queued the counter is
        // still 1, and the single read in clearEvent makes the descriptor unreadable again.
        if (m_queue.size() == 1) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t n = ::write(m_event, &one, sizeof one);
        }
    }
    // Call with m_mutex held. Extended frames pass while the filter is fully open and at no other
    // time, even if their number lies within a range.
    bool passes(const CanFrame& frame) const
    {
        if (m_allOpen)
            return true;
        // The ranges are of standard identifiers.
        return !frame.extended && std::any_of(m_ranges.begin(), m_ranges.end(),
                                              [&](const IdRange& r) { return frame.id >= r.from && frame.id <= r.to; });
    }
    void clearEvent()
    {
        std::uint64_t count = 0;
        // One read sets the whole counter to zero. With the counter already at zero, EFD_NONBLOCK
        // makes the read fail at once; otherwise it would block with m_mutex held.
        [[maybe_unused]] const ssize_t n = ::read(m_event, &count, sizeof count);
    }

    // Used without m_mutex: the reader receives on it while callers send and ask for its state.
    std::unique_ptr<CanBus> m_bus;
    const int m_event;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::deque<CanFrame> m_queue;
    bool m_allOpen = true;
    std::vector<IdRange> m_ranges;
    std::thread m_reader;
};

// Kept apart from Channel so that settings can be made before the channel is initialised and last
// beyond CAN_Uninitialize.
struct ChannelSettings {
    std::string busName;
    TPCANStatus busError = PCAN_ERROR_OK;
    TPCANStatus readFailure = PCAN_ERROR_OK;
    // Negative means not forced; 0 cannot serve for that because it is PCAN_CHANNEL_UNAVAILABLE.
    int condition = -1;
};

// State shared by the entry points, which lock mutex before touching it; find and note rely on the
// caller holding it. Where a channel's own mutex is needed as well, it is taken second.
class Library {
public:
    std::mutex mutex;
    std::map<TPCANHandle, std::unique_ptr<Channel>> channels;
    std::map<TPCANHandle, ChannelSettings> settings;
    bool logging = false;
    std::string log;

    // The pointer is good only while mutex is held, since CAN_Uninitialize destroys the channel.
    Channel* find(TPCANHandle channel)
    {
        const auto it = channels.find(channel);
        return it == channels.end() ? nullptr : it->second.get();
    }
    void note(const std::string& call)
    {
        if (logging)
            log += call + "\n";
    }
};

// Never destroyed: a channel's reader may still run while the process ends.
Library& library()
{
    static Library* instance = new Library;
    return *instance;
}

std::string hex(std::uint32_t value)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", value);
    return text;
}

std::string callText(const char* name, std::initializer_list<std::string> arguments)
{
    std::string text = name;
    for (const auto& a : arguments)
        text += " " + a;
    return text;
}

// A name set through PcanStandIn_SetChannelBus wins over the environment, and a variable that is
// set but empty counts as unset. The channel is written in decimal, so 0x51 looks for QEL_PCAN81.
std::string busNameOf(const ChannelSettings& settings, TPCANHandle channel)
{
    if (!settings.busName.empty())
        return settings.busName;
    const std::string variable = "QEL_PCAN" + std::to_string(channel);
    if (const char* fromEnvironment = std::getenv(variable.c_str()); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return "can0";
}

std::uint32_t readValue(const void* buffer, std::uint32_t length)
{
    std::uint32_t value = 0;
    // Copied bytewise, so the caller's buffer needs no particular alignment.
    std::memcpy(&value, buffer, std::min<std::uint32_t>(length, sizeof value));
    return value;
}

} // namespace

TPCANStatus CAN_Initialize(TPCANHandle channel, TPCANBaudrate btr0btr1, TPCANType hwType, std::uint32_t ioPort,
                           std::uint16_t interrupt)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // Logged ahead of the checks, so refused attempts show in the log too.
    lib.note(callText("CAN_Initialize", {std::to_string(channel), hex(btr0btr1), std::to_string(hwType),
                                         std::to_string(ioPort), std::to_string(interrupt)}));
    // Without this check a second call would replace the running channel and lose its queue and
    // filter.
    if (lib.find(channel))
        return PCAN_ERROR_INUSE;
    // Zero is the one bit rate refused; other values are accepted and not passed on to the bus.
    if (btr0btr1 == 0)
        return PCAN_ERROR_ILLPARAMVAL;
    auto bus = std::make_unique<CanBus>();
    platform::can::BusOptions options;
    options.reconnect = false; // a lost bus shows in the status; the caller initialises again
    if (!bus->open(busNameOf(lib.settings[channel], channel), options))
        return PCAN_ERROR_HWNOTFOUND;
    // The channel is stored only once its bus is open, so after a failed open it still counts as
    // uninitialised and the call can be repeated.
    lib.channels[channel] = std::make_unique<Channel>(std::move(bus));
    return PCAN_ERROR_OK;
}

TPCANStatus CAN_Uninitialize(TPCANHandle channel)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.note(callText("CAN_Uninitialize", {std::to_string(channel)}));
    // Erasing destroys the Channel, which waits for its reader; calls on other channels wait too,
    // because the library's mutex is held meanwhile.
    return lib.channels.erase(channel) ? PCAN_ERROR_OK : PCAN_ERROR_INITIALIZE;
}

TPCANStatus CAN_Reset(TPCANHandle channel)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.note(callText("CAN_Reset", {std::to_string(channel)}));
    Channel* ch = lib.find(channel);
    if (!ch)
        return PCAN_ERROR_INITIALIZE;
    // Only the queue is emptied; the filter, the bus and any fault on request stay.
    ch->clearQueue();
    return PCAN_ERROR_OK;
}

TPCANStatus CAN_GetStatus(TPCANHandle channel)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.note(callText("CAN_GetStatus", {std::to_string(channel)}));
    Channel* ch = lib.find(channel);
    if (!ch)
        return PCAN_ERROR_INITIALIZE;
    // A requested fault hides the real state, but not a missing initialisation, which is reported
    // first.
    if (const TPCANStatus error = lib.settings[channel].busError)
        return error;
    return ch->connected() ? PCAN_ERROR_OK : PCAN_ERROR_BUSOFF;
}

TPCANStatus CAN_Read(TPCANHandle channel, TPCANMsg* message, TPCANTimestamp* timestamp)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.note(callText("CAN_Read", {std::to_string(channel)}));
    Channel* ch = lib.find(channel);
    if (!ch)
        return PCAN_ERROR_INITIALIZE;
    if (!message)
        return PCAN_ERROR_ILLPARAMVAL;
    // Checked before a frame is taken, so waiting messages survive the failed reads and come out
    // once the fault is lifted.
    if (const TPCANStatus failure = lib.settings[channel].readFailure)
        return failure;
    CanFrame frame;
    if (!ch->take(frame))
        return PCAN_ERROR_QRCVEMPTY;
    *message = TPCANMsg{};
    message->ID = frame.id;
    // The flags combine: an extended remote frame gives 0x02 | 0x01 = 0x03.
    message->MSGTYPE = static_cast<TPCANMessageType>((frame.extended ? PCAN_MESSAGE_EXTENDED : PCAN_MESSAGE_STANDARD) |
                                                     (frame.remote ? PCAN_MESSAGE_RTR : 0));
    message->LEN = frame.len;
    std::copy(frame.data.begin(), frame.data.end(), message->DATA);
    if (timestamp) {
        // The time is that of the read, from the steady clock. Its milliseconds are split at 32
        // bits: 4294967301 ms gives millis 5 and millis_overflow 1.
        const auto ms =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
                .count();
        *timestamp = TPCANTimestamp{static_cast<std::uint32_t>(ms), static_cast<std::uint16_t>(ms >> 32), 0};
    }
    return PCAN_ERROR_OK;
}

TPCANStatus CAN_Write(TPCANHandle channel, TPCANMsg* message)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // The line needs the message's identifier and length, hence the test for null before the
    // message is used.
    if (message)
        lib.note(callText("CAN_Write", {std::to_string(channel), hex(message->ID), std::to_string(message->LEN)}));
    Channel* ch = lib.find(channel);
    if (!ch)
        return PCAN_ERROR_INITIALIZE;
    // The length is checked before the copy below, which would otherwise read beyond the 8 bytes
    // of DATA.
    if (!message || message->LEN > 8)
        return PCAN_ERROR_ILLPARAMVAL;
    if (const TPCANStatus error = lib.settings[channel].busError)
        return error;
    CanFrame frame;
    frame.id = message->ID;
    frame.extended = (message->MSGTYPE & PCAN_MESSAGE_EXTENDED) != 0;
    frame.remote = (message->MSGTYPE & PCAN_MESSAGE_RTR) != 0;
    frame.len = message->LEN;
    std::copy_n(message->DATA, message->LEN, frame.data.begin());
    return ch->send(frame) ? PCAN_ERROR_OK : PCAN_ERROR_BUSOFF;
}

TPCANStatus CAN_FilterMessages(TPCANHandle channel, std::uint32_t fromId, std::uint32_t toId, TPCANMode mode)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.note(callText("CAN_FilterMessages",
                      {std::to_string(channel), std::to_string(fromId), std::to_string(toId), std::to_string(mode)}));
    Channel* ch = lib.find(channel);
    if (!ch)
        return PCAN_ERROR_INITIALIZE;
    // A range of one identifier, such as 5 to 5, is valid. 0x7FF is the highest 11-bit standard
    // identifier.
    if (fromId > toId || mode != PCAN_MODE_STANDARD || toId > 0x7FF)
        return PCAN_ERROR_ILLPARAMVAL;
    // Ranges add up: after 0 to 255, a call with 512 to 600 lets both through.
    ch->addFilterRange({fromId, toId});
    return PCAN_ERROR_OK;
}

TPCANStatus CAN_GetValue(TPCANHandle channel, TPCANParameter parameter, void* buffer, std::uint32_t bufferLength)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.note(callText("CAN_GetValue", {std::to_string(channel), std::to_string(parameter)}));
    // Four bytes are written at the end whatever the parameter, so a shorter buffer is refused.
    if (!buffer || bufferLength < sizeof(std::uint32_t))
        return PCAN_ERROR_ILLPARAMVAL;
    Channel* ch = lib.find(channel);
    std::uint32_t value = 0;
    switch (parameter) {
    case PCAN_CHANNEL_CONDITION: {
        // This parameter is answered for an uninitialised channel as well. Available then means
        // that this library does not hold the channel; no bus is tried.
        const int forced = lib.settings[channel].condition;
        value = forced >= 0 ? static_cast<std::uint32_t>(forced) : ch ? PCAN_CHANNEL_OCCUPIED : PCAN_CHANNEL_AVAILABLE;
        break;
    }
    case PCAN_RECEIVE_EVENT:
        if (!ch)
            return PCAN_ERROR_INITIALIZE;
        // The descriptor still belongs to the channel: callers poll it and leave reading and
        // closing to the library. It is closed by CAN_Uninitialize.
        value = static_cast<std::uint32_t>(ch->event());
        break;
    default: return PCAN_ERROR_ILLPARAMTYPE;
    }
    std::memcpy(buffer, &value, sizeof value);
    return PCAN_ERROR_OK;
}

TPCANStatus CAN_SetValue(TPCANHandle channel, TPCANParameter parameter, void* buffer, std::uint32_t bufferLength)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    if (!buffer || bufferLength < sizeof(std::uint32_t))
        return PCAN_ERROR_ILLPARAMVAL;
    // Read before the call is logged because the value is part of the log line.
    const std::uint32_t value = readValue(buffer, bufferLength);
    lib.note(callText("CAN_SetValue", {std::to_string(channel), std::to_string(parameter), std::to_string(value)}));
    Channel* ch = lib.find(channel);
    if (!ch)
        return PCAN_ERROR_INITIALIZE;
    switch (parameter) {
    case PCAN_BUSOFF_AUTORESET:
        // A bus that went away is reopened by initialising the channel again; nothing to keep.
        return PCAN_ERROR_OK;
    case PCAN_MESSAGE_FILTER:
        if (value != PCAN_FILTER_CLOSE && value != PCAN_FILTER_OPEN)
            return PCAN_ERROR_ILLPARAMVAL;
        ch->setFilterOpen(value == PCAN_FILTER_OPEN);
        return PCAN_ERROR_OK;
    default:
        // The receive event among them: here it is a descriptor to read, not a handle to set.
        return PCAN_ERROR_ILLPARAMTYPE;
    }
}

TPCANStatus CAN_GetErrorText(TPCANStatus error, std::uint16_t /*language*/, char* buffer)
{
    if (!buffer)
        return PCAN_ERROR_ILLPARAMVAL;
    // Writes at most 256 characters with the terminator; status 0x20 appears as 0x00020.
    std::snprintf(buffer, 256, "PCANBasic stand-in status 0x%05X", error);
    return PCAN_ERROR_OK;
}

void PcanStandIn_SetChannelBus(TPCANHandle channel, const char* interfaceName)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // Null or an empty name hands the choice back to busNameOf. A channel already open keeps its
    // bus until it is initialised again.
    lib.settings[channel].busName = interfaceName ? interfaceName : "";
}

void PcanStandIn_SetBusError(TPCANHandle channel, TPCANStatus status)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.settings[channel].busError = status;
}

void PcanStandIn_SetReadFailure(TPCANHandle channel, TPCANStatus status)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.settings[channel].readFailure = status;
}

void PcanStandIn_SetCondition(TPCANHandle channel, int condition)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.settings[channel].condition = condition;
}

void PcanStandIn_ClearSettings()
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // Initialised channels stay open with their queues and filters; only what was set for them
    // goes.
    lib.settings.clear();
    lib.logging = false;
    lib.log.clear();
}

void PcanStandIn_LogCalls(int on)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    lib.logging = on != 0;
}

std::size_t PcanStandIn_TakeCallLog(char* buffer, std::size_t size)
{
    Library& lib = library();
    std::lock_guard lock(lib.mutex);
    // The log is emptied even if buffer is null or too small. The full length is returned, so a
    // caller can tell that its copy was cut short.
    const std::string log = std::exchange(lib.log, {});
    if (buffer)
        // NOLINTNEXTLINE(bugprone-not-null-terminated-result): the caller takes the length returned
        std::memcpy(buffer, log.data(), std::min(size, log.size()));
    return log.size();
}
