// What the link, the transfers and the operations tell whoever runs them, so that they report to an
// object rather than reach for a window: the program's window (app/feedback), none, or a test's
// record (testing/RecordingFeedback.h).
#pragma once
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/MainWindowServices.h"

#include <cstdint>
#include <string>

namespace plclink {

// A part of the settings and state that the window shows. Each names what today's code redraws after
// that change and nothing more, since the other marks may stand as the user left them.
enum class ShownState {
    Interface,        // the interface marks
    ProtocolMenus,    // the variant's marks, the entries the variant and the service switches show, the bootstrap marks
    ToolTips,         // the command and coverage buttons' tips, after gShowToolTips
    WithCrcMark,      // "With CRC" alone
    CrcChoice,        // "With CRC" and "No CRC"
    ShowCommandsMark, // "Show Command Processing"
    AskBeforeDownloadMark,
    WelcomeGoodByeMark,
    ToolTipsMark,
    H86LineLengthMark, // "32 Bytes H86 Record Length"
};

// Reports on the main window it is given; without one (nullptr) it shows nothing, asks nothing
// (mbNone) and its waits end at once. The rules (texts, cuts, suppressions, preset answers) are the
// same for every form; a form changes what a report reaches.
class Feedback {
public:
    explicit Feedback(MainWindowServices* window = nullptr) : m_window(window) {}
    virtual ~Feedback() = default;
    Feedback(const Feedback&) = delete;
    Feedback& operator=(const Feedback&) = delete;

    // The window and its groups; nullptr without a window.
    MainWindowServices* window() const { return m_window; }
    WindowEventLoop* eventLoop() const { return m_window; }
    WindowStatusBar* statusBar() const { return m_window; }
    WindowControls* controls() const { return m_window; }
    WindowDialogs* dialogs() const { return m_window; }

    // The state that `shown` names has changed; the window's form redraws what shows it.
    virtual void stateChanged(ShownState shown) { (void)shown; }

    // Status text and busy state: as ShowStatus, ShowFailureStatus, SetBusyState (StatusDisplay.h).
    void showStatus(const std::string& text);
    void showFailureStatus(const std::string& text);
    void setBusyState(bool busy);
    // The six command buttons and Cancel on or off together.
    void enableCommandButtons(bool enabled);
    // The hourglass mouse pointer on or off.
    void setBusyPointer(bool busy);

    // Progress: as ShowProgress, UpdateProgress, HideProgress, ShowTransferProgress (StatusDisplay.h).
    void showProgress(std::int32_t maximum);
    void updateProgress(std::int32_t position, std::int32_t shown);
    void hideProgress();
    void showTransferProgress(ProtocolVariant variant, std::uint8_t step, std::int32_t count, const std::string& text);
    // The busy animation and its timer: as StepBusyProgress (StatusDisplay.h), StartBusyTimer and
    // StopBusyTimer (Waits.h).
    void stepBusyProgress(bool restart);
    void startBusyTimer(std::uint32_t intervalMs);
    void stopBusyTimer();

    // Messages and questions: as ShowWarning, ShowInfo, AskUser, AskQuestion (MessageBoxes.h).
    std::string showWarning(const std::string& text);
    std::string showInfo(const std::string& text);
    int askUser(const std::string& text, int buttons);
    int askQuestion(const std::string& text, const std::string& title);
    // A box under its own title, shown whatever the cancel request and the presets say: an answer the
    // user asked for, which a command run waits for too. mbNone without a window.
    int showBox(const std::string& text, int style, const std::string& title);
    // Told without a display: as TellWithoutDisplay, TellLongWait (MessageBoxes.h).
    void tellWithoutDisplay(const std::string& text);
    void tellLongWait(const std::string& what, std::uint32_t upToMs);

    // The event pump and timers the waits run on: as WaitMs, WaitMsTimer2, StartTimeout, CheckElapsedSeconds,
    // ProcessWindowEvents,
    // ProcessPendingWindowEvents (Waits.h).
    void waitMs(std::uint32_t durationMs);
    void waitMsTimer2(std::uint32_t durationMs);
    void startTimeout(std::uint32_t durationMs);
    bool checkElapsedSeconds(int seconds, bool reset);
    void processWindowEvents();
    void processPendingWindowEvents();

private:
    MainWindowServices* m_window;
};

// The feedback of the running program until each caller is handed its own; nullptr puts the one
// without a window back. The free functions of StatusDisplay.h, MessageBoxes.h and Waits.h, and the
// window accessors of MainWindowServices.h, report through it.
void InstallFeedback(Feedback* feedback);
Feedback& InstalledFeedback();
// InstalledFeedback().stateChanged(shown).
void StateChanged(ShownState shown);

} // namespace plclink
