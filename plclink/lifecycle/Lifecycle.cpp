#include "plclink/lifecycle/Lifecycle.h"

#include "platform/comm/CommControl.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/BitOps.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/feedback/StatusDisplay.h"
#include "plclink/link/protocol/Interface.h"
#include "plclink/link/protocol/ProtocolSwitch.h"

#include <cerrno>

#include <sys/stat.h>

namespace plclink {

namespace {

namespace controls = plclink::controls;

constexpr std::uint32_t kWelcomeMs = 2000;
constexpr std::uint32_t kShowBeforeRunMs = 20;
constexpr std::uint32_t kGoodByeStepMs = 100;
constexpr int kGoodByeSteps = 20;

void setMenuDefaults(WindowControls& c)
{
    c.setCancelCaption("Exit");
    for (const auto& [entry, checked] : {
             std::pair{controls::mnuRS232, true},
             {controls::mnuUSB, false},
             {controls::mnuCAN, false},
             {controls::mnuWithCRC, gWithCrc},
             {controls::mnuNoCRC, !gWithCrc},
             {controls::mnuWelcomeGoodBye, gWelcomeGoodBye},
             {controls::mnuToolTips, gShowToolTips},
             {controls::mnuAskBeforeDownload, gAskBeforeDownload},
             {controls::mnuShowCommands, gShowCommandProcessingChecked},
         })
        c.setMenuChecked(entry, checked);
}

void setSerialPortDefaults(SerialPorts& ports)
{
    platform::CommControl& rs232 = ports.MSComm1();
    rs232.setCommPort(1);
    rs232.setSettings("57600,n,8,1");
    rs232.setHandshaking(platform::comNone);
    rs232.setRTSEnable(false);
    platform::CommControl& usb = ports.MSComm2();
    usb.setCommPort(1);
    usb.setSettings("57600,n,8,1");
    usb.setHandshaking(platform::comRTS);
    usb.setRTSEnable(true);
}

// The shut-down once no operation runs; why DOWNLOAD.CFG was to be written and could not be.
std::optional<std::string> shutDown(LifecycleWindow& window, StartUpConfig& config, bool writeConfig)
{
    const bool goodBye = gWelcomeGoodBye && window.hasDisplay();
    if (goodBye && gWindowVisible)
        window.showGoodBye();
    const std::optional<std::string> notWritten =
        writeConfig ? config.writeConfigFile(AppFolderPath(kConfigFileName)) : std::nullopt;
    CloseAllInterfaces(StartLink());
    if (WindowEventLoop* loop = InstalledFeedback().eventLoop())
        for (const MainTimer t : {MainTimer::Timer1, MainTimer::Timer2, MainTimer::Timer3})
            loop->stopTimer(t);
    if (goodBye)
        for (int step = 0; step < kGoodByeSteps && !ProgramCancelRequest().requested(); ++step)
            InstalledFeedback().waitMs(kGoodByeStepMs);
    window.unloadWindows();
    return notWritten;
}

// A name that holds something: a file, or what cannot be read as one (a loop of links, a file behind
// a folder this user may not search), which the reading then names with its reason. Only a name that
// holds nothing, or a link to nothing, stands for an absent file.
bool nameHoldsSomething(const std::string& path)
{
    struct stat status {};
    return ::stat(path.c_str(), &status) == 0 || errno != ENOENT;
}

// A start that leaves the window open for the user. Without a display there is no user to close it,
// so the process ends as that close would at once; a start without words has no settings to keep and
// writes nothing, and fails when DOWNLOAD.CFG was not read whole (configHeld). The closing line names
// what ran besides the settings (plainCommands).
std::optional<int> leaveWindowOpen(LifecycleWindow& window, StartUpConfig& config, bool wordsGiven, bool configHeld,
                                   const std::vector<std::string>& plainCommands = {})
{
    if (window.hasDisplay())
        return std::nullopt;
    const std::string configPath = AppFolderPath(kConfigFileName);
    const bool keep = wordsGiven && gWriteConfig;
    const std::optional<std::string> notWritten = shutDown(window, config, keep);
    std::string noAction = "no action word";
    for (std::size_t i = 0; i < plainCommands.size(); ++i)
        noAction += (i == 0 ? "; ran " : " ") + plainCommands[i];
    if (!wordsGiven && configHeld)
        InstalledFeedback().tellWithoutDisplay("the settings in " + configPath +
                                               " were not read whole; without a display nothing more is done");
    else if (!wordsGiven)
        InstalledFeedback().tellWithoutDisplay(
            "without a display there is nothing to do without an action word; see plclink --help");
    else if (notWritten)
        InstalledFeedback().tellWithoutDisplay(noAction + "; the settings could not be written to " + configPath +
                                               ": " + *notWritten);
    else if (keep)
        InstalledFeedback().tellWithoutDisplay(noAction + "; settings kept in " + configPath);
    else
        InstalledFeedback().tellWithoutDisplay(noAction + "; settings not kept (/NOWRITECFG)");
    gExitCode = notWritten || (!wordsGiven && configHeld) ? 1 : 0;
    return gExitCode;
}

} // namespace

void SetStartUpDefaults()
{
    ResetGlobalState();
    gBootstrapFile1 = AppFolderPath("LD1Z512_32.H86");
    gBootstrapFile2 = AppFolderPath("LD2Z512_32.H86");
    gBootstrapFile3 = AppFolderPath("LD3Z512_32.H86");
    if (WindowControls* c = InstalledFeedback().controls())
        setMenuDefaults(*c);
    if (SerialPorts* ports = ProgramSerialPorts())
        setSerialPortDefaults(*ports);
    SelectProtocolVariant(pvC167);
    // The reset state is variant 2 already, so the switch sees no change and leaves node 0 as it is.
    FitCanSettingsToVariant(gProtocolVariant);
    gScanFrom = "0";
    gScanTo = gProtocolVariant == pvVorplex ? "30" : "127";
    InitShiftRoutines();
}

std::optional<int> RunStartUp(LifecycleWindow& window, StartUpConfig& config, const std::vector<std::string>& arguments)
{
    SetStartUpDefaults();
    const std::string startFolder = CurrentFolder();
    TryChangeDir(AppFolder());
    const std::string configPath = AppFolderPath(kConfigFileName);
    const bool configHeld = nameHoldsSomething(configPath) && !config.readConfigFile(configPath);
    PlaceCounterInStatusBar();
    PlaceProgressBarInStatusBar();
    StateChanged(ShownState::ToolTips);
    if (gWelcomeGoodBye && window.hasDisplay()) {
        window.showWelcome();
        InstalledFeedback().waitMs(kWelcomeMs);
        window.closeWelcome();
    }
    if (!arguments.empty())
        config.parseCommandLine(arguments, startFolder);
    gInterfaceReady = true;
    if (!config.commandsQueued())
        return leaveWindowOpen(window, config, !arguments.empty(), configHeld);

    std::optional<BusyHold> busy(std::in_place);
    if (gWindowVisible) {
        window.showMainWindow();
        InstalledFeedback().waitMs(kShowBeforeRunMs);
    }
    const CommandRunResult run = config.runQueuedCommands();
    // A run that a signal stopped did not fail: it ended as told.
    if (const int signal = ProgramStopSignal()) {
        InstalledFeedback().tellWithoutDisplay(InterruptedText());
        CloseInterface(StartLink());
        busy.reset();
        gExitCode = 128 + signal;
        return gExitCode;
    }
    if (run.failed)
        gExitCode = 1;
    if (gWindowVisible)
        window.focusDownload();
    // A window that no one sees cannot be used after a failed run: the run ends the process.
    const bool unseenFailure = run.failed && !window.hasDisplay();
    if (unseenFailure)
        InstalledFeedback().tellWithoutDisplay(run.failure);
    const bool ends = run.actionRan || unseenFailure;
    if (ends)
        CloseInterface(StartLink());
    busy.reset();
    return ends ? std::optional<int>(gExitCode) : leaveWindowOpen(window, config, true, configHeld, run.plainCommands);
}

bool RunShutDown(LifecycleWindow& window, StartUpConfig& config)
{
    if (gBusy) {
        ProgramCancelRequest().request();
        gClosePending = true;
        return false;
    }
    // The window's close ends the program also when DOWNLOAD.CFG cannot be written, saying why: the
    // settings made in this run, a password among them, are not kept.
    if (const std::optional<std::string> notWritten = shutDown(window, config, gWriteConfig))
        InstalledFeedback().showWarning(AppFolderPath(kConfigFileName) + " could not be written: " + *notWritten);
    return true;
}

void CloseIfPending(LifecycleWindow& window)
{
    if (gClosePending)
        window.closeMainWindow();
}

} // namespace plclink
