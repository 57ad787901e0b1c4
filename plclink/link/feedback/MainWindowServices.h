// What the link core drives on PlcLink's main window, one interface per group of controls. frmMain
// implements them all; each caller asks for the group it needs, so a test stand-in overrides only
// what its test checks.
#pragma once
#include "platform/tick/Tick.h"

#include <cstdint>
#include <string>

namespace plclink {

enum class MainTimer { Timer1, Timer2, Timer3 };

// The two controls that live in panels of the status bar.
enum class StatusBarControl { Counter, ProgressBar1 };

// The window's clock, event pump and timers.
class WindowEventLoop {
public:
    virtual ~WindowEventLoop() = default;

    // The millisecond clock that the window's timers run on.
    virtual const platform::Clock& clock() const = 0;
    // Runs the pending window events (timer ticks, port events, clicks); may sleep until one arrives.
    virtual void processEvents() = 0;
    // Runs the pending window events without waiting for more.
    virtual void processPendingEvents() { processEvents(); }

    // Timer1 and Timer2 call OnTimer1Tick / OnTimer2Tick when they fire, Timer3 OnTimer3Tick.
    virtual void startTimer(MainTimer timer, std::uint32_t intervalMs) = 0;
    virtual void stopTimer(MainTimer timer) = 0;
    virtual bool timerRunning(MainTimer timer) const = 0;
};

// The status bar's text, the progress bar and the counter.
class WindowStatusBar {
public:
    virtual ~WindowStatusBar() = default;

    virtual void setStatusText(const std::string& text) = 0;
    virtual float progressMaximum() const = 0;
    virtual void setProgressMaximum(float maximum) = 0;
    virtual void setProgressValue(float value) = 0;
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setCounterText(const std::string& text) = 0;
    virtual void setCounterVisible(bool visible) = 0;
    // Shows the control's status-bar panel and moves the control into it (4 px from the panel's top,
    // its left edge and width, the bar's height less 6 px). Must not fail.
    virtual void placeInStatusBar(StatusBarControl control) = 0;
};

// Menu entries, buttons and their tool tips, by the names in ControlNames.h; a name the window does
// not have is a programming error that the window reports.
class WindowControls {
public:
    virtual ~WindowControls() = default;

    // Download, Upload, Verify, Run, Stop and Identity together.
    virtual void setCommandButtonsEnabled(bool enabled) = 0;
    virtual void setCancelEnabled(bool enabled) = 0;
    virtual void setCancelCaption(const std::string& caption) = 0;

    virtual void setMenuChecked(const std::string& entry, bool checked) = 0;
    virtual bool menuChecked(const std::string& entry) const = 0;
    virtual void setMenuVisible(const std::string& entry, bool visible) = 0;
    virtual void setToolTip(const std::string& control, const std::string& text) = 0;
};

// Modal message boxes and the mouse pointer.
class WindowDialogs {
public:
    virtual ~WindowDialogs() = default;

    // The style is the platform's buttons-and-icon code (MsgBoxStyle), the result the code of the
    // pressed button (MsgBoxResult).
    virtual int messageBox(const std::string& text, int style, const std::string& title) = 0;
    // The hourglass mouse pointer on or off.
    virtual void setBusyPointer(bool busy) = 0;
    // Without a display the text goes to standard error, for what a scripted run must learn beyond
    // its boxes; nothing with a display, whose status bar and command marks tell it.
    virtual void tellWithoutDisplay(const std::string& text) { (void)text; }
    // The same for a transfer's progress, which the next such line replaces: on a terminal rewritten in
    // place until the last, which ends it and may repeat the line before.
    virtual void tellProgressWithoutDisplay(const std::string& text, bool last)
    {
        (void)text;
        (void)last;
    }
};

// The whole main window.
class MainWindowServices : public WindowEventLoop,
                           public WindowStatusBar,
                           public WindowControls,
                           public WindowDialogs {};

} // namespace plclink
