// What the main window's buttons and menu entries do, without widgets: one handler per control, run
// under the busy rule (while an operation runs only the check-mark entries, Cancel and Exit act) and,
// where it ran an operation, closing the window afterwards when a close waited.
#pragma once
#include "plclink/lifecycle/LifecycleWindow.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/MainWindowServices.h"

#include <span>
#include <string>
#include <string_view>

namespace plclink {

enum class DiagnosisWindow {
    Memory,
    PlcInformation,
    SystemData,
    SystemStatistic,
    Trace,
    Breakpoints,
    SerTerminal,
    ComDump,
    FileSystem
};

// Everything a handler needs of the main window, so a test's stand-in offers exactly that; the link
// core that the handlers call reaches the window through its own services.
class HandlerWindow : public LifecycleWindow {
public:
    virtual WindowControls& controls() = 0;
    virtual WindowDialogs& dialogs() = 0;

    // The file dialog: true when a file was chosen, which is then gCurrentFile.
    virtual bool chooseFile(const std::string& filter, const std::string& extension, bool save) = 0;
    // The binary-options dialog, modal; cancelling it requests the cancel.
    virtual void showBinaryOptions() = 0;
    // The lines of a command file run as commands.
    virtual void runCommandFile(const std::string& path) = 0;
    virtual void readConfigFile(const std::string& path) = 0;
    virtual void writeConfigFile(const std::string& path) = 0;
    virtual void focusRun() = 0;
    virtual void showAbout() = 0;
    // The settings window of the interface: 0 RS232, 1 USB, 2 CAN.
    virtual void showInterfaceSettings(LinkInterface interface) = 0;
    // A diagnosis window over the main window; the memory window returns only when it has closed.
    virtual void showDiagnosis(DiagnosisWindow diagnosis) = 0;
    // The list-file window in code-coverage mode on the list file.
    virtual void showCodeCoverage(const std::string& listFile) = 0;
    // Not waited for.
    virtual void showPasswordDialog() = 0;
    virtual void showFileOptions() = 0;
    // The boot command ("clr", "stp" or "run") through its dialog, until it has ended; the caller
    // holds gBusy.
    virtual void sendBootCommand(const std::string& command) = 0;
};

enum class HandlerRule {
    Command, // does nothing while an operation runs
    AnyTime, // check-mark entries, Cancel and Exit
};

struct MainHandler {
    std::string_view control; // a button's or menu entry's name (ControlNames.h), or mnuHelp
    HandlerRule rule;
    void (*run)(HandlerWindow& window);
};

// Every control that has a handler.
std::span<const MainHandler> MainHandlers();
// Runs the control's handler under the busy rule; nothing for a control without one.
void RunMainHandler(std::string_view control, HandlerWindow& window);

} // namespace plclink
