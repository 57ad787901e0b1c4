// The feedback of a run with the main window: it shows what it is told on the window's controls.
#pragma once
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MainWindowServices.h"

namespace plclink {

class WindowFeedback : public Feedback {
public:
    explicit WindowFeedback(WindowControls& window) : m_window(window) {}

    void stateChanged(ShownState shown) override;

private:
    WindowControls& m_window;
};

// The window's feedback installed while it lives, the silent one again after.
class InstalledWindowFeedback {
public:
    explicit InstalledWindowFeedback(WindowControls& window) : m_feedback(window) { InstallFeedback(&m_feedback); }
    ~InstalledWindowFeedback() { InstallFeedback(nullptr); }
    InstalledWindowFeedback(const InstalledWindowFeedback&) = delete;
    InstalledWindowFeedback& operator=(const InstalledWindowFeedback&) = delete;

private:
    WindowFeedback m_feedback;
};

} // namespace plclink
