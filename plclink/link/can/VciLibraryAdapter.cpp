// The first VCI generation: the driver library, its receive queue polled by the link.
#include "platform/vci/VciLibrary.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/can/VciAdapter.h"

#include <algorithm>

namespace plclink {

namespace {

class VciLibraryAdapter final : public VciAdapter {
public:
    void flush(const LinkContext& link) override { DrainCanReceive(link); }

    bool write(std::int16_t id, ByteView message) override
    {
        // The lambda is a single attempt and reads the global handle and queue each time it runs;
        // only VCI_OK counts as sent.
        return WriteWithRetries(
            [&] {
                return vci::VCI_TransmitObj(gVciBoardHandle, static_cast<std::uint16_t>(gVciTxQueue),
                                            static_cast<std::uint16_t>(id), static_cast<std::uint8_t>(message.size()),
                                            message.data()) == vci::VCI_OK;
            },
            false);
    }

    // Every message the receive assignment lets through, whatever its identifier.
    CanTake take(std::int16_t, ByteArray& message) override
    {
        const auto rx = static_cast<std::uint16_t>(gVciRxQueue);
        // Zero and negative statuses are treated alike: nothing to take now.
        if (vci::VCI_ReadQueStatus(gVciBoardHandle, rx) <= 0)
            return CanTake::Nothing;
        vci::VCI_CAN_OBJ object{};
        // The status has just announced a message, so a read that yields none is not an empty
        // queue; End tells the caller the difference.
        if (vci::VCI_ReadQueObj(gVciBoardHandle, rx, 1, &object) <= 0)
            return CanTake::End;
        // The low four bits of len_rtr hold the length, which can read as high as 15, so it is
        // capped at the 8 bytes of a_data. A value of 0x13 gives 3 bytes.
        message.assign(object.a_data, object.a_data + std::min(object.len_rtr & 0x0F, 8));
        return CanTake::Message;
    }

    int arrivalDescriptor() const override { return vci::VCI_ArrivalDescriptor(gVciBoardHandle); }

private:
    // Each step needs the handle or queue from the one before, and the board is started last, when
    // its queues and filter are in place. The first failing step ends the bring-up through
    // failVci, and gCanDriverReady then stays false.
    bool startBoard(std::int16_t idFromPlc) override
    {
        const CanBusTiming timing = CanBusTimingOfCode(gCanBaudCode);
        const std::int32_t board =
            vci::VCI_PrepareBoardMsg(static_cast<std::uint16_t>(gCanBoard), static_cast<std::uint16_t>(gCanIsaBase),
                                     static_cast<std::uint8_t>(gCanIsaInterrupt), nullptr, nullptr, nullptr, nullptr);
        if (board < 0)
            return failVci("CAN board not found");
        gVciBoardHandle = board;
        if (vci::VCI_InitCan(board, 0, timing.bt0, timing.bt1, 0) < 0)
            return failVci("Error: InitCan");
        std::uint16_t tx = 0;
        std::uint16_t rx = 0;
        // A failed transmit queue skips the receive queue. Both go to locals first, so the global
        // queue numbers change only when both exist.
        if (vci::VCI_ConfigQueue(board, 0, vci::VCI_TX_QUE, 40, 0, 0, 10, &tx) < 0 ||
            vci::VCI_ConfigQueue(board, 0, vci::VCI_RX_QUE, 40, 0, 0, 10, &rx) < 0)
            return failVci("Error: ConfigQueue");
        gVciTxQueue = tx;
        gVciRxQueue = rx;
        // This call reports success as exactly 1, whereas the others here report failure as a
        // negative value. The mask selects the identifier bits that must match: under 0xF580 both
        // 0x585 and 0x5A7 reduce to 0x580 and pass.
        if (vci::VCI_AssignRxQueObj(board, rx, vci::VCI_ACCEPT, static_cast<std::uint16_t>(idFromPlc), gVciRxMask) != 1)
            return failVci("Error: Queue assignment");
        if (vci::VCI_StartCan(board, 0) < 0)
            return failVci("Error: StartCan");
        return true;
    }

    void closeBoard() override
    {
        // Both calls need the handle, so the reset must come before the cancel that gives the
        // board up.
        vci::VCI_ResetBoard(gVciBoardHandle);
        vci::VCI_CancelBoard(gVciBoardHandle);
    }
};

} // namespace

std::unique_ptr<CanAdapter> MakeVciLibraryAdapter() { return std::make_unique<VciLibraryAdapter>(); }

} // namespace plclink
