// What the link, the transfers and the operations tell whoever runs them, so that they report to an
// object rather than reach for a window: the program's window (app/feedback), none, or a test's
// record (testing/RecordingFeedback.h).
#pragma once
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/MainWindowServices.h"

#include <cstdint>
#include <functional>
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

    // A text longer than 55 characters shows its first 55 followed by " ... ". An empty text leaves a
    // failure standing.
    void showStatus(const std::string& text);
    // What failed, shown until the next text that is not empty replaces it.
    void showFailureStatus(const std::string& text);
    // The six command buttons and Cancel on or off together.
    void enableCommandButtons(bool enabled);
    // The hourglass mouse pointer on or off.
    void setBusyPointer(bool busy);

    // The bar and the counter; beyond the maximum they show the maximum.
    void showProgress(std::int32_t maximum);
    void updateProgress(std::int32_t position, std::int32_t shown);
    void hideProgress();
    // The progress display of transfers, driven by ProgressStep codes; a step out of order changes
    // nothing, and the erase shows only in variant 3.
    void showTransferProgress(ProtocolVariant variant, std::uint8_t step, std::int32_t count, const std::string& text);
    // The busy animation: maximum-1 down to 0, then the maximum again. Timer3 runs it, each tick a step
    // without restart.
    void stepBusyProgress(bool restart);
    void startBusyTimer(std::uint32_t intervalMs);
    void stopBusyTimer();
    // What the operation under way moved and took since its busy state began: "262144 bytes in
    // 134.2 s", "in 0.4 s". Without a display each shown bar's progress is told as well, a line at most
    // every two seconds once the transfer ran that long.
    std::string operationSummary() const;
    // How many boxes were shown and outcomes told in their place so far; a command run compares two
    // counts to learn whether its action said how it ended.
    std::size_t outcomesTold() const;

    // Exclamation icon and OK; shows nothing and gives "" once the cancel is requested. Else the result
    // code as text.
    std::string showWarning(const std::string& text);
    // OK without icon; shows nothing and gives "" while gActionCommand is set, where a run without a
    // display tells the text with the bytes and time of the operation (operationSummary).
    std::string showInfo(const std::string& text);
    // Cancel requested: mbNone without asking; a preset gAutoAnswer: that answer without asking (told
    // without a display); else the box.
    int askUser(const std::string& text, int buttons);
    // A Yes/No question under its own title, always asked: it decides about a file or a start, which a
    // preset automatic answer must not. mbNone without a window.
    int askQuestion(const std::string& text, const std::string& title);
    // A box under its own title, shown whatever the cancel request and the presets say: an answer the
    // user asked for, which a command run waits for too. mbNone without a window.
    int showBox(const std::string& text, int style, const std::string& title);
    // Without a display, a line "PlcLink: " + text on standard error; nothing with one. For a wait that
    // a scripted run would otherwise sit through unknowing.
    void tellWithoutDisplay(const std::string& text);
    // Told without a display when the wait may last longer than kToldWaitMs: "WHAT may take up to N s",
    // a part of a second counted whole.
    void tellLongWait(const std::string& what, std::uint32_t upToMs);

    // Waits on Timer1 for the duration; a cancel does not end it. A wait or time-out that runs on
    // Timer1 while this one waits (an event handler inside the wait) does not end it early, and when
    // this wait ends, a time-out it interrupted gets its own remaining time back. Without a window it
    // ends at once.
    void waitMs(std::uint32_t durationMs);
    // The same, ended early once `over` holds (looked at after each event round).
    void waitMsUnless(std::uint32_t durationMs, const std::function<bool()>& over);
    // The same on Timer2, for code that can run during a Timer1 wait (port events, the BCAN card reset).
    void waitMsTimer2(std::uint32_t durationMs);
    // Arms Timer1 and returns; receive loops poll gTimer1Elapsed (and the cancel request) while they
    // process events. Without a window the time is over at once.
    void startTimeout(std::uint32_t durationMs);
    // With reset: remembers now and gives false. Otherwise true once at least `seconds` second
    // boundaries lie between the remembered time and now.
    bool checkElapsedSeconds(int seconds, bool reset);
    // The window's events; processWindowEvents may sleep until one arrives, the pending form does not.
    void processWindowEvents();
    void processPendingWindowEvents();

private:
    friend class BusyHold;
    // True: the six command buttons off, Cancel on with "Cancel", the cancel request cleared. False:
    // buttons and Cancel on, Cancel reads "Exit"; the cancel request stays as it is. The flag gBusy is
    // the holds' own (BusyHold.h).
    void showBusyState(bool busy);

    MainWindowServices* m_window;
};

// The feedback of the running program, which the operations it starts are handed in their link
// context (StartLink) and its windows and timers report through; nullptr puts the one without a
// window back.
void InstallFeedback(Feedback* feedback);
Feedback& InstalledFeedback();
// InstalledFeedback().stateChanged(shown).
void StateChanged(ShownState shown);

} // namespace plclink
