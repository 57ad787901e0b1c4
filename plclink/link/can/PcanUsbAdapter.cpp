// The PCAN-USB adapter: one channel, read message by message and filtered by identifier here.
#include "platform/pcanusb/pcan_usb.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanAdapter.h"
#include "plclink/link/can/CanLink.h"

#include <algorithm>

namespace plclink {

namespace {

// Keeps no fields of its own: the driver has a single channel, and gCanDriverReady records whether
// it is open.
class PcanUsbAdapter final : public CanAdapter {
public:
    bool open(const LinkContext&) override
    {
        // The bit rate goes to this driver as one timing word; the VCI boards take bt0 and bt1
        // from the same table. On failure gCanDriverReady is left as it was.
        if (pcanusb::CAN_Init(CanBusTimingOfCode(gCanBaudCode).pcanWord, pcanusb::CAN_INIT_TYPE_ST) !=
            pcanusb::CAN_ERR_OK)
            return false;
        gCanDriverReady = true;
        return true;
    }

    void close(Feedback&) override
    {
        pcanusb::CAN_Close();
        gCanDriverReady = false;
    }

    void flush(const LinkContext& link) override { DrainCanReceive(link); }

    bool write(std::int16_t id, ByteView message) override
    {
        // The copy below does not check the length, so the message may hold at most the 8 bytes
        // that DATA has room for.
        pcanusb::TPCANMsg msg{};
        msg.ID = static_cast<std::uint16_t>(id);
        msg.MSGTYPE = pcanusb::MSGTYPE_STANDARD;
        msg.LEN = static_cast<std::uint8_t>(message.size());
        std::copy(message.begin(), message.end(), msg.DATA);
        return WriteWithRetries([&] { return pcanusb::CAN_Write(&msg) == pcanusb::CAN_ERR_OK; }, false);
    }

    // Status messages and messages on other identifiers are dropped.
    CanTake take(std::int16_t id, ByteArray& message) override
    {
        pcanusb::TPCANMsg msg{};
        if (pcanusb::CAN_Read(&msg) != pcanusb::CAN_ERR_OK)
            return CanTake::Nothing;
        // A message that is passed over gives the same answer as an empty queue, so Nothing does
        // not prove that the queue is empty.
        if ((msg.MSGTYPE & pcanusb::MSGTYPE_STATUS) || msg.ID != static_cast<std::uint16_t>(id))
            return CanTake::Nothing;
        // LEN comes from the driver; the cap at 8 keeps the copy inside DATA.
        message.assign(msg.DATA, msg.DATA + std::min<std::uint8_t>(msg.LEN, 8));
        return CanTake::Message;
    }

    CanReceiveRules receiveRules() const override { return {.armsZeroWait = false}; }
    int arrivalDescriptor() const override { return pcanusb::CAN_ArrivalDescriptor(); }
};

} // namespace

std::unique_ptr<CanAdapter> MakePcanUsbAdapter() { return std::make_unique<PcanUsbAdapter>(); }

} // namespace plclink
