/*
 * Runs the derived adapter's startBoard and closeBoard under the guard of gCanDriverReady, so a
 * second open or close calls no board and shows no text.
 */
#include "plclink/link/can/VciAdapter.h"

#include "platform/vci/VciLibrary.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/Feedback.h"

namespace plclink {

bool VciAdapter::open(const LinkContext& link)
{
    if (gCanDriverReady)
        return true;
    Feedback& feedback = link.feedback;
    feedback.showStatus("Initializing CAN");
    feedback.setBusyPointer(true);
    // Without this, a start that fails without calling failVci would report the reason of an
    // earlier try.
    m_failure.clear();
    gCanDriverReady = startBoard(CanIdsOf(link).fromPlc);
    feedback.showStatus("");
    feedback.setBusyPointer(false);
    return gCanDriverReady;
}

void VciAdapter::close(Feedback& feedback)
{
    if (!gCanDriverReady)
        return;
    feedback.showStatus("Unloading CAN");
    feedback.setBusyPointer(true);
    closeBoard();
    gCanDriverReady = false;
    feedback.showStatus("");
    feedback.setBusyPointer(false);
}

// Returns false so that startBoard can record the reason and fail in one statement.
bool VciAdapter::failVci(const std::string& why)
{
    m_failure = why;
    vci::VCI_Init();
    return false;
}

} // namespace plclink
