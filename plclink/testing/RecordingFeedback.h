// The feedback of a test that checks what the code reports: it reports on the window of the feedback
// installed before it, keeps each state change and passes it on to that feedback, and is the
// installed one while it lives.
#pragma once
#include "plclink/link/feedback/Feedback.h"

#include <vector>

namespace plclink::test {

class RecordingFeedback : public Feedback {
public:
    RecordingFeedback() : Feedback(InstalledFeedback().window()), m_previous(InstalledFeedback())
    {
        InstallFeedback(this);
    }
    ~RecordingFeedback() override { InstallFeedback(&m_previous); }
    RecordingFeedback(const RecordingFeedback&) = delete;
    RecordingFeedback& operator=(const RecordingFeedback&) = delete;

    void stateChanged(ShownState shown) override
    {
        changes.push_back(shown);
        m_previous.stateChanged(shown);
    }

    std::vector<ShownState> changes;

private:
    Feedback& m_previous;
};

} // namespace plclink::test
