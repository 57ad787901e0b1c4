/*
 * Binds the main window's buttons and menu entries to the functions that carry them out.
 * RunMainHandler() looks a control up in kHandlers, drops commands while the program is busy and
 * runs the rest. Many handlers follow one pattern: start the link, let the user choose a file, do
 * the work and call CloseIfPending() at the end. The chosen file travels in gCurrentFile, and mode
 * and option changes are stored in globals and then announced through StateChanged() so that the
 * menus can follow.
 */
#include "plclink/app/MainHandlers.h"

#include "platform/comm/CommControl.h"
#include "plclink/diag/listing/ListFileCheck.h"
#include "plclink/diag/log/StatisticSave.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/bootstrap/ControllerSelect.h"
#include "plclink/image/files/CrcSetting.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/image/transfer/Upload.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/Lifecycle.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/FileServices.h"
#include "plclink/link/services/IdentityFields.h"
#include "plclink/link/services/ServiceExchange.h"
#include "plclink/operations/Operations.h"
#include "plclink/window/FileDialog.h"

#include <algorithm>
#include <optional>

namespace plclink {

namespace {

namespace c = controls;

// Each filter is a list of pairs, a shown text and a pattern, separated by bars; kChecksumFilter
// holds two such pairs.
constexpr char kH86Filter[] = "H86 Files (*.H86)|*.H86";
constexpr char kChecksumFilter[] = "Hex Files (*.HEX)|*.HEX|H86 Files (*.H86)|*.H86";
constexpr char kBinFilter[] = "Binary Files (*.BIN)|*.BIN";
constexpr char kStatisticFilter[] = "Statistic Files (*.LG)|*.LG";
constexpr char kConfigFilter[] = "Configuration Files (*.CFG)|*.CFG";
// The bootloader needs this long after the switch before it answers a login.
constexpr std::uint32_t kBootloaderStartMs = 2000;

void setChecked(HandlerWindow& window, const char* entry, bool checked)
{
    window.controls().setMenuChecked(entry, checked);
}

void toggleSetting(bool& setting, ShownState mark)
{
    // Flipped before the announcement, so whoever reacts to it reads the new value.
    setting = !setting;
    StateChanged(mark);
}

void message(HandlerWindow& window, const std::string& text, const std::string& title)
{
    window.dialogs().messageBox(text, vbOKOnly, title);
}

// A chosen file that exists; else the warning, and false.
bool chosenFileExists() { return CheckFileToRead(InstalledFeedback(), gCurrentFile); }

BinaryOptionsPrompt binaryOptions(HandlerWindow& window)
{
    // The prompt holds the window by reference, so it must not be kept beyond the handler that
    // made it.
    return [&window] { window.showBinaryOptions(); };
}

// Buttons.

void onDownload(HandlerWindow& window)
{
    // The chosen file decides the path: a text file goes to the window's command runner, anything
    // else is loaded and sent to the controller, with a detour through the bootloader if it holds
    // a runtime system.
    LinkContext link = StartLink();
    const char* filter = gProtocolVariant == pvTricore ? kMainFileFilterWithBootProjects : kMainFileFilter;
    if (!window.chooseFile(filter, "", false))
        return;
    if (!chosenFileExists()) {
        CloseIfPending(window);
        return;
    }
    // The setting is tested first, so the question appears only when it is switched on.
    if (gAskBeforeDownload && link.feedback.askQuestion(gCurrentFile, "Start Downloading") == mbNo)
        return;
    // Compared in upper case, so run.txt and RUN.TXT are both taken as command files.
    if (UpperCase(GetExtension(gCurrentFile)) == "TXT") {
        window.runCommandFile(gCurrentFile);
        return;
    }
    // An empty result means there is nothing to send; the handler then goes straight to
    // CloseIfPending().
    if (const std::optional<LoadedFile> file = LoadDownloadFile(link, binaryOptions(window))) {
        // A file with a runtime system goes in through the bootloader, so the controller is
        // switched over and connected again before the download. In either bootstrap mode this
        // step is left out.
        if (file->hasRuntimeSystem && !gBootstrapMode && !gBootstrapAutoMode) {
            DoGotoBootloader(link);
            {
                // The pointer object lives only in this block, so it ends with the wait and before
                // the reconnection.
                BusyPointer pointer(link.feedback);
                link.feedback.waitMs(kBootloaderStartMs);
            }
            ReconnectToBootloader(link);
        }
        DoDownload(link, *file);
        window.focusRun();
    }
    CloseIfPending(window);
}

void onUpload(HandlerWindow& window)
{
    LinkContext link = StartLink();
    // An upload leaves both bootstrap modes. They are cleared and the menus told before the
    // controller is first addressed.
    gBootstrapMode = false;
    gBootstrapAutoMode = false;
    StateChanged(ShownState::ProtocolMenus);
    // The file options are checked only after the identity and memory map have been read; if
    // either step fails, no upload starts.
    if (ReadControllerIdentityAndMap(link) && CheckFileOptions(link.feedback))
        DoUpload(link, gCurrentFile, gFileAreas,
                 {[&window]() -> std::optional<std::string> {
                      // The name is handed over as a callback, so the dialog opens only when
                      // DoUpload() asks for it. An empty optional tells it that the user
                      // cancelled.
                      if (!window.chooseFile(kUploadFileFilter, "H86", true))
                          return std::nullopt;
                      return gCurrentFile;
                  },
                  binaryOptions(window)});
    CloseIfPending(window);
}

void onVerify(HandlerWindow& window)
{
    LinkContext link = StartLink();
    // The order counts: the dialog sets gCurrentFile, which chosenFileExists() then checks.
    if (!window.chooseFile(kH86Filter, "H86", false) || !chosenFileExists())
        return;
    if (const std::optional<LoadedFile> file = LoadDownloadFile(link, binaryOptions(window)))
        DoVerify(link, *file);
    CloseIfPending(window);
}

// The operation is a template argument so that each instance has the plain signature the handler
// table needs. Its result is not used here: a pending close is handled after success and failure
// alike.
template <bool (*operation)(LinkContext&)>
void thenCloseIfPending(HandlerWindow& window)
{
    LinkContext link = StartLink();
    operation(link);
    CloseIfPending(window);
}

void onCancel(HandlerWindow& window)
{
    // While an operation runs, this asks it to stop and leaves the window open; when idle, the
    // same button closes the window.
    if (gBusy)
        ProgramCancelRequest().request();
    else
        window.closeMainWindow();
}

// File menu.

// The chosen name; the current and the proposed file names are emptied, so no configuration file
// written here names a download file.
std::string takeConfigFileName()
{
    std::string name = gCurrentFile;
    gCurrentFile.clear();
    gDialogFileName.clear();
    return name;
}

void onLoadConfig(HandlerWindow& window)
{
    if (!window.chooseFile(kConfigFilter, "CFG", false))
        return;
    // Taken before the file is checked, so the current and proposed names are emptied even when
    // the chosen file turns out to be missing.
    const std::string name = takeConfigFileName();
    if (!CheckFileToRead(InstalledFeedback(), name))
        return;
    // The interface is closed before the file replaces the settings. The memory map is marked
    // invalid afterwards, since it was read under the old settings.
    CloseInterface(StartLink());
    window.readConfigFile(name);
    gMemoryMapValid = false;
    CloseIfPending(window);
}

void onSaveConfig(HandlerWindow& window)
{
    if (!window.chooseFile(kConfigFilter, "CFG", true))
        return;
    // The question is asked only for a file that already exists, and it needs gCurrentFile, which
    // takeConfigFileName() empties below.
    if (FileExists(gCurrentFile) && InstalledFeedback().askQuestion(gCurrentFile, "Overwrite") == mbNo)
        return;
    // Arguments are evaluated before the call, so the file names are already empty when
    // writeConfigFile() runs.
    window.writeConfigFile(takeConfigFileName());
    CloseIfPending(window);
}

// Shared by the checksum entries, which differ in the tool and the filter. The link is started
// only once a file has been chosen and found, so a refused or cancelled choice does not touch it.
template <bool (*tool)(LinkContext&)>
void checksumTool(HandlerWindow& window, const char* filter)
{
    // No option or a single one passes; two or more are refused before the dialog opens.
    if (CountFileOptions() > 1) {
        InstalledFeedback().showWarning("Only 1 File Option allowed");
        return;
    }
    if (!window.chooseFile(filter, "", false) || !chosenFileExists())
        return;
    LinkContext link = StartLink();
    tool(link);
    CloseIfPending(window);
}

void onTestChecksum(HandlerWindow& window) { checksumTool<DoTestChecksum>(window, kH86Filter); }
void onAddChecksum(HandlerWindow& window) { checksumTool<DoAddChecksumAnyFile>(window, kChecksumFilter); }

void onBinToH86(HandlerWindow& window)
{
    LinkContext link = StartLink();
    if (!window.chooseFile(kBinFilter, "BIN", false))
        return;
    // The options dialog proposes the controller's identity and application range.
    ByteArray response;
    // The login is optional: without an answer the conversion still runs, only without fresh
    // values from the controller. Logout follows only a login that succeeded, after the reading is
    // done.
    if (LoginToController(link, response, false, false)) {
        ReadIdentityAndMemoryMap(link);
        LogoutFromController(link, response);
    }
    DoBinToH86(link, binaryOptions(window));
    CloseIfPending(window);
}

// Works on the chosen file and starts no link, so no controller is needed.
void onLgToTxt(HandlerWindow& window)
{
    if (!window.chooseFile(kStatisticFilter, "LG", false))
        return;
    DoLgToTxt(gCurrentFile);
    CloseIfPending(window);
}

void onExit(HandlerWindow& window)
{
    // Unlike onCancel(), this requests the cancel even when idle. While an operation is running
    // the window is not closed here.
    ProgramCancelRequest().request();
    if (!gBusy)
        window.closeMainWindow();
}

// Interface menu.

// The interface changes only when its dialog is confirmed: a cancelled one leaves the link as it was.
template <LinkInterface interface>
void onInterface(HandlerWindow& window)
{
    window.showInterfaceSettings(interface);
}

// Protocol menu.

template <ProtocolVariant variant>
void onProtocol(HandlerWindow&)
{
    // The extended flag survives only a choice of pvVorplex. It is cleared before the variant is
    // selected, so the selection already sees the final flag.
    if (variant != pvVorplex)
        gExtendedController = false;
    SelectProtocolVariant(variant);
}

// The true instance sets the extended flag and sends 3, the false one clears it and sends 2.
template <bool extended>
void onConnectController(HandlerWindow&)
{
    gExtendedController = extended;
    LinkContext link = StartLink();
    SendControllerSelect(link, extended ? 3 : 2);
}

void onBootstrap(HandlerWindow&)
{
    // The two bootstrap modes exclude each other, but both may be off. With the automatic mode on,
    // choosing this entry leaves only gBootstrapMode set; choosing it again leaves neither.
    gBootstrapAutoMode = false;
    gBootstrapMode = !gBootstrapMode;
    // DTR is raised only when the mode has just been switched on and there are serial ports to
    // use; the pointer may be null.
    if (SerialPorts* ports = ProgramSerialPorts(); gBootstrapMode && ports)
        ports->MSComm1().setDTREnable(true);
    StateChanged(ShownState::ProtocolMenus);
}

void onBootstrapAuto(HandlerWindow&)
{
    // The counterpart of onBootstrap(): it clears the manual mode before flipping its own and
    // leaves DTR alone.
    gBootstrapMode = false;
    gBootstrapAutoMode = !gBootstrapAutoMode;
    StateChanged(ShownState::ProtocolMenus);
}

// Safety and Options menus.

template <bool withCrc>
void onCrcChoice(HandlerWindow&)
{
    // The two entries set a value instead of flipping it, so choosing the same one twice changes
    // nothing.
    SetWithCrc(withCrc);
    StateChanged(ShownState::ProtocolMenus);
}

void onH86LineLength(HandlerWindow& window)
{
    // Goes back and forth between 16 and 32; any other value becomes 16. The entry is ticked for
    // 32.
    gH86LineLen = gH86LineLen == 16 ? 32 : 16;
    setChecked(window, c::mnuH86LineLen, gH86LineLen == 32);
}

void onShowCommands(HandlerWindow&) { toggleSetting(gShowCommandProcessingChecked, ShownState::ShowCommandsMark); }
void onAskBeforeDownload(HandlerWindow&) { toggleSetting(gAskBeforeDownload, ShownState::AskBeforeDownloadMark); }
void onWelcomeGoodBye(HandlerWindow&) { toggleSetting(gWelcomeGoodBye, ShownState::WelcomeGoodByeMark); }

void onToolTips(HandlerWindow&)
{
    toggleSetting(gShowToolTips, ShownState::ToolTipsMark);
    // A second announcement: the one in toggleSetting() is for the menu mark, this one for the
    // tool tips themselves.
    StateChanged(ShownState::ToolTips);
}

void onPassword(HandlerWindow& window)
{
    window.showPasswordDialog();
    CloseIfPending(window);
}

void onFileOptions(HandlerWindow& window)
{
    window.showFileOptions();
    CloseIfPending(window);
}

// Specials menu.

template <const char* command>
void onBootCommand(HandlerWindow& window)
{
    {
        // The inner block ends the hold before CloseIfPending() runs, so a pending close is not
        // looked at while the hold is still in place.
        const BusyHold busy;
        // A cancel request left from earlier would otherwise still stand when the command starts.
        ProgramCancelRequest().clear();
        window.sendBootCommand(command);
    }
    CloseIfPending(window);
}

void onGotoBootloader(HandlerWindow& window)
{
    LinkContext link = StartLink();
    DoGotoBootloader(link);
    // Clears the status text once the switch is over.
    link.feedback.showStatus("");
    CloseIfPending(window);
}

template <std::uint8_t mode>
void onReset(HandlerWindow& window)
{
    LinkContext link = StartLink();
    // Drops an earlier cancel request, so that it does not count against this reset.
    ProgramCancelRequest().clear();
    DoReset(link, mode);
    CloseIfPending(window);
}

// Failures end the handler without a word; no logout follows, as the controller expects.
void onTargetId(HandlerWindow& window)
{
    LinkContext link = StartLink();
    ByteArray response;
    if (!ConnectToController(link, response))
        return;
    // The connection's response holds the identity, and how the name is taken from it depends on
    // the protocol variant. Only the start is compared, so whatever follows the bootloader's name
    // does not matter.
    if (GetIdentityName(link.variant, BytesToString(response, false)).starts_with(kBootloaderName)) {
        message(window, "Not available", "Target Id");
        return;
    }
    std::int32_t targetId = 0;
    // The number is shown only after a successful check; the 0 it starts with is never presented
    // as an id.
    if (!CheckTargetId(link, targetId))
        return;
    message(window, std::to_string(targetId), "Target Id");
    CloseIfPending(window);
}

void onAbout(HandlerWindow& window) { window.showAbout(); }

// A window of its own switch.
template <DiagnosisWindow diagnosis, bool ProtocolState::*enabled>
void onSwitchedDiagnosis(HandlerWindow& window)
{
    // The switch is a member pointer given as a template argument, so one function serves each
    // window that has its own flag. With the flag off, only a pending close is handled.
    if (gProtocolState.*enabled)
        window.showDiagnosis(diagnosis);
    CloseIfPending(window);
}

void onCodeCoverage(HandlerWindow& window)
{
    if (!gCodeCoverageEnabled)
        return;
    // The list file is asked for once and then remembered; the dialog comes back only after the
    // name has been emptied again.
    if (gCodesysListFile.empty()) {
        InstalledFeedback().showInfo("Missing name of CoDeSys listfile");
        // The dialog writes its choice into gCurrentFile, which otherwise names the file to
        // download, so the old name is kept here. The proposed name is emptied so that the dialog
        // does not offer that file as a list file.
        const std::string current = gCurrentFile;
        gDialogFileName.clear();
        const bool chosen = window.chooseFile("Files (*.*)|*.*", "", false);
        if (chosen)
            gCodesysListFile = gCurrentFile;
        // Put back before the cancel is acted on, so the name is restored on both paths.
        gCurrentFile = current;
        if (!chosen)
            return;
    }
    if (!CheckFileToRead(InstalledFeedback(), gCodesysListFile))
        return;
    // Switched by hand, not by an object: no return may be added between here and the matching
    // call with false, or the busy pointer would stay.
    window.dialogs().setBusyPointer(true);
    LinkContext link = StartLink();
    if (!CheckListFileUpToDate(link, gCodesysListFile)) {
        link.feedback.showWarning("File is out of date: " + gCodesysListFile);
        // Forgotten so that the next call asks for another file and does not fail on the same one
        // again.
        gCodesysListFile.clear();
    } else {
        window.showCodeCoverage(gCodesysListFile);
    }
    window.dialogs().setBusyPointer(false);
    CloseIfPending(window);
}

void onFileSystem(HandlerWindow& window)
{
    LinkContext link = StartLink();
    // The identity and memory map are read before the file system check, and the window opens only
    // if that check succeeds.
    ReadIdentityAndMemoryMap(link);
    if (CheckPlcFileSystem(link))
        window.showDiagnosis(DiagnosisWindow::FileSystem);
}

template <DiagnosisWindow diagnosis>
void onDiagnosis(HandlerWindow& window)
{
    LinkContext link = StartLink();
    // Of the windows opened through this template, only the memory window has the identity and map
    // read beforehand.
    if (diagnosis == DiagnosisWindow::Memory)
        ReadIdentityAndMemoryMap(link);
    window.showDiagnosis(diagnosis);
    CloseIfPending(window);
}

// The window reads inside the connection that the entry holds; a controller that does not answer is
// told (a port that did not open has said so).
template <void (*work)(HandlerWindow&)>
void inConnection(HandlerWindow& window)
{
    LinkContext link = StartLink();
    ByteArray response;
    if (ConnectToController(link, response)) {
        // Logout comes as soon as work returns, so everything that needs the connection has to
        // happen inside that call.
        work(window);
        LogoutFromController(link, response);
    } else {
        DoneOrTold(link.feedback, kNoAnswer);
    }
    CloseIfPending(window);
}

// Gives the window call the plain function form that inConnection takes as its template argument.
void systemData(HandlerWindow& window) { window.showDiagnosis(DiagnosisWindow::SystemData); }

// A file is worth its window or its message only when it holds what the controller gave.
bool statisticSaved(bool plain)
{
    // With plain true the result is the readable STATISTIC.TXT, with false STATISTIC.LG.
    LinkContext link = StartLink();
    const StatisticSaveResult saved = SaveStatisticFile(link, plain);
    return saved.delivered && saved.written;
}

// In service mode STATISTIC.TXT and the window, otherwise STATISTIC.LG for the maker.
void systemStatistic(HandlerWindow& window)
{
    // Lives to the end of the function, so the busy pointer covers both branches whether or not
    // the file was saved.
    BusyPointer pointer(InstalledFeedback());
    if (gServiceMode) {
        if (statisticSaved(true))
            window.showDiagnosis(DiagnosisWindow::SystemStatistic);
    } else if (statisticSaved(false)) {
        InstalledFeedback().showInfo("File generated: " + AppFolderPath("STATISTIC.LG"));
    }
}

// Named arrays, because a string literal cannot be given as a template argument to onBootCommand.
constexpr char kBootClr[] = "clr";
constexpr char kBootStp[] = "stp";
constexpr char kBootRun[] = "run";

constexpr auto Command = HandlerRule::Command;
constexpr auto AnyTime = HandlerRule::AnyTime;

// An entry ties a control name to its rule and function. Names should be unique, as the lookup
// takes the first match; the order has no other effect. AnyTime is for entries that must work
// during a running operation, such as Cancel and Exit, and for settings that may be changed
// meanwhile. A new entry that talks to the controller belongs under Command.
const MainHandler kHandlers[] = {
    {c::Download, Command, onDownload},
    {c::Upload, Command, onUpload},
    {c::Verify, Command, onVerify},
    {c::Run, Command, thenCloseIfPending<DoRun>},
    {c::Stop, Command, thenCloseIfPending<DoStop>},
    {c::Identity, Command, thenCloseIfPending<DoIdentity>},
    {c::Cancel, AnyTime, onCancel},
    {c::mnuLoadCfg, Command, onLoadConfig},
    {c::mnuSaveCfg, Command, onSaveConfig},
    {c::mnuTestChecksum, Command, onTestChecksum},
    {c::mnuAddChecksum, Command, onAddChecksum},
    {c::mnuBinHexToH86, Command, onBinToH86},
    {c::mnuLgToTxt, Command, onLgToTxt},
    {c::mnuExit, AnyTime, onExit},
    {c::mnuRS232, Command, onInterface<ifRs232>},
    {c::mnuUSB, Command, onInterface<ifUsb>},
    {c::mnuCAN, Command, onInterface<ifCan>},
    {c::mnuProtSystem1, Command, onProtocol<pvVorplex>},
    {c::mnuProtSystem2, Command, onProtocol<pvC167>},
    {c::mnuProtSystem3, Command, onProtocol<pvTricore>},
    {c::mnuProtSystem3m, Command, onConnectController<false>},
    {c::mnuProtSystem3s, Command, onConnectController<true>},
    {c::mnuBootstrap, Command, onBootstrap},
    {c::mnuBootstrapAuto, Command, onBootstrapAuto},
    {c::mnuWithCRC, AnyTime, onCrcChoice<true>},
    {c::mnuNoCRC, AnyTime, onCrcChoice<false>},
    {c::mnuH86LineLen, Command, onH86LineLength},
    {c::mnuShowCommands, AnyTime, onShowCommands},
    {c::mnuAskBeforeDownload, AnyTime, onAskBeforeDownload},
    {c::mnuToolTips, AnyTime, onToolTips},
    {c::mnuWelcomeGoodBye, AnyTime, onWelcomeGoodBye},
    {c::mnuGotoBootloader, Command, onGotoBootloader},
    {c::mnuGotoBootstrapLoader, Command, thenCloseIfPending<DoGotoBootstrapLoader>},
    {c::mnuGotoRuntimeSystem, Command, thenCloseIfPending<DoGotoRuntimeSystem>},
    {c::mnuResetWarm, Command, onReset<0>},
    {c::mnuResetCold, Command, onReset<1>},
    {c::mnuResetHard, Command, onReset<2>},
    {c::mnuTargetId, Command, onTargetId},
    {c::mnuHelpAbout, Command, onAbout},
    {c::mnuHelp, Command, onAbout},
    {c::mnuTrace, Command, onSwitchedDiagnosis<DiagnosisWindow::Trace, &ProtocolState::gTraceEnabled>},
    {c::mnuBreakpoint, Command, onSwitchedDiagnosis<DiagnosisWindow::Breakpoints, &ProtocolState::gBreakpointsEnabled>},
    {c::mnuCodeCoverage, Command, onCodeCoverage},
    {c::mnuSerTerminal, Command,
     onSwitchedDiagnosis<DiagnosisWindow::SerTerminal, &ProtocolState::gSerTerminalEnabled>},
    {c::mnuComDump, Command, onSwitchedDiagnosis<DiagnosisWindow::ComDump, &ProtocolState::gComDumpEnabled>},
    {c::mnuFileSystem, Command, onFileSystem},
    {c::mnuDump, Command, onDiagnosis<DiagnosisWindow::Memory>},
    {c::mnuPLCInfo, Command, onDiagnosis<DiagnosisWindow::PlcInformation>},
    {c::mnuSystemData, Command, inConnection<systemData>},
    {c::mnuSystemStatistic, Command, inConnection<systemStatistic>},
    {c::mnuPassword, Command, onPassword},
    {c::mnuFileOptions, Command, onFileOptions},
    {c::mnuBootClr, Command, onBootCommand<kBootClr>},
    {c::mnuBootStp, Command, onBootCommand<kBootStp>},
    {c::mnuBootRun, Command, onBootCommand<kBootRun>},
};

} // namespace

// A view of the static table, so it stays valid for as long as the program runs.
std::span<const MainHandler> MainHandlers() { return kHandlers; }

void RunMainHandler(std::string_view control, HandlerWindow& window)
{
    const auto* handler = std::ranges::find(kHandlers, control, &MainHandler::control);
    // A name without an entry is ignored silently.
    if (handler == std::end(kHandlers))
        return;
    // Keeps a second command from starting while one is still running; AnyTime entries pass, which
    // is how Cancel reaches the running one.
    if (handler->rule == HandlerRule::Command && gBusy)
        return;
    handler->run(window);
}

} // namespace plclink
