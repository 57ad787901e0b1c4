// The main window's side of the handlers for their tests: every call noted in order, the file
// dialog answering with the file the test chose, the controls and dialogs those of the test's window.
#pragma once
#include "plclink/app/MainHandlers.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"

#include <optional>
#include <string>
#include <vector>

namespace plclink::test {

// Stands in for the main window by turning each window action a handler asks for into a line of
// text in calls, so a test can compare both the actions and their order. Controls and dialogs are
// passed on to the test's own window, which is why message boxes are found there and not in calls.
// The file dialog is the one action with a prepared answer, taken from chosen.
class FakeHandlerWindow final : public HandlerWindow {
public:
    // Keeps only a reference, so the window must outlive this object; a fixture that inherits its
    // window and declares this as a member meets that, as members are destroyed before the base.
    explicit FakeHandlerWindow(MainWindowServices& window) : m_window(window) {}

    WindowControls& controls() override { return m_window; }
    WindowDialogs& dialogs() override { return m_window; }

    // The call and its extension are noted before the answer is decided, so a cancelled dialog
    // leaves a trace too. Only a chosen file changes gCurrentFile; on cancel it keeps its former
    // value.
    bool chooseFile(const std::string& filter, const std::string& extension, bool save) override
    {
        note(std::string(save ? "save " : "open ") + filter);
        extensions.push_back(extension);
        if (!chosen)
            return false;
        gCurrentFile = *chosen;
        return true;
    }
    void showBinaryOptions() override { note("showBinaryOptions"); }
    void runCommandFile(const std::string& path) override { note("runCommandFile " + path); }
    void readConfigFile(const std::string& path) override { note("readConfigFile " + path); }
    void writeConfigFile(const std::string& path) override { note("writeConfigFile " + path); }
    void focusRun() override { note("focusRun"); }
    void showAbout() override { note("showAbout"); }
    void showInterfaceSettings(LinkInterface interface) override
    {
        note("showInterfaceSettings " + std::to_string(interface));
    }
    void showDiagnosis(DiagnosisWindow diagnosis) override { note("showDiagnosis " + std::to_string(int(diagnosis))); }
    void showCodeCoverage(const std::string& listFile) override { note("showCodeCoverage " + listFile); }
    void showPasswordDialog() override { note("showPasswordDialog"); }
    void showFileOptions() override { note("showFileOptions"); }
    void sendBootCommand(const std::string& command) override
    {
        // The suffixes capture gBusy and the cancel request at the moment of the call, as a test
        // looking afterwards could find them changed. With both set, command X is noted as
        // "sendBootCommand X busy cancelled".
        note("sendBootCommand " + command + (gBusy ? " busy" : "") +
             (ProgramCancelRequest().requested() ? " cancelled" : ""));
    }
    void showWelcome() override { note("showWelcome"); }
    void closeWelcome() override { note("closeWelcome"); }
    void showGoodBye() override { note("showGoodBye"); }
    void showMainWindow() override { note("showMainWindow"); }
    void focusDownload() override { note("focusDownload"); }
    void closeMainWindow() override { note("closeMainWindow"); }
    void unloadWindows() override { note("unloadWindows"); }
    bool hasDisplay() const override { return true; }

    // The file the dialog gives; none: the dialog is cancelled.
    std::optional<std::string> chosen;
    // Grows in call order and is not emptied here; a test comparing one handler among several
    // clears it first.
    std::vector<std::string> calls;
    std::vector<std::string> extensions; // the extension each file dialog was given

private:
    void note(const std::string& call) { calls.push_back(call); }

    MainWindowServices& m_window;
};

} // namespace plclink::test
