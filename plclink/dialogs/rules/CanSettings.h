// The CAN settings window without its widgets: the form it shows, applying it to the shared state,
// the scan range, the module scan and the two "Set PLC" requests.
#pragma once
#include "plclink/link/base/LinkState.h"
#include "plclink/link/context/LinkContext.h"
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plclink::app {

inline constexpr const char* kCanBaudrates[] = {"10", "20", "50", "100", "125", "250", "500", "800", "1000"};
inline constexpr const char* kCanBoards[] = {
    "IPCI 165",     "IPCI 320",           "Candy",          "tinCAN",     "PCI",        "IPCI 386",     "IPCI 165 PCI",
    "IPCI 320 PCI", "CP 350 PCI",         "PCAN USB",       "USB-to-CAN", "CANdy lite", "CPC PP",       "CPC XTI",
    "PC-I 04 PCI",  "USB-to-CAN compact", "PCI03 (no VCI)", "CANblue",    "tinCAN 161", "USB-to-CAN II"};
inline constexpr const char* kVciVersions[] = {"VCI1", "VCI2"};

inline constexpr char kScanningModules[] = "Scanning Modules";
inline constexpr char kSettingDownloadId[] = "Setting Download ID";

inline constexpr int kFoundFlagCount = 128;

// One flag per download id 0 to 127: the ids seen on the bus during the program's run.
class FoundModules {
public:
    // Ids outside 0..127 are neither flagged nor found.
    void set(int id, bool found);
    bool found(int id) const;
    void clear(int last);
    // The flagged ids 0 to last, ascending.
    std::vector<int> flagged(int last) const;

private:
    std::array<bool, kFoundFlagCount> m_flags{};
};

// What the window's controls hold.
struct CanSettingsForm {
    int baudEntry = 0;
    std::string interruptText;
    std::string baseText;
    int boardEntry = 0;
    int vciEntry = 0;
    std::vector<int> downloadIds; // the list of Combo2
    std::string downloadIdText;   // the text of Combo2
    std::string scanFrom;
    std::string scanTo;
    std::string progressText;      // Label6
    bool closeRequested = false;   // a close came while an operation ran
    bool confirmRequested = false; // and it was "OK"
};

// The form that opening the window shows; the current download id is flagged as found.
CanSettingsForm OpenCanSettings(FoundModules& modules);
// Clamps the range to the variant's ids and stores it in gScanFrom and gScanTo.
void CheckScanRange(ProtocolVariant variant, CanSettingsForm& form);
// Every control into the shared state, ending with the driver kind's close and restart.
void ApplyCanSettings(CanSettingsForm& form);

// "OK": the settings applied and CAN selected as the interface, the cancel request cleared. While an
// operation runs only requested (the cancel and the close request are set). True when the window may
// close.
bool ConfirmCanSettings(CanSettingsForm& form);
// "Cancel", Esc and the close box: nothing changes but the cancel request, which is cleared; while an operation
// runs only requested, as for "OK". True when the window may close.
bool CloseCanSettings(CanSettingsForm& form);

// Called whenever the scan changes the form, so the window shows it; events run after each call.
using CanFormView = std::function<void(const CanSettingsForm&)>;

// The window's own requests go over CAN whatever interface is selected; the selection stays.
// "Scan": ignored while an operation runs; else the module scan under the busy state. True when
// the window is to close because a close came during the scan (confirmRequested: by "OK").
bool RunModuleScan(CanSettingsForm& form, FoundModules& modules, const CanFormView& view);
// The scan itself: every id of the range probed, the found ones listed, the download id moved to the
// first found one when the current one was not found. The link is the CAN link the scan goes over.
void ScanModules(LinkContext& link, CanSettingsForm& form, FoundModules& modules, const CanFormView& view);

// "Set PLC" of the bit rate: the chosen rate to the controller. Ignored while an operation runs;
// true when sent (the window then closes).
bool SetPlcCanBaudrate(const CanSettingsForm& form);
// "Set PLC" of the download id: the id to the controller, and on success into gDownloadId with its
// identifiers. Ignored while an operation runs.
void SetPlcDownloadId(CanSettingsForm& form, const CanFormView& view);

// The last step of applying the settings: against the driver kind of the board before, closes the CAN
// interface (always when it was VCI, and whenever the kind changes) and tells "Restart required" (for
// no driver, and for VCI coming from another kind); then sets gInterfaceReady. The board is gCanBoard,
// already taken from the form.
void ApplyCanDriverKind(std::int16_t before);

// The receive mask of the module scan: 0xFF80 in variant 1, 0xF580 in variants 2 and 3.
std::uint16_t ModuleScanRxMask(ProtocolVariant variant);
// Variants 2 and 3: the CANopen probe (an expedited download of 1 to 0x1025 sub-index 1) to
// node id; true when the node answers within 100 ms.
bool ProbeCanopenNode(const LinkContext& link, int id);

} // namespace plclink::app
