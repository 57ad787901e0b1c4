#include "plclink/link/can/VciAdapter.h"

#include "platform/vci/VciLibrary.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/MainWindowServices.h"
#include "plclink/link/feedback/StatusDisplay.h"

namespace plclink {

namespace {

void setPointerBusy(bool busy)
{
    if (WindowDialogs* window = MainDialogs())
        window->setBusyPointer(busy);
}

} // namespace

bool VciAdapter::open()
{
    if (gCanDriverReady)
        return true;
    ShowStatus("Initializing CAN");
    setPointerBusy(true);
    m_failure.clear();
    gCanDriverReady = startBoard();
    ShowStatus("");
    setPointerBusy(false);
    return gCanDriverReady;
}

void VciAdapter::close()
{
    if (!gCanDriverReady)
        return;
    ShowStatus("Unloading CAN");
    setPointerBusy(true);
    closeBoard();
    gCanDriverReady = false;
    ShowStatus("");
    setPointerBusy(false);
}

bool VciAdapter::failVci(const std::string& why)
{
    m_failure = why;
    vci::VCI_Init();
    return false;
}

} // namespace plclink
