/*
 * Moves the CAN settings between globals such as gCanBoard and a plain form, scans the bus for
 * controllers, and sends a new bit rate or download id to the controller. OpenCanSettings fills
 * the form, a window edits it, and ApplyCanSettings writes it back and then compares the driver
 * kind before and after. A scan closes the interface, reopens it with its own receive mask, tries
 * one id after another and closes it again. While gBusy is set no new request starts, and a close
 * is only noted in the form and turned into a cancel request.
 */
#include "plclink/dialogs/rules/CanSettings.h"

#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServiceLayouts.h"
#include "plclink/link/services/ControllerServices.h"

#include <algorithm>
#include <cstdio>
#include <iterator>
#include <optional>

namespace plclink::app {

namespace {

constexpr std::uint32_t kProbeWaitMs = 100;
constexpr std::uint32_t kLoginFoundPauseMs = 500;
constexpr std::size_t kLoginAnswerLength = 17;

std::string upperHex(unsigned value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%X", value);
    return text;
}

// Expects text that passed IsHexString. Each digit moves the earlier ones up by four bits, so "1F"
// gives 1, then 1 * 16 + 15 = 31. The callers also limit the length to four digits, so the result
// fits 16 bits.
unsigned hexValue(const std::string& digits)
{
    unsigned value = 0;
    for (const char c : digits)
        value = value * 16 + static_cast<unsigned>(HexDigitValue(c));
    return value;
}

void setPointer(bool busy) { InstalledFeedback().setBusyPointer(busy); }

// The node the text starts with (0 when none), when the bus can carry it: DOWNLOAD.CFG and the
// controller get only a node its reader and the identifiers take.
std::optional<std::int16_t> nodeOf(const std::string& text)
{
    const std::int32_t node = LeadingNumber(text);
    if (node < 0 || node > kLastCanNode)
        return std::nullopt;
    return static_cast<std::int16_t>(node);
}

void show(const CanFormView& view, const CanSettingsForm& form)
{
    if (view)
        view(form);
    // Events run here, so a click on a close button can arrive in the middle of a scan.
    InstalledFeedback().processPendingWindowEvents();
}

void listFound(CanSettingsForm& form, const FoundModules& modules, int last)
{
    form.downloadIds = modules.flagged(last);
}

// A close while an operation runs only asks the operation to stop; the window closes after it.
bool closeRequestedWhileBusy(CanSettingsForm& form, bool confirm)
{
    if (!gBusy)
        return false;
    ProgramCancelRequest().request();
    // RunModuleScan returns this flag once the scan ends, and confirmRequested tells its caller
    // whether OK or Cancel asked; the latest request wins.
    form.closeRequested = true;
    form.confirmRequested = confirm;
    return true;
}

// Variant 1: a Login on each id's identifiers; a 17-byte answer is a controller.
void scanWithLogin(LinkContext& link, CanSettingsForm& form, FoundModules& modules, int from, int to,
                   const CanFormView& view)
{
    gVciRxMask = ModuleScanRxMask(link.variant);
    OpenInterface(link);
    // Clears the ids up to the variant's last, not just the scanned range, so a narrow or
    // cancelled scan lists only what it found itself.
    modules.clear(kLastVariant1Node);
    // The Login's identifiers follow gDownloadId through FitCanSettingsToVariant. The scan
    // therefore borrows the global for each id, and must restore it and refit after the loop, also
    // when cancelled.
    const std::int16_t remembered = gDownloadId;
    for (int id = from; id <= to && !link.cancel.requested(); ++id) {
        form.downloadIdText = std::to_string(id);
        gDownloadId = static_cast<std::int16_t>(id);
        FitCanSettingsToVariant(link.variant);
        show(view, form);
        ByteArray answer;
        const SendOptions scan{.scan = true};
        const bool found = SendServiceRequest(link, ByteArray{1}, scan) && ReceiveServiceResponse(link, answer, scan) &&
                           answer.size() == kLoginAnswerLength;
        modules.set(id, found);
        if (found)
            link.feedback.waitMs(kLoginFoundPauseMs);
    }
    gDownloadId = remembered;
    FitCanSettingsToVariant(link.variant);
    listFound(form, modules, kLastVariant1Node);
}

// Here the id goes straight into the message identifiers, so gDownloadId stays untouched.
void scanWithSdoProbe(LinkContext& link, CanSettingsForm& form, FoundModules& modules, int from, int to,
                      const CanFormView& view)
{
    gVciRxMask = ModuleScanRxMask(link.variant);
    OpenInterface(link);
    modules.clear(kLastCanNode);
    for (int id = from; id <= to && !link.cancel.requested(); ++id) {
        form.downloadIdText = std::to_string(id);
        show(view, form);
        modules.set(id, ProbeCanopenNode(link, id));
    }
    listFound(form, modules, kLastCanNode);
}

} // namespace

void FoundModules::set(int id, bool found)
{
    // The check comes before the cast because a negative id would become a huge index. It also
    // keeps clear and flagged inside the array whatever last they are given.
    if (id >= 0 && id < kFoundFlagCount)
        m_flags[static_cast<std::size_t>(id)] = found;
}

bool FoundModules::found(int id) const
{
    return id >= 0 && id < kFoundFlagCount && m_flags[static_cast<std::size_t>(id)];
}

void FoundModules::clear(int last)
{
    for (int id = 0; id <= last; ++id)
        set(id, false);
}

std::vector<int> FoundModules::flagged(int last) const
{
    std::vector<int> ids;
    for (int id = 0; id <= last; ++id)
        if (found(id))
            ids.push_back(id);
    return ids;
}

CanSettingsForm OpenCanSettings(FoundModules& modules)
{
    CanSettingsForm form;
    // The stored codes count from 1 and the entries from 0: code 6 shows entry 5, "250". Code 0
    // gives -1, which SetPlcCanBaudrate refuses.
    form.baudEntry = gCanBaudCode - 1;
    form.interruptText = upperHex(static_cast<std::uint16_t>(gCanIsaInterrupt));
    // The base is kept as a signed 16-bit value; without the cast D000 would show as FFFFD000.
    form.baseText = upperHex(static_cast<std::uint16_t>(gCanIsaBase));
    modules.set(gDownloadId, true);
    form.downloadIds = modules.flagged(kFoundFlagCount - 1);
    form.downloadIdText = std::to_string(gDownloadId);
    form.scanFrom = gScanFrom;
    form.scanTo = gScanTo;
    CheckScanRange(StartLink().variant, form);
    form.boardEntry = gCanBoard;
    form.vciEntry = gVciVersion - 1;
    return form;
}

// Limits the start, then the end, then pulls the start down to the end, so 9 to 4 becomes 4 to 4.
// A variant outside the three keeps its texts as typed, but they are stored all the same.
void CheckScanRange(ProtocolVariant variant, CanSettingsForm& form)
{
    const bool blockProtocol = variant == pvVorplex;
    const int lowest = blockProtocol ? 0 : 1;
    const int highest = blockProtocol ? kLastVariant1Node : kLastCanNode;
    if (variant >= pvVorplex && variant <= pvTricore) {
        if (LeadingNumber(form.scanFrom) < lowest)
            form.scanFrom = std::to_string(lowest);
        if (LeadingNumber(form.scanTo) > highest)
            form.scanTo = std::to_string(highest);
        if (LeadingNumber(form.scanTo) < LeadingNumber(form.scanFrom))
            form.scanFrom = form.scanTo;
    }
    gScanFrom = form.scanFrom;
    gScanTo = form.scanTo;
}

void ApplyCanSettings(CanSettingsForm& form)
{
    gCanBaudCode = static_cast<std::int16_t>(form.baudEntry + 1);
    form.interruptText = UpperCase(form.interruptText);
    // Only a single hex digit is taken: "A" stores 10, while "10" leaves the interrupt as it was.
    if (form.interruptText.size() < 2 && IsHexString(form.interruptText)) {
        gCanIsaInterrupt = static_cast<std::int16_t>(hexValue(form.interruptText));
        if (gCanIsaInterrupt == 0 && gVciVersion >= 2) {
            form.interruptText = "1";
            gCanIsaInterrupt = 1;
        }
    }
    form.baseText = UpperCase(form.baseText);
    // Four digits fill 16 bits: D000 is 53248, is stored as -12288, and is turned back by the cast
    // in OpenCanSettings.
    if (form.baseText.size() < 5 && IsHexString(form.baseText))
        gCanIsaBase = static_cast<std::int16_t>(static_cast<std::uint16_t>(hexValue(form.baseText)));
    // Must be read before gCanBoard changes, because ApplyCanDriverKind compares it with the kind
    // of the new board.
    const std::int16_t driverBefore = GetCanDriverKind();
    gCanBoard = static_cast<std::int16_t>(form.boardEntry);
    // Another node leaves the setting as it was, as an interrupt or base that is no hex number does.
    if (const std::optional<std::int16_t> node = nodeOf(form.downloadIdText))
        gDownloadId = *node;
    const ProtocolVariant variant = StartLink().variant;
    FitCanSettingsToVariant(variant);
    CheckScanRange(variant, form);
    gVciVersion = static_cast<std::int16_t>(form.vciEntry + 1);
    ApplyCanDriverKind(driverBefore);
}

bool ConfirmCanSettings(CanSettingsForm& form)
{
    if (closeRequestedWhileBusy(form, true))
        return false;
    ApplyCanSettings(form);
    SelectInterface(ifCan);
    ProgramCancelRequest().clear();
    return true;
}

bool CloseCanSettings(CanSettingsForm& form)
{
    if (closeRequestedWhileBusy(form, false))
        return false;
    ProgramCancelRequest().clear();
    return true;
}

bool RunModuleScan(CanSettingsForm& form, FoundModules& modules, const CanFormView& view)
{
    if (gBusy)
        return false;
    // Forgets a close from an earlier run, which would otherwise be returned as this scan's
    // result.
    form.closeRequested = false;
    form.confirmRequested = false;
    LinkContext link = StartLink(ifCan);
    ScanModules(link, form, modules, view);
    return form.closeRequested;
}

// Does not test gBusy itself; RunModuleScan does that before calling.
void ScanModules(LinkContext& link, CanSettingsForm& form, FoundModules& modules, const CanFormView& view)
{
    const BusyHold busy(link.feedback);
    // Closed first because both scans set gVciRxMask and then open the interface again.
    CloseInterface(link);
    form.downloadIds.clear();
    CheckScanRange(link.variant, form);
    setPointer(true);
    form.progressText = kScanningModules;
    show(view, form);
    const int from = LeadingNumber(form.scanFrom);
    const int to = LeadingNumber(form.scanTo);
    if (link.variant == pvVorplex)
        scanWithLogin(link, form, modules, from, to, view);
    else
        scanWithSdoProbe(link, form, modules, from, to, view);
    CloseInterface(link);
    // Replaces the scan mask after the close, so the next opening does not inherit it.
    gVciRxMask = 0xFFFF;
    // With id 5 set and 3 and 9 found, the lowest, 3, is taken. An id outside the scanned range
    // counts as not found too. When nothing was found the id stays.
    if (!modules.found(gDownloadId) && !form.downloadIds.empty())
        gDownloadId = static_cast<std::int16_t>(form.downloadIds.front());
    // The scan used this text to show its progress, so it has to be set back to the actual id.
    form.downloadIdText = std::to_string(gDownloadId);
    setPointer(false);
    form.progressText.clear();
    show(view, form);
}

bool SetPlcCanBaudrate(const CanSettingsForm& form)
{
    // The entry indexes the table of nine rates, so it must be 0 to 8; entry 5 sends 250.
    if (gBusy || form.baudEntry < 0 || form.baudEntry >= static_cast<int>(std::size(kCanBaudrates)))
        return false;
    LinkContext link = StartLink(ifCan);
    const BusyHold busy(link.feedback);
    SetCanBaudrate(link, static_cast<std::uint16_t>(std::stoi(kCanBaudrates[form.baudEntry])));
    return true;
}

void SetPlcDownloadId(CanSettingsForm& form, const CanFormView& view)
{
    if (gBusy)
        return;
    LinkContext link = StartLink(ifCan);
    const BusyHold busy(link.feedback);
    form.progressText = kSettingDownloadId;
    setPointer(true);
    show(view, form);
    const std::string id = Trim(form.downloadIdText);
    const std::optional<std::int16_t> node = nodeOf(id);
    // Text that gives no valid node is never sent, and the box returns to the current id. When
    // SetDownloadId fails, gDownloadId and the typed text both stay.
    if (!node) {
        form.downloadIdText = std::to_string(gDownloadId);
    } else if (SetDownloadId(link, id)) {
        gDownloadId = *node;
        FitCanSettingsToVariant(link.variant);
    }
    setPointer(false);
    form.progressText.clear();
    show(view, form);
}

void ApplyCanDriverKind(std::int16_t before)
{
    const std::int16_t kind = GetCanDriverKind();
    if (before == cdkVci || kind != before)
        CloseCanInterface(StartLink());
    // Going from VCI to VCI closes the interface without this message, and so does changing from
    // VCI to another driver.
    if (kind == cdkNoDriver || (kind == cdkVci && before != cdkVci))
        InstalledFeedback().showInfo("Restart required");
    gInterfaceReady = true;
}

// Both masks leave the low seven bits clear, where a node id of 0 to 127 sits in an identifier
// such as 0x580 + id. 0xF580 also clears bits 9 and 11.
std::uint16_t ModuleScanRxMask(ProtocolVariant variant) { return variant == pvVorplex ? 0xFF80 : 0xF580; }

bool ProbeCanopenNode(const LinkContext& link, int id)
{
    static const ByteArray kProbe{0x2F, 0x25, 0x10, 0x01, 0x01, 0x00, 0x00, 0x00};
    if (!SendCanMessage(link, static_cast<std::int16_t>(0x600 + id), kProbe))
        return false;
    ByteArray reply;
    // Node 5 is asked on 0x605 and answers on 0x585. The reply's content is not examined, so an
    // SDO abort also counts as a node being present.
    return ReceiveCanMessage(link, static_cast<std::int16_t>(0x580 + id), reply, kProbeWaitMs);
}

} // namespace plclink::app
