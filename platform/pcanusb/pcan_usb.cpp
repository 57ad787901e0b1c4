/*
 * Puts a C-style driver interface over one process-wide CanBus, whose presence in s_bus is what
 * marks the channel as initialised. CAN_Write and CAN_Read return CAN_ERR_ILLOPERATION until
 * CAN_Init has succeeded, and again after CAN_Close. The channel type given to CAN_Init acts on
 * both directions: with CAN_INIT_TYPE_ST an extended frame is refused on write and skipped on
 * read.
 */
#include "platform/pcanusb/pcan_usb.h"

#include "platform/canadapter/AdapterBus.h"

#include <algorithm>
#include <chrono>
#include <memory>

namespace pcanusb {

namespace {

using platform::can::CanBus;
using platform::can::CanFrame;

std::unique_ptr<CanBus> s_bus;
bool s_extendedAllowed = false;
std::uint16_t s_timing = 0;

} // namespace

std::uint32_t CAN_Init(std::uint16_t wBTR0BTR1, int canMsgType)
{
    if (s_bus)
        return CAN_ERR_HWINUSE;
    if (wBTR0BTR1 == 0)
        return CAN_ERR_ILLPARAMVAL;
    // Opened through a local, so a failed open leaves s_bus null and the previous timing word in
    // place.
    auto bus = std::make_unique<CanBus>();
    if (!platform::can::openAdapterBus(*bus))
        return CAN_ERR_NODRIVER;
    s_bus = std::move(bus);
    s_extendedAllowed = canMsgType != CAN_INIT_TYPE_ST;
    s_timing = wBTR0BTR1;
    return CAN_ERR_OK;
}

std::uint32_t CAN_Close()
{
    if (!s_bus)
        return CAN_ERR_ILLOPERATION;
    s_bus.reset();
    return CAN_ERR_OK;
}

std::uint32_t CAN_Write(const TPCANMsg* msg)
{
    if (!s_bus)
        return CAN_ERR_ILLOPERATION;
    const bool extended = msg && (msg->MSGTYPE & MSGTYPE_EXTENDED);
    if (!msg || msg->LEN > 8 || (extended && !s_extendedAllowed))
        return CAN_ERR_ILLPARAMVAL;
    CanFrame frame;
    frame.id = msg->ID;
    frame.extended = extended;
    frame.len = msg->LEN;
    std::copy_n(msg->DATA, msg->LEN, frame.data.begin());
    return s_bus->send(frame) ? CAN_ERR_OK : CAN_ERR_XMTFULL;
}

std::uint32_t CAN_Read(TPCANMsg* msg)
{
    if (!s_bus)
        return CAN_ERR_ILLOPERATION;
    if (!msg)
        return CAN_ERR_ILLPARAMVAL;
    CanFrame frame;
    // A frame the channel does not take is consumed and the loop goes on, so it neither reaches
    // the caller nor hides the next one.
    while (s_bus->receive(frame, std::chrono::microseconds(0)) == CanBus::Receive::Frame) {
        if ((frame.extended && !s_extendedAllowed) || frame.remote)
            continue;
        *msg = TPCANMsg{};
        msg->ID = frame.id;
        msg->MSGTYPE = frame.extended ? MSGTYPE_EXTENDED : MSGTYPE_STANDARD;
        msg->LEN = frame.len;
        std::copy(frame.data.begin(), frame.data.end(), msg->DATA);
        return CAN_ERR_OK;
    }
    return CAN_ERR_QRCVEMPTY;
}

int CAN_ArrivalDescriptor() { return s_bus ? s_bus->arrivalDescriptor() : -1; }

std::uint16_t lastTimingWord() { return s_timing; }

} // namespace pcanusb
