// The busy state for the length of one operation: set when made, cleared on every way out.
#pragma once
#include "plclink/link/feedback/Feedback.h"

namespace plclink {

class BusyState {
public:
    explicit BusyState(Feedback& feedback) : m_feedback(feedback) { m_feedback.setBusyState(true); }
    ~BusyState() { m_feedback.setBusyState(false); }
    BusyState(const BusyState&) = delete;
    BusyState& operator=(const BusyState&) = delete;

private:
    Feedback& m_feedback;
};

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
