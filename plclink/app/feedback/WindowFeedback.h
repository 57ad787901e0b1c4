// The feedback of a run with the main window: it reports on the window's controls and redraws the
// menus from the state it is told changed.
#pragma once
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MainWindowServices.h"

namespace plclink {

class WindowFeedback : public Feedback {
public:
    explicit WindowFeedback(MainWindowServices& window) : Feedback(&window) {}

    void stateChanged(ShownState shown) override;
};

} // namespace plclink
