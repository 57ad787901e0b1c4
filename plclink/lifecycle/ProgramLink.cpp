/*
 * Keeps the serial ports, the cancel request and the stop signal that operations share, and builds
 * each LinkContext from them and the current settings. RunOperation goes through StartOperation,
 * which refuses while gBusy is set; the Operation it gives carries the BusyHold for as long as it
 * lives.
 */
#include "plclink/lifecycle/ProgramLink.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/ProtocolSwitch.h"

#include <csignal>

namespace plclink {

namespace {
SerialPorts* s_ports = nullptr;
bool s_canBlockActive = false;
CancelRequest s_cancel;
// Lives for the run, past the resets of the state: it ends the program.
int s_stopSignal = 0;
// The boxes and the busy state follow the program's cancel request from the start.
[[maybe_unused]] const bool s_followed = (FollowCancelRequest(&s_cancel), true);
// The ports and the stop signal are left out on purpose: SetStartUpDefaults resets the state first
// and then still sets up the ports.
const ModuleStateReset s_reset{StateLayer::Link, [] {
                                   s_canBlockActive = false;
                                   s_cancel.clear();
                               }};
} // namespace

void UseSerialPorts(SerialPorts* ports) { s_ports = ports; }
SerialPorts* ProgramSerialPorts() { return s_ports; }

CancelRequest& ProgramCancelRequest() { return s_cancel; }

void StopBySignal(int signal)
{
    s_stopSignal = signal;
    s_cancel.request();
}

int ProgramStopSignal() { return s_stopSignal; }

std::string InterruptedText()
{
    // SIGTERM is also the answer for any other value, 0 included, so the text holds only once
    // ProgramStopSignal() is not 0.
    const char* name = s_stopSignal == SIGINT ? "SIGINT" : s_stopSignal == SIGHUP ? "SIGHUP" : "SIGTERM";
    return std::string("interrupted by ") + name;
}

LinkContext StartLink() { return StartLink(gInterface); }

LinkContext StartLink(LinkInterface interface)
{
    return LinkContext(interface, gProtocolVariant, s_ports, s_canBlockActive, s_cancel, InstalledFeedback());
}

std::optional<Operation> StartOperation()
{
    if (gBusy)
        return std::nullopt;
    // Braces evaluate left to right: the link is made before the busy flag is taken.
    return Operation{StartLink(), BusyHold()};
}

bool RunOperation(const std::function<void(LinkContext&)>& step)
{
    // Lives until the return, so the busy hold covers the whole step and ends also when the step
    // throws.
    std::optional<Operation> operation = StartOperation();
    if (operation)
        step(operation->link);
    return operation.has_value();
}

void SelectInterface(LinkInterface selected)
{
    gInterface = selected;
    StateChanged(ShownState::Interface);
}

void SelectProtocolVariant(ProtocolVariant variant)
{
    // Made from the settings as they stand before the switch, and without asking gBusy as
    // StartOperation does.
    LinkContext link = StartLink();
    SetProtocolVariant(link, variant);
}

void SelectProtocolVariant(std::int16_t& variant)
{
    LinkContext link = StartLink();
    SetProtocolVariant(link, variant);
}

} // namespace plclink
