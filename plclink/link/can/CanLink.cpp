/*
 * Runs the CAN link through one adapter object held in s_adapter. Opening creates it from the
 * board settings and records the outcome in gInterfaceReady and gCanOpen. A send is cut into
 * messages that are written in order; a receive keeps asking the adapter and lets window events
 * run between empty looks, until a reply, a failure, a cancel or the timer ends it. Both fail
 * while there is no adapter, so an open has to come first. Whoever watches the arrival descriptor
 * is told to stop before the adapter is reset or closed.
 */
#include "plclink/link/can/CanLink.h"

#include "platform/bcan/bcan.h"
#include "platform/pcanusb/pcan_usb.h"
#include "platform/vci/VciLibrary.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/can/CanAdapter.h"
#include "plclink/link/can/Variant1Reassembly.h"
#include "plclink/link/can/VciRxRing.h"
#include "plclink/link/feedback/Feedback.h"

#include <algorithm>
#include <array>
#include <memory>
#include <utility>

namespace plclink {

namespace {

constexpr char kCanInitialisationFailed[] = "CAN Initialisation failed";
constexpr std::uint32_t kFlushWaitMs = 50;

constexpr std::array<const char*, kCanBoardCount> kBoardNames = {
    "IPCI 165",     "IPCI 320",           "Candy",          "tinCAN",     "PCI",        "IPCI 386",      "IPCI 165 PCI",
    "IPCI 320 PCI", "CP 350 PCI",         "PCAN USB",       "USB-to-CAN", "CANdy lite", "CPC PP",        "CPC XTI",
    "PC-I 04 PCI",  "USB-to-CAN compact", "PCI03 (no VCI)", "CANblue",    "tinCAN 161", "USB-to-CAN II",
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

// The adapter of the open interface (or of its last try to open); none while closed.
std::unique_ptr<CanAdapter> s_adapter;
// The window's watch on the arrival descriptor; it outlives every reset of the link.
std::function<void()> s_arrivalsClosing;

// The function stays set after the call, so it can be called again when nothing is being watched
// any more and has to bear that.
void stopWatchingArrivals()
{
    if (s_arrivalsClosing)
        s_arrivalsClosing();
}

// Null for a board without a driver, which InitCanDriver turns into a failed open. CANblue gets
// the wrapper and tinCAN 161 the library in every case; the other VCI boards follow gVciVersion.
std::unique_ptr<CanAdapter> makeAdapter()
{
    switch (GetCanDriverKind()) {
    case cdkVci:
        return VciGenerationOf(gCanBoard, gVciVersion) == 2 ? MakeVciWrapperAdapter() : MakeVciLibraryAdapter();
    case cdkBCan: return MakeBCanAdapter();
    case cdkPcanUsb: return MakePcanUsbAdapter();
    default: return nullptr;
    }
}

bool InitCanDriver(const LinkContext& link)
{
    // A ready driver keeps its adapter. After a failed try a new one is made, so a board changed
    // in between takes effect; the failed one stays until then, so that its reason can still be
    // asked for.
    if (!gCanDriverReady || !s_adapter)
        s_adapter = makeAdapter();
    return s_adapter && s_adapter->open(link);
}

} // namespace

CanIds CanIdsOf(ProtocolVariant variant, std::int16_t node)
{
    // Node 5 in variant 1 sends on 227 and hears 255, while node 31 shares 254. In the other two
    // variants node 0 becomes 32, giving 620h and 5A0h.
    switch (variant) {
    case pvVorplex: return {static_cast<std::int16_t>(node >= 1 && node <= kLastVariant1Node ? 222 + node : 254), 255};
    case pvC167:
    case pvTricore: {
        const std::int16_t n = node == 0 ? std::int16_t{32} : node;
        return {static_cast<std::int16_t>(0x600 + n), static_cast<std::int16_t>(0x580 + n)};
    }
    default: return {};
    }
}

CanIds CanIdsOf(const LinkContext& link) { return CanIdsOf(link.variant, gDownloadId); }

int VciGenerationOf(int board, int version)
{
    if (board == kBoardCanBlue)
        return 2;
    if (board == kBoardTinCan161)
        return 1;
    return version;
}

std::string CanBoardName(int board)
{
    return board >= 0 && board < kCanBoardCount ? kBoardNames[static_cast<std::size_t>(board)] : "";
}

// The numbers are positions in kBoardNames: 9 is "PCAN USB", 12 and 13 are the two CPC boards, 16
// is "PCI03 (no VCI)". Any other number, even one outside the list, counts as VCI.
std::int16_t CanDriverKindOfBoard(int board)
{
    switch (board) {
    case 9: return cdkPcanUsb;
    case 12:
    case 13: return cdkNoDriver;
    case 16: return cdkBCan;
    default: return cdkVci;
    }
}

std::int16_t GetCanDriverKind() { return CanDriverKindOfBoard(gCanBoard); }

CanBusTiming CanBusTimingOfCode(int code)
{
    if (code < 1 || code > static_cast<int>(kTimings.size()))
        return {};
    // Codes start at 1 and the table at 0: code 1 reads the first entry, code 9 the last.
    return kTimings[static_cast<std::size_t>(code - 1)];
}

bool SplitIntoCanMessages(ByteView data, ProtocolVariant variant, std::vector<ByteArray>& messages)
{
    messages.clear();
    if (variant == pvVorplex) {
        if (data.size() > kMaxVariant1CanSend)
            return false;
        std::uint8_t sequence = 0;
        // 16 bytes become three messages with sequence bytes 0, 1, 2 and 7, 7 and 2 frame bytes.
        // The longest send of 262 bytes makes 38 messages, so the sequence byte cannot wrap.
        for (std::size_t at = 0; at < data.size(); at += 7, ++sequence) {
            ByteArray message{sequence};
            const std::size_t take = std::min<std::size_t>(7, data.size() - at);
            message.insert(message.end(), data.begin() + static_cast<std::ptrdiff_t>(at),
                           data.begin() + static_cast<std::ptrdiff_t>(at + take));
            messages.push_back(std::move(message));
        }
        return true;
    }
    // At most the first 8 bytes go into the one message, a shorter array makes a shorter message,
    // and an empty one makes none.
    if (!data.empty())
        messages.emplace_back(data.begin(),
                              data.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(8, data.size())));
    return true;
}

void OpenCanInterface(const LinkContext& link)
{
    // While open, a change of gCanBoard has no effect; it takes a close first.
    if (gCanOpen)
        return;
    if (InitCanDriver(link)) {
        gInterfaceReady = true;
        gCanOpen = true;
        return;
    }
    gInterfaceReady = false;
    // One failure, one box: the driver's own reason where it gave one; the status bar keeps what
    // happened after the operation's own steps have cleared theirs.
    const std::string reason = s_adapter ? s_adapter->failure() : std::string();
    link.feedback.showFailureStatus(kCanInitialisationFailed);
    link.feedback.showWarning(reason.empty() ? kCanInitialisationFailed : reason);
}

void CloseCanInterface(const LinkContext& link)
{
    // The flush needs the driver still ready, and the watcher must let go of the descriptor before
    // close may take it away; the adapter object goes last.
    FlushCanReceive(link);
    stopWatchingArrivals();
    if (s_adapter)
        s_adapter->close(link.feedback);
    s_adapter.reset();
    gCanOpen = false;
}

void FlushCanReceive(const LinkContext& link)
{
    if (s_adapter && gCanDriverReady)
        s_adapter->flush(link);
}

void ResetCanInterface(const LinkContext& link)
{
    if (!s_adapter || !gCanDriverReady)
        return;
    stopWatchingArrivals();
    s_adapter->reset(link);
}

// Comes back to the open adapter through its take. In variant 1 it gathers messages until a reply
// is whole or the wait ends.
void DrainCanReceive(const LinkContext& link)
{
    ByteArray dropped;
    ReceiveCanMessage(link, CanIdsOf(link).fromPlc, dropped, kFlushWaitMs);
}

bool SendCanMessage(const LinkContext& link, std::int16_t id, ByteView data)
{
    std::vector<ByteArray> messages;
    if (!s_adapter || !SplitIntoCanMessages(data, link.variant, messages))
        return false;
    // Stops at the first message refused; those before it are already on the bus. With no messages
    // at all the result is true.
    return std::all_of(messages.begin(), messages.end(),
                       [id](const ByteArray& message) { return s_adapter->write(id, message); });
}

int CanArrivalDescriptor() { return s_adapter && gCanDriverReady ? s_adapter->arrivalDescriptor() : -1; }

void SetCanArrivalsClosing(std::function<void()> stopWatching) { s_arrivalsClosing = std::move(stopWatching); }

// With a time-out of 0 a variant-1 reply has to be whole in a single message: a first part alone
// counts as heard and gives Failed.
CanReply ReceiveCanReply(const LinkContext& link, std::int16_t id, ByteArray& data, std::uint32_t timeoutMs)
{
    if (!s_adapter)
        return CanReply::Failed;
    const CanReceiveRules rules = s_adapter->receiveRules();
    // The loop ends on gTimer1Elapsed, so the time-out is armed before the first look.
    if (timeoutMs > 0 || rules.armsZeroWait)
        link.feedback.startTimeout(timeoutMs);
    ByteArray reply;
    bool heard = false;
    do {
        // What is queued is taken before any wait; the wait ends at the next arrival, timer or input.
        ByteArray message;
        const CanTake taken = s_adapter->take(id, message);
        if (taken == CanTake::End)
            return CanReply::Failed;
        if (taken == CanTake::Nothing) {
            if (timeoutMs == 0)
                link.feedback.processPendingWindowEvents();
            else
                link.feedback.processWindowEvents();
            // In a do-while loop this jumps to the condition below, so the timer, a cancel and a
            // time-out of 0 are still checked after an empty look.
            continue;
        }
        heard = true;
        if (link.variant != pvVorplex) {
            // The first message decides: one of any other length fails at once, with no wait for a
            // better one.
            if (message.size() != 8)
                return CanReply::Failed;
            data = message;
            return CanReply::Complete;
        }
        // Parts gather in reply and reach data only when whole, so the caller never sees a
        // fragment.
        switch (AddVariant1Message(reply, message)) {
        case Variant1Reply::Complete: data = reply; return CanReply::Complete;
        case Variant1Reply::BadStart: return CanReply::Failed;
        case Variant1Reply::NoFrameBytes:
            if (rules.shortMessageEnds)
                return CanReply::Failed;
            break;
        case Variant1Reply::Collecting: break;
        }
    } while (!gTimer1Elapsed && !link.cancel.requested() && timeoutMs != 0);
    // A wait that heard nothing at all differs from one that heard only what it could not use.
    return heard || link.cancel.requested() ? CanReply::Failed : CanReply::Silence;
}

bool ReceiveCanMessage(const LinkContext& link, std::int16_t id, ByteArray& data, std::uint32_t timeoutMs)
{
    return ReceiveCanReply(link, id, data, timeoutMs) == CanReply::Complete;
}

namespace {

// Closes whatever driver is open; the driver state of the shared state is reset after it.
void resetCanLink()
{
    stopWatchingArrivals();
    // A reset of the program's state shows nothing.
    Feedback silent;
    // There is no link here to flush with, so the adapter is only closed. The calls after it go to
    // each driver library, whichever was in use.
    if (s_adapter && gCanDriverReady)
        s_adapter->close(silent);
    s_adapter.reset();
    pcanusb::CAN_Close();
    bcan::ResetBCan(0);
    vci::VCI_Init();
    ClearVciRxRing();
}

const ModuleStateReset s_reset{StateLayer::Link, resetCanLink};

} // namespace

} // namespace plclink
