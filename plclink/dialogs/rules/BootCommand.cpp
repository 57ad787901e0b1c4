/*
 * Sends one command repeatedly over an open serial port, pumping window events between writes so
 * that the dialog can stop the loop through the shared cancel request.
 */
#include "plclink/dialogs/rules/BootCommand.h"

#include "platform/comm/CommControl.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/protocol/Interface.h"

namespace plclink {

namespace {

// Opening RS232 leaves gInterfaceReady as it was, so the port itself tells whether it can be written.
bool portOpen(SerialPorts* ports) { return ports && gRs232PortOpen && ports->MSComm1().PortOpen(); }

} // namespace

void WorkBootCmd(const std::string& cmd, const std::function<void()>& showDialog)
{
    LinkContext link = StartLink();
    if (link.interface != ifRs232) {
        link.feedback.showWarning("Please switch to RS232");
    } else {
        OpenInterface(link);
        SerialPorts* ports = link.ports;
        if (portOpen(ports)) {
            // An empty function would throw when called.
            if (showDialog)
                showDialog();
            const ByteArray bytes(cmd.begin(), cmd.end());
            do {
                // A pause of 25 ms limits the loop to about 40 writes a second.
                link.feedback.waitMs(kBootCommandPauseMs);
                link.feedback.processPendingWindowEvents();
                // Checked again because the events just processed may have closed the port.
                if (!portOpen(ports))
                    break;
                ports->MSComm1().Output(bytes);
            } while (!link.cancel.requested());
        }
        // Runs even if the port never opened, so it pairs with each OpenInterface.
        CloseInterface(link);
    }
    link.feedback.showStatus("");
}

} // namespace plclink
