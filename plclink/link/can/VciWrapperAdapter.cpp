// The second VCI generation: the driver object, held by the CAN window, whose receive event fills
// the receive ring that the link empties.
#include "platform/vci/VciLibrary.h"
#include "platform/vci/VciWrapper.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/can/CanWindowServices.h"
#include "plclink/link/can/VciAdapter.h"
#include "plclink/link/can/VciRxRing.h"

#include <algorithm>

namespace plclink {

namespace {

// Not owned. The window must outlive its registration here, because the calls below go straight
// through this pointer.
CanWindowServices* s_canWindow = nullptr;

// Looked up anew for each use, since setObjVCI replaces the object. Null means either no window or
// a window without an object.
vci::VCIWrapper* wrapper() { return s_canWindow ? s_canWindow->objVCI() : nullptr; }

class VciWrapperAdapter final : public VciAdapter {
public:
    // Received messages have already been moved into the ring by the event, so emptying the ring
    // is enough and the link need not drain message by message.
    void flush(const LinkContext&) override { ClearVciRxRing(); }

    bool write(std::int16_t id, ByteView message) override
    {
        vci::VCIWrapper* objVCI = wrapper();
        if (!objVCI)
            return false;
        // TransmitObj takes a byte array, not a view; the copy is made once here and shared by all
        // attempts.
        const ByteArray data(message.begin(), message.end());
        return WriteWithRetries(
            [&] {
                std::int32_t result = 0;
                objVCI->TransmitObj(gVciBoardHandle, gVciTxQueue, id, static_cast<std::int32_t>(data.size()), data,
                                    result);
                return result == vci::VCI_OK;
            },
            false);
    }

    // Every message the receive assignment lets through, whatever its identifier.
    CanTake take(std::int16_t, ByteArray& message) override
    {
        VciRxMessage received;
        if (!PopVciRxMessage(received))
            return CanTake::Nothing;
        // The clamp keeps the copy inside Data whatever length was queued: 12 gives 8 and -1 gives
        // 0.
        const auto length = static_cast<std::size_t>(std::clamp<std::int16_t>(received.Length, 0, 8));
        message.assign(received.Data.begin(), received.Data.begin() + static_cast<std::ptrdiff_t>(length));
        return CanTake::Message;
    }

    CanReceiveRules receiveRules() const override { return {.shortMessageEnds = false}; }

private:
    bool startBoard(std::int16_t idFromPlc) override
    {
        // Leaves without failVci, so failure() stays empty and the library is not reset.
        if (!s_canWindow)
            return false; // no window to hold the object: as when the wrapper is not registered
        // The window gets a new object for each start and connects its event handler at this
        // point, before the board is opened, so the handler is in place when messages begin to
        // arrive.
        s_canWindow->setObjVCI(std::make_unique<vci::VCIWrapper>());
        vci::VCIWrapper& objVCI = *s_canWindow->objVCI();
        // An interrupt of 0 is replaced by 1, and the change stays in the global setting after
        // this call.
        if (gCanIsaInterrupt == 0)
            gCanIsaInterrupt = 1;
        const CanBusTiming timing = CanBusTimingOfCode(gCanBaudCode);
        // Starts negative, so that an open call that leaves it untouched counts as a failure.
        std::int32_t board = -1;
        // This board is opened through OpenBoard2, which is not given the ISA base and interrupt
        // settings that OpenBoard takes.
        if (gCanBoard == kBoardCanBlue)
            objVCI.OpenBoard2(kBoardCanBlue, 100, "", board);
        else
            objVCI.OpenBoard(gCanBoard, gCanIsaBase, static_cast<std::uint8_t>(gCanIsaInterrupt), board);
        if (board < 0)
            return failVci("CAN board not found");
        gVciBoardHandle = board;
        std::int32_t result = 0;
        objVCI.InitCan(board, 0, timing.bt0, timing.bt1, 0, result);
        if (result < 0)
            return failVci("Error: InitCan");
        std::int32_t tx = -1;
        std::int32_t rx = -1;
        // Both numbers start at -1. When the transmit queue fails, the receive queue is not tried
        // and stays at -1, so the one check below covers both calls.
        objVCI.ConfigQueue(board, 0, vci::VCI_TX_QUE, 80, 0, 0, 0, tx);
        if (tx >= 0)
            objVCI.ConfigQueue(board, 0, vci::VCI_RX_QUE, 40, 1, 0, 1000, rx);
        if (tx < 0 || rx < 0)
            return failVci("Error: ConfigQueue");
        gVciTxQueue = tx;
        gVciRxQueue = rx;
        objVCI.AssignRxQueObj(board, rx, vci::VCI_ACCEPT, static_cast<std::uint16_t>(idFromPlc), gVciRxMask, result);
        // Success is exactly 1 here, while InitCan and StartCan fail only below zero; the shared
        // result variable must be tested differently after each call.
        if (result != 1)
            return failVci("Error: Queue assignment");
        objVCI.StartCan(board, 0, result);
        if (result < 0)
            return failVci("Error: StartCan");
        return true;
    }

    void closeBoard() override
    {
        // With the window or its object gone there is no board call to make, and the base class
        // still clears gCanDriverReady. The results of the two calls are not examined.
        if (vci::VCIWrapper* objVCI = wrapper()) {
            std::int32_t result = 0;
            objVCI->ResetBoard(gVciBoardHandle, result);
            objVCI->CancelBoard(gVciBoardHandle, result);
        }
    }
};

} // namespace

void SetCanWindow(CanWindowServices* window) { s_canWindow = window; }
CanWindowServices* CanWindow() { return s_canWindow; }

std::unique_ptr<CanAdapter> MakeVciWrapperAdapter() { return std::make_unique<VciWrapperAdapter>(); }

} // namespace plclink
