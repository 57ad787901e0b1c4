// The busy state of the operation under way, which only its holds write: gBusy is set while one
// lives. Holds nest, so an operation that runs another inside it (a handler's download, a command
// run's commands) stays busy until it ends itself, and a command started meanwhile returns at once.
#pragma once
#include "plclink/link/feedback/Feedback.h"

#include <optional>

namespace plclink {

class BusyHold {
public:
    // The flag alone: the window's buttons and the cancel request stay as they are.
    BusyHold();
    // Shown on the feedback's window as well: the command buttons off, Cancel reading "Cancel", the
    // cancel request cleared and the operation's bytes and time counted from here. The window shows
    // it until the outermost of such holds ends.
    explicit BusyHold(Feedback& shownOn);
    ~BusyHold();
    BusyHold(BusyHold&& other) noexcept;
    BusyHold(const BusyHold&) = delete;
    BusyHold& operator=(const BusyHold&) = delete;
    BusyHold& operator=(BusyHold&&) = delete;

private:
    Feedback* m_shownOn;
    bool m_held = true;
};

// A command that starts only while no operation runs: its hold, or nullopt while one runs.
std::optional<BusyHold> HoldBusyUnlessBusy();
std::optional<BusyHold> HoldBusyUnlessBusy(Feedback& shownOn);

// The hourglass while the controller works, the normal pointer on every way out.
class BusyPointer {
public:
    explicit BusyPointer(Feedback& feedback) : m_feedback(feedback) { m_feedback.setBusyPointer(true); }
    ~BusyPointer() { m_feedback.setBusyPointer(false); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;

private:
    Feedback& m_feedback;
};

} // namespace plclink
