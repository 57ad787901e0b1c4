// The main window of a test that checks little of it: it stands in as the main window, and its
// feedback as the installed one, while it lives, and every control does nothing until the test overrides it. A control name the real window
// does not have throws, so a mistyped name fails the test instead of passing unnoticed.
#pragma once
#include "plclink/app/feedback/WindowFeedback.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/link/feedback/MainWindowServices.h"

#include <stdexcept>
#include <string>

namespace plclink::test {

class WindowStub : public MainWindowServices {
public:
    WindowStub() { installFeedback(); }
    ~WindowStub() override { InstallFeedback(nullptr); }
    WindowStub(const WindowStub&) = delete;
    WindowStub& operator=(const WindowStub&) = delete;

    // A clock that stands still and timers that never fire.
    const platform::Clock& clock() const override { return m_stoppedClock; }
    void processEvents() override {}
    void startTimer(MainTimer, std::uint32_t) override {}
    void stopTimer(MainTimer) override {}
    bool timerRunning(MainTimer) const override { return false; }

    void setStatusText(const std::string&) override {}
    float progressMaximum() const override { return 100; }
    void setProgressMaximum(float) override {}
    void setProgressValue(float) override {}
    void setProgressVisible(bool) override {}
    void setCounterText(const std::string&) override {}
    void setCounterVisible(bool) override {}
    void placeInStatusBar(StatusBarControl) override {}

    void setCommandButtonsEnabled(bool) override {}
    void setCancelEnabled(bool) override {}
    void setCancelCaption(const std::string&) override {}
    void setMenuChecked(const std::string& entry, bool) override { requireMenuEntry(entry); }
    bool menuChecked(const std::string& entry) const override
    {
        requireMenuEntry(entry);
        return false;
    }
    void setMenuVisible(const std::string& entry, bool) override { requireMenuEntry(entry); }
    void setToolTip(const std::string& control, const std::string&) override { requireButton(control); }

    int messageBox(const std::string&, int, const std::string&) override { return 1; }
    void setBusyPointer(bool) override {}

    // Installs this window's feedback again, after a test's code installed another.
    void installFeedback() { InstallFeedback(&m_feedback); }

protected:
    static void requireMenuEntry(const std::string& entry)
    {
        if (!controls::IsMenuEntry(entry))
            throw std::invalid_argument("the main window has no menu entry \"" + entry + "\"");
    }
    static void requireButton(const std::string& control)
    {
        if (!controls::IsButton(control))
            throw std::invalid_argument("the main window has no button \"" + control + "\"");
    }

private:
    platform::ManualClock m_stoppedClock{0};
    // What the link reports lands on this window, as on the program's.
    WindowFeedback m_feedback{*this};
};

} // namespace plclink::test
