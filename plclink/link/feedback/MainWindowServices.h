// What the link core drives on PlcLink's main window. frmMain implements it; tests use a headless fake.
#pragma once
#include "platform/tick/Tick.h"

#include <cstdint>
#include <string>

namespace platform {
class CommControl;
}

namespace plclink {

enum class MainTimer { Timer1, Timer2, Timer3 };

// The two controls that live in panels of the status bar.
enum class StatusBarControl { Counter, ProgressBar1 };

class MainWindowServices {
public:
    virtual ~MainWindowServices() = default;

    // The millisecond clock that the window's timers run on.
    virtual const platform::Clock& clock() const = 0;
    // Runs the pending window events (timer ticks, port events, clicks); may sleep until one arrives.
    virtual void processEvents() = 0;

    // Timer1 and Timer2 call OnTimer1Tick / OnTimer2Tick when they fire, Timer3 OnTimer3Tick.
    virtual void startTimer(MainTimer timer, std::uint32_t intervalMs) = 0;
    virtual void stopTimer(MainTimer timer) = 0;
    virtual bool timerRunning(MainTimer timer) const = 0;

    virtual void setStatusText(const std::string& text) = 0;
    // Download, Upload, Verify, Run, Stop and Identity together.
    virtual void setCommandButtonsEnabled(bool enabled) = 0;
    virtual void setCancelEnabled(bool enabled) = 0;
    virtual void setCancelCaption(const std::string& caption) = 0;

    virtual float progressMaximum() const = 0;
    virtual void setProgressMaximum(float maximum) = 0;
    virtual void setProgressValue(float value) = 0;
    virtual void setProgressVisible(bool visible) = 0;
    virtual void setCounterText(const std::string& text) = 0;
    virtual void setCounterVisible(bool visible) = 0;
    // Shows the control's status-bar panel and moves the control into it (4 px from the panel's top,
    // its left edge and width, the bar's height less 6 px). Must not fail.
    virtual void placeInStatusBar(StatusBarControl control) = 0;

    // Menu entries and buttons by their control names ("mnuNoCRC", "Download", ...).
    virtual void setMenuChecked(const std::string& entry, bool checked) = 0;
    virtual bool menuChecked(const std::string& entry) const = 0;
    virtual void setMenuVisible(const std::string& entry, bool visible) = 0;
    virtual void setToolTip(const std::string& control, const std::string& text) = 0;

    // A modal message box: the style is the platform's buttons-and-icon code (MsgBoxStyle), the result
    // the code of the pressed button (MsgBoxResult).
    virtual int messageBox(const std::string& text, int style, const std::string& title) = 0;
    // The hourglass mouse pointer on or off.
    virtual void setBusyPointer(bool busy) = 0;

    // The serial-port controls: MSComm1 for RS232, MSComm2 for the USB virtual COM port.
    virtual platform::CommControl& MSComm1() = 0;
    virtual platform::CommControl& MSComm2() = 0;
};

// The window the feedback helpers act on; nullptr (the default) makes them do nothing and waits end at once.
void SetMainWindow(MainWindowServices* window);
MainWindowServices* MainWindow();

} // namespace plclink
