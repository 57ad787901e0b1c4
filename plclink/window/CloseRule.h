// The close box of a window that talks to the controller: while an operation runs it only cancels.
#pragma once
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"

#include <QCloseEvent>

namespace plclink::app {

// True when the window closes.
inline bool CloseUnlessBusy(QCloseEvent* event)
{
    if (gBusy) {
        ProgramCancelRequest().request();
        event->ignore();
        return false;
    }
    ProgramCancelRequest().clear();
    event->accept();
    return true;
}

} // namespace plclink::app
