#include "plclink/link/can/CanLink.h"

#include "plclink/link/base/GlobalState.h"
#include "plclink/link/can/CanWindowServices.h"
#include "plclink/link/can/VciRxRing.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/feedback/StatusDisplay.h"
#include "plclink/link/feedback/Waits.h"
#include "platform/bcan/bcan.h"
#include "platform/pcanusb/pcan_usb.h"
#include "platform/vci/VciLibrary.h"
#include "platform/vci/VciWrapper.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <functional>
#include <thread>

namespace plclink {

bool gCanDriverReady = false;
bool gVciUseWrapper = false;
std::int32_t gVciBoardHandle = 0;
std::int32_t gVciTxQueue = 0;
std::int32_t gVciRxQueue = 0;

namespace {

CanWindowServices* s_canWindow = nullptr;

constexpr int kSendTries = 11;
constexpr std::uint32_t kLoginScanWaitMs = 500;
constexpr std::uint32_t kFlushWaitMs = 50;
constexpr std::uint32_t kBCanResetPauseMs = 100;

constexpr std::array<const char*, kCanBoardCount> kBoardNames = {
    "IPCI 165",     "IPCI 320",   "Candy",      "tinCAN",     "PCI",
    "IPCI 386",     "IPCI 165 PCI", "IPCI 320 PCI", "CP 350 PCI", "PCAN USB",
    "USB-to-CAN",   "CANdy lite", "CPC PP",     "CPC XTI",    "PC-I 04 PCI",
    "USB-to-CAN compact", "PCI03 (no VCI)", "CANblue", "tinCAN 161", "USB-to-CAN II",
};

constexpr std::array<CanBusTiming, 9> kTimings = {{
    {0x67, 0x2F, 0x672F},
    {0x53, 0x2F, 0x532F},
    {0x47, 0x2F, 0x472F},
    {0x43, 0x2F, 0x432F},
    {0x03, 0x1C, 0x031C},
    {0x01, 0x1C, 0x011C},
    {0x00, 0x1C, 0x001C},
    {0x00, 0x16, 0x0007},
    {0x00, 0x14, 0x0014},
}};

constexpr int kBoardCanBlue = 17;
constexpr int kBoardTinCan161 = 18;

void setPointerBusy(bool busy)
{
    if (WindowDialogs* window = MainDialogs())
        window->setBusyPointer(busy);
}

void pause1ms() { std::this_thread::sleep_for(std::chrono::milliseconds(1)); }

vci::VCIWrapper* wrapper() { return s_canWindow ? s_canWindow->objVCI() : nullptr; }

// --- VCI ---

bool failVci(const std::string& warning)
{
    ShowWarning(warning);
    vci::VCI_Init();
    return false;
}

// Brings a VCI driver up once, with the status line and the busy pointer shown meanwhile;
// start says why when it fails.
bool startVciDriver(bool (*start)())
{
    if (gCanDriverReady)
        return true;
    ShowStatus("Initializing CAN");
    setPointerBusy(true);
    gCanDriverReady = start();
    ShowStatus("");
    setPointerBusy(false);
    return gCanDriverReady;
}

bool startVciLibrary()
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
    if (vci::VCI_ConfigQueue(board, 0, vci::VCI_TX_QUE, 40, 0, 0, 10, &tx) < 0 ||
        vci::VCI_ConfigQueue(board, 0, vci::VCI_RX_QUE, 40, 0, 0, 10, &rx) < 0)
        return failVci("Error: ConfigQueue");
    gVciTxQueue = tx;
    gVciRxQueue = rx;
    if (vci::VCI_AssignRxQueObj(board, rx, vci::VCI_ACCEPT, static_cast<std::uint16_t>(gCanIdFromPlc), gVciRxMask) != 1)
        return failVci("Error: Queue assignment");
    if (vci::VCI_StartCan(board, 0) < 0)
        return failVci("Error: StartCan");
    return true;
}

bool startVciWrapper()
{
    if (!s_canWindow)
        return false; // no window to hold the object: as when the wrapper is not registered
    s_canWindow->setObjVCI(std::make_unique<vci::VCIWrapper>());
    vci::VCIWrapper& objVCI = *s_canWindow->objVCI();
    if (gCanIsaInterrupt == 0)
        gCanIsaInterrupt = 1;
    const CanBusTiming timing = CanBusTimingOfCode(gCanBaudCode);
    std::int32_t board = -1;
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
    objVCI.ConfigQueue(board, 0, vci::VCI_TX_QUE, 80, 0, 0, 0, tx);
    if (tx >= 0)
        objVCI.ConfigQueue(board, 0, vci::VCI_RX_QUE, 40, 1, 0, 1000, rx);
    if (tx < 0 || rx < 0)
        return failVci("Error: ConfigQueue");
    gVciTxQueue = tx;
    gVciRxQueue = rx;
    objVCI.AssignRxQueObj(board, rx, vci::VCI_ACCEPT, static_cast<std::uint16_t>(gCanIdFromPlc), gVciRxMask, result);
    if (result != 1)
        return failVci("Error: Queue assignment");
    objVCI.StartCan(board, 0, result);
    if (result < 0)
        return failVci("Error: StartCan");
    return true;
}

bool InitVci()
{
    setPointerBusy(true);
    if (gCanBoard == kBoardCanBlue)
        gVciVersion = 2;
    else if (gCanBoard == kBoardTinCan161)
        gVciVersion = 1;
    gVciUseWrapper = gVciVersion == 2;
    const bool ok = startVciDriver(gVciUseWrapper ? startVciWrapper : startVciLibrary);
    setPointerBusy(false);
    return ok;
}

void CloseVci()
{
    if (!gCanDriverReady)
        return;
    ShowStatus("Unloading CAN");
    setPointerBusy(true);
    if (gVciUseWrapper) {
        if (vci::VCIWrapper* objVCI = wrapper()) {
            std::int32_t result = 0;
            objVCI->ResetBoard(gVciBoardHandle, result);
            objVCI->CancelBoard(gVciBoardHandle, result);
        }
    } else {
        vci::VCI_ResetBoard(gVciBoardHandle);
        vci::VCI_CancelBoard(gVciBoardHandle);
    }
    gCanDriverReady = false;
    ShowStatus("");
    setPointerBusy(false);
}

void FlushVciReceive()
{
    if (!gCanDriverReady)
        return;
    if (gVciUseWrapper) {
        ClearVciRxRing();
        return;
    }
    ByteArray dropped;
    ReceiveCanMessage(gCanIdFromPlc, dropped, kFlushWaitMs);
}

bool writeVci(std::int16_t id, const ByteArray& message)
{
    for (int attempt = 0; attempt < kSendTries; ++attempt) {
        std::int32_t result = 0;
        if (gVciUseWrapper) {
            vci::VCIWrapper* objVCI = wrapper();
            if (!objVCI)
                return false;
            objVCI->TransmitObj(gVciBoardHandle, gVciTxQueue, id, static_cast<std::int32_t>(message.size()), message,
                                result);
        } else {
            result = vci::VCI_TransmitObj(gVciBoardHandle, static_cast<std::uint16_t>(gVciTxQueue),
                                          static_cast<std::uint16_t>(id), static_cast<std::uint8_t>(message.size()),
                                          message.data());
        }
        if (result == 1)
            return true;
        pause1ms();
    }
    return false;
}

// --- BCAN card ---

bool InitBCanCard()
{
    if (gCanDriverReady)
        return true;
    const CanBusTiming timing = CanBusTimingOfCode(gCanBaudCode);
    if (bcan::SetBCSegm(0, static_cast<std::uint16_t>(gCanIsaBase)) > 0 || bcan::SetIRQNr(0, gCanIsaInterrupt) > 0 ||
        bcan::CreateQueue(0, 20) > 0) {
        ShowStatus("");
        return false;
    }
    bcan::ConfigQueue(0, gCanIdFromPlc);
    bcan::InitBCan(0, 1, 0, 0, 0, 1, 0, 255, timing.bt0, timing.bt1, 0x5E, 0);
    if (bcan::StartBCan(0) > 0) {
        ShowStatus("");
        return false;
    }
    gCanDriverReady = true;
    return true;
}

void CloseBCanCard()
{
    if (!gCanDriverReady)
        return;
    bcan::ResetBCan(0);
    gCanDriverReady = false;
}

void ResetBCanCard()
{
    bcan::ResetBCan(0);
    WaitMsTimer2(kBCanResetPauseMs);
    bcan::StartBCan(0);
}

// --- PCAN-USB ---

bool PcanInit()
{
    if (pcanusb::CAN_Init(CanBusTimingOfCode(gCanBaudCode).pcanWord, pcanusb::CAN_INIT_TYPE_ST) != pcanusb::CAN_ERR_OK)
        return false;
    gCanDriverReady = true;
    return true;
}

void PcanClose()
{
    pcanusb::CAN_Close();
    gCanDriverReady = false;
}

void PcanFlushReceive()
{
    if (!gCanDriverReady)
        return;
    ByteArray dropped;
    ReceiveCanMessage(gCanIdFromPlc, dropped, kFlushWaitMs);
}

bool writePcan(std::int16_t id, const ByteArray& message)
{
    pcanusb::TPCANMsg msg{};
    msg.ID = static_cast<std::uint16_t>(id);
    msg.MSGTYPE = pcanusb::MSGTYPE_STANDARD;
    msg.LEN = static_cast<std::uint8_t>(message.size());
    std::copy(message.begin(), message.end(), msg.DATA);
    for (int attempt = 0; attempt < kSendTries; ++attempt) {
        const bool written = pcanusb::CAN_Write(&msg) == pcanusb::CAN_ERR_OK;
        pause1ms();
        if (written)
            return true;
    }
    return false;
}

// --- receive ---

enum class Take { Nothing, Message, End };

// One message of the VCI receive path, or of PCAN from the identifier.
Take takeVciWrapperMessage(ByteArray& message)
{
    VciRxMessage received;
    if (!PopVciRxMessage(received))
        return Take::Nothing;
    const std::size_t length = static_cast<std::size_t>(std::clamp<std::int16_t>(received.Length, 0, 8));
    message.assign(received.Data.begin(), received.Data.begin() + static_cast<std::ptrdiff_t>(length));
    return Take::Message;
}

Take takeVciLibraryMessage(ByteArray& message)
{
    const auto rx = static_cast<std::uint16_t>(gVciRxQueue);
    if (vci::VCI_ReadQueStatus(gVciBoardHandle, rx) <= 0)
        return Take::Nothing;
    vci::VCI_CAN_OBJ object{};
    if (vci::VCI_ReadQueObj(gVciBoardHandle, rx, 1, &object) <= 0)
        return Take::End;
    message.assign(object.a_data, object.a_data + std::min(object.len_rtr & 0x0F, 8));
    return Take::Message;
}

Take takePcanMessage(std::int16_t id, ByteArray& message)
{
    pcanusb::TPCANMsg msg{};
    if (pcanusb::CAN_Read(&msg) != pcanusb::CAN_ERR_OK)
        return Take::Nothing;
    if ((msg.MSGTYPE & pcanusb::MSGTYPE_STATUS) || msg.ID != static_cast<std::uint16_t>(id))
        return Take::Nothing;
    message.assign(msg.DATA, msg.DATA + std::min<std::uint8_t>(msg.LEN, 8));
    return Take::Message;
}

bool receiveLoop(ByteArray& data, std::uint32_t timeoutMs, bool armTimeout, bool shortMessageEnds,
                 const std::function<Take(ByteArray&)>& take)
{
    ByteArray work;
    if (armTimeout)
        StartTimeout(timeoutMs);
    bool complete = false;
    bool ended = false;
    do {
        ProcessWindowEvents();
        ByteArray message;
        const Take taken = take(message);
        if (taken == Take::End) {
            ended = true;
        } else if (taken == Take::Message) {
            if (gProtocolVariant == 1) {
                if (message.size() >= 2)
                    work.insert(work.end(), message.begin() + 1, message.end());
                else if (shortMessageEnds)
                    ended = true;
                if (!ended && work.size() >= 2) {
                    if (work[0] == 0x55 && work[1] == 0x55) {
                        complete = work.size() == 6;
                    } else if (work[0] == 0xAA && work[1] == 0xAA) {
                        complete = work.size() > 6 && work.size() >= static_cast<std::size_t>(work[2] | (work[3] << 8)) + 8;
                    } else {
                        return false;
                    }
                }
            } else if (message.size() == 8) {
                work = message;
                complete = true;
            } else {
                ended = true;
            }
        }
    } while (!complete && !ended && !gTimer1Elapsed && !gCancel && timeoutMs != 0);
    if (complete)
        data = work;
    return complete;
}

} // namespace

void SetCanWindow(CanWindowServices* window) { s_canWindow = window; }
CanWindowServices* CanWindow() { return s_canWindow; }

std::string CanBoardName(int board)
{
    return board >= 0 && board < kCanBoardCount ? kBoardNames[static_cast<std::size_t>(board)] : "";
}

std::int16_t CanDriverKindOfBoard(int board)
{
    switch (board) {
    case 9:
        return cdkPcanUsb;
    case 12:
    case 13:
        return cdkNoDriver;
    case 16:
        return cdkBCan;
    default:
        return cdkVci;
    }
}

std::int16_t GetCanDriverKind() { return CanDriverKindOfBoard(gCanBoard); }

CanBusTiming CanBusTimingOfCode(int code)
{
    if (code < 1 || code > static_cast<int>(kTimings.size()))
        return {};
    return kTimings[static_cast<std::size_t>(code - 1)];
}

bool SplitIntoCanMessages(ByteView data, std::vector<ByteArray>& messages)
{
    messages.clear();
    if (gProtocolVariant == 1) {
        if (data.size() > kMaxVariant1CanSend)
            return false;
        std::uint8_t sequence = 0;
        for (std::size_t at = 0; at < data.size(); at += 7, ++sequence) {
            ByteArray message{sequence};
            const std::size_t take = std::min<std::size_t>(7, data.size() - at);
            message.insert(message.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                           data.begin() + static_cast<std::ptrdiff_t>(at + take));
            messages.push_back(std::move(message));
        }
        return true;
    }
    if (!data.empty())
        messages.emplace_back(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(8, data.size())));
    return true;
}

bool InitCanDriver()
{
    switch (gCanDriver) {
    case cdkVci:
        return InitVci();
    case cdkBCan:
        return InitBCanCard();
    case cdkPcanUsb:
        return PcanInit();
    default:
        return false;
    }
}

void OpenCanInterface()
{
    if (gCanOpen)
        return;
    if (InitCanDriver()) {
        gInterfaceReady = true;
        gCanOpen = true;
    } else {
        ShowWarning("CAN Initialisation failed");
        gInterfaceReady = false;
    }
}

void CloseCanInterface()
{
    FlushCanReceive();
    switch (gCanDriver) {
    case cdkVci:
        CloseVci();
        break;
    case cdkBCan:
        CloseBCanCard();
        break;
    case cdkPcanUsb:
        PcanClose();
        break;
    default:
        break;
    }
    gCanOpen = false;
}

void FlushCanReceive()
{
    switch (gCanDriver) {
    case cdkVci:
        FlushVciReceive();
        break;
    case cdkBCan: {
        ByteArray dropped;
        ReceiveCanMessage(gCanIdFromPlc, dropped, kFlushWaitMs);
        break;
    }
    case cdkPcanUsb:
        PcanFlushReceive();
        break;
    default:
        break;
    }
}

void ResetCanInterface()
{
    switch (gCanDriver) {
    case cdkVci:
        FlushVciReceive();
        break;
    case cdkBCan:
        ResetBCanCard();
        break;
    case cdkPcanUsb:
        PcanFlushReceive();
        break;
    default:
        break;
    }
}

bool SendCanMessage(std::int16_t id, ByteView data)
{
    if (gCanDriver != cdkVci && gCanDriver != cdkPcanUsb)
        return false;
    std::vector<ByteArray> messages;
    if (!SplitIntoCanMessages(data, messages))
        return false;
    for (const ByteArray& message : messages) {
        const bool sent = gCanDriver == cdkVci ? writeVci(id, message) : writePcan(id, message);
        if (!sent)
            return false;
    }
    return true;
}

bool ReceiveCanMessage(std::int16_t id, ByteArray& data, std::uint32_t timeoutMs)
{
    if (gLoginScan)
        timeoutMs = kLoginScanWaitMs;
    switch (gCanDriver) {
    case cdkVci:
        if (gVciUseWrapper)
            return receiveLoop(data, timeoutMs, true, false, takeVciWrapperMessage);
        return receiveLoop(data, timeoutMs, true, true, takeVciLibraryMessage);
    case cdkPcanUsb:
        return receiveLoop(data, timeoutMs, timeoutMs > 0, true,
                           [id](ByteArray& message) { return takePcanMessage(id, message); });
    default:
        return false;
    }
}

namespace {

// Closes whatever driver is open and puts the module state back to program start.
void resetCanLink()
{
    if (gCanDriverReady) {
        if (gCanDriver == cdkPcanUsb)
            PcanClose();
        else if (gCanDriver == cdkBCan)
            CloseBCanCard();
        else
            CloseVci();
    }
    pcanusb::CAN_Close();
    bcan::ResetBCan(0);
    vci::VCI_Init();
    ClearVciRxRing();
    gCanDriverReady = false;
    gVciUseWrapper = false;
    gVciBoardHandle = 0;
    gVciTxQueue = 0;
    gVciRxQueue = 0;
}

const ModuleStateReset s_reset{resetCanLink};

} // namespace

} // namespace plclink
