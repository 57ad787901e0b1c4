/*
 * Runs one CAN channel as a service on top of the loaded library. Opening loads the library afresh
 * and configures the channel step by step; any failed check ends the attempt. Received frames are
 * gathered in m_received and then decoded into CycleData, which is also where the writes to send
 * are taken from. Receiving, sending and resetting use the library object without a null check, so
 * they need an earlier OpenDevice.
 */
#include "server/Pcan_srv.h"

#include "server/Cc_srv.h"

#include <algorithm>
#include <charconv>
#include <chrono>
#include <thread>

namespace server {

namespace {
constexpr std::uint8_t kDeviceMessageLength = 6;

CanMessage canMessageOf(const TPCANMsg& pcan)
{
    CanMessage msg{};
    msg.Id = pcan.ID;
    std::copy(std::begin(pcan.DATA), std::end(pcan.DATA), msg.Data);
    return msg;
}
} // namespace

TPCANHandle PcanChannelOfPort(const std::string& port)
{
    std::int32_t number = 0;
    const char* first = port.data();
    const char* last = port.data() + port.size();
    // from_chars accepts a minus but no plus, so a plus is skipped by hand. "+81" gives 81, while
    // "81x", " 81", an empty text or a number too large for 32 bits gives the default channel.
    if (first != last && *first == '+')
        ++first;
    const auto [end, error] = std::from_chars(first, last, number);
    if (port.empty() || error != std::errc() || end != last)
        return PCAN_USBBUS1;
    return static_cast<TPCANHandle>(number);
}

void DecodePcanMessages(std::span<const TPCANMsg> messages, std::uint32_t serviceNo, qel_msg_map& map)
{
    for (const TPCANMsg& pcan : messages) {
        if (pcan.LEN != kDeviceMessageLength)
            continue;
        const CanMessage msg = canMessageOf(pcan);
        // When two frames of a batch share a key, the later one wins.
        map[DeviceMessageKey(serviceNo, msg)] = DeviceMessageValue(msg);
    }
}

TPCANSrv::TPCANSrv(std::string libraryName, Sleep sleep)
    : TQelSrv(platform::systemClock()), m_libraryName(std::move(libraryName)), m_sleep(std::move(sleep))
{
}

// Ended here because in the base destructor virtual calls would no longer reach this class's
// overrides.
TPCANSrv::~TPCANSrv() { EndService(); }

void TPCANSrv::Configure(const std::string& port, std::uint32_t serviceNo, TQelSrvOwner* owner)
{
    TQelSrv::Configure(port, serviceNo, owner);
    Channel = PcanChannelOfPort(port);
}

void TPCANSrv::CloseDevice()
{
    // The descriptor is forgotten before uninitialising closes it, since its number could then be
    // reused for something else.
    RxEvent.Close();
    if (Pcan) {
        Pcan->CAN_Uninitialize(Channel);
        Pcan.reset();
    }
}

void TPCANSrv::Pause() const
{
    if (m_sleep)
        m_sleep(kStepPauseMs);
    else
        std::this_thread::sleep_for(std::chrono::milliseconds(kStepPauseMs));
}

bool TPCANSrv::OpenDevice()
{
    // Released first, because the assignment below would otherwise build the new object while the
    // old one still held the library open.
    Pcan.reset();
    Pcan = std::make_unique<PCANBasicClass>(m_libraryName);
    // Told once while it stays the same, and when the library loads again; every call of an
    // attempt without it fails, and the attempts go on.
    SetFault(Pcan->Loaded() ? std::string() : Pcan->LoadFailure() + "; попытки продолжаются");
    Pause();
    if (Pcan->CAN_Initialize(Channel, PCAN_BAUD_250K, 0, 0, 0) != PCAN_ERROR_OK)
        return false;
    Pause();
    if (Pcan->CAN_GetStatus(Channel) != PCAN_ERROR_OK)
        return false;
    Pause();
    std::uint32_t autoReset = 1;
    // The results of this and the next two settings are ignored; they do not decide whether the
    // opening succeeds.
    Pcan->CAN_SetValue(Channel, PCAN_BUSOFF_AUTORESET, &autoReset, sizeof autoReset);
    Pause();
    // FilterMessages widens the current filter, so it is closed first to leave only identifiers 0
    // to 255.
    std::uint32_t filter = PCAN_FILTER_CLOSE;
    Pcan->CAN_SetValue(Channel, PCAN_MESSAGE_FILTER, &filter, sizeof filter);
    Pause();
    Pcan->CAN_FilterMessages(Channel, 0, 255, PCAN_MODE_STANDARD);
    Pause();
    if (Pcan->CAN_Reset(Channel) != PCAN_ERROR_OK)
        return false;
    std::uint32_t condition = 0;
    // Once initialised, the channel must report itself as occupied; any other condition fails the
    // attempt.
    if (Pcan->CAN_GetValue(Channel, PCAN_CHANNEL_CONDITION, &condition, sizeof condition) != PCAN_ERROR_OK ||
        condition != PCAN_CHANNEL_OCCUPIED)
        return false;
    Pause();
    return Pcan->CAN_SetValue(Channel, PCAN_RECEIVE_EVENT, &RxEvent) == PCAN_ERROR_OK;
}

void TPCANSrv::ResetDevice()
{
    Pause();
    // Detached while the channel still exists. Unlike CloseDevice, this keeps the library loaded.
    Pcan->CAN_SetValue(Channel, PCAN_RECEIVE_EVENT, nullptr);
    Pause();
    Pcan->CAN_Uninitialize(Channel);
}

bool TPCANSrv::ReceiveFrames()
{
    // Cleared before the status check, so a failed cycle leaves no old frames to decode again.
    m_received.clear();
    if (Pcan->CAN_GetStatus(Channel) != PCAN_ERROR_OK)
        return false;
    if (RxEvent.Wait(kReceiveWaitMs)) {
        // Any result but success ends the drain, not only an empty queue: a library that keeps
        // failing would otherwise hold the loop for ever. The next status check tells the rest.
        TPCANMsg msg{};
        while (Pcan->CAN_Read(Channel, &msg, nullptr) == PCAN_ERROR_OK)
            m_received.push_back(msg);
    }
    return true;
}

void TPCANSrv::DecodeFrames() { DecodePcanMessages(m_received, ServiceNo, CycleData); }

bool TPCANSrv::SendWrites()
{
    if (Pcan->CAN_GetStatus(Channel) != PCAN_ERROR_OK)
        return false;
    for (const auto& [key, value] : CycleData) {
        const CanMessage device = DeviceWriteMessage(key, value);
        TPCANMsg msg{device.Id, PCAN_MESSAGE_STANDARD, kDeviceMessageLength, {}};
        std::copy(device.Data, device.Data + kDeviceMessageLength, msg.DATA);
        // A refused write is counted and the rest are still sent; only the status check above
        // makes the method return false.
        if (Pcan->CAN_Write(Channel, &msg) != PCAN_ERROR_OK)
            CountRefusedWrites(1);
    }
    return true;
}

} // namespace server
