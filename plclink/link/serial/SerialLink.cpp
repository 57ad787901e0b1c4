#include "plclink/link/serial/SerialLink.h"

#include "platform/comm/CommControl.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/serial/ComDump.h"
#include "plclink/link/serial/UsbComPorts.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdio>

namespace plclink {

namespace {

constexpr std::uint32_t kUsbSettleMs = 3000;

// Names the device tried and why it failed, so that a wrong QEL_COMn, a missing adapter or a port
// this user may not open shows at once.
void showComPortError(Feedback& feedback, const platform::CommControl* port, const std::string& reason)
{
    std::string text = "Com Port Error";
    if (port && port->CommPort() >= 1)
        text += ": " + platform::comPortPath(port->CommPort());
    if (!reason.empty())
        text += ": " + reason;
    feedback.showWarning(text);
}

// The system's reason of the port's failed open, without the device it names first.
std::string openFailure(const platform::CommControl& port)
{
    const std::string& error = port.lastError();
    const std::string path = platform::comPortPath(port.CommPort()) + ": ";
    return error.starts_with(path) ? error.substr(path.size()) : error;
}

// A line whose device went away (a closed pseudo-terminal, a pulled adapter) answers nothing any
// more: every wait on it would run out its time-out, the long operations' minute included. The
// interface stops being ready, so the requests after it fail at once, until the port's settings
// check it again.
bool lineLost(Feedback& feedback, const platform::CommControl& port)
{
    if (!port.DeviceLost())
        return false;
    if (gInterfaceReady)
        feedback.tellWithoutDisplay("the line went away: " + platform::comPortPath(port.CommPort()));
    gInterfaceReady = false;
    return true;
}

} // namespace

void OpenRs232Port(SerialPorts* ports, Feedback& feedback, bool test)
{
    if (gRs232PortOpen || !ports)
        return;
    if (test) {
        gInterfaceReady = TestComPort(ports, feedback);
        if (!gInterfaceReady)
            return;
    }
    if (ports->MSComm1().setPortOpen(true))
        gRs232PortOpen = true;
}

bool TestComPort(SerialPorts* ports, Feedback& feedback)
{
    if (gRs232PortOpen)
        return true;
    if (ports && ports->MSComm1().setPortOpen(true) && ports->MSComm1().setPortOpen(false))
        return true;
    showComPortError(feedback, ports ? &ports->MSComm1() : nullptr, ports ? openFailure(ports->MSComm1()) : "");
    return false;
}

void CloseRs232Port(SerialPorts* ports)
{
    gRs232PortOpen = false;
    if (ports && ports->MSComm1().PortOpen())
        ports->MSComm1().setPortOpen(false);
}

void OpenUsbPort(SerialPorts* ports, Feedback& feedback)
{
    if (gUsbPortOpen || !ports)
        return;
    gInterfaceReady = CheckUsbComPort(ports, feedback);
    if (gInterfaceReady && ports->MSComm2().setPortOpen(true))
        gUsbPortOpen = true;
}

bool CheckUsbComPort(SerialPorts* ports, Feedback& feedback)
{
    const int port = ports ? ports->MSComm2().CommPort() : 0;
    const bool exists = port > 0 && ComPortExists(port);
    if (exists) {
        const ByteArray usbPorts = FindUsbComPorts();
        if (std::find(usbPorts.begin(), usbPorts.end(), port) != usbPorts.end())
            return true;
    }
    showComPortError(feedback, ports ? &ports->MSComm2() : nullptr,
                     exists ? "not a USB virtual COM port" : "no such device");
    return false;
}

void CloseUsbPort(SerialPorts* ports)
{
    gUsbPortOpen = false;
    if (ports)
        ports->MSComm2().setPortOpen(false);
}

bool ComPortExists(int port)
{
    if (port < 1)
        return false;
    struct stat info {};
    return ::stat(platform::comPortPath(port).c_str(), &info) == 0 && S_ISCHR(info.st_mode);
}

void OnUsbCommEvent(SerialPorts* ports, Feedback& feedback, int commEvent)
{
    if (commEvent != platform::comEvCTS)
        return;
    feedback.waitMsTimer2(kUsbSettleMs);
    gInterfaceReady = CheckUsbComPort(ports, feedback);
    if (!gInterfaceReady) {
        gUsbPortOpen = false;
        // The device went away under the open port; a port left open would never read again.
        if (ports)
            ports->MSComm2().setPortOpen(false);
    }
}

void SendSerialFrame(const LinkContext& link, ByteView frame)
{
    platform::CommControl* port = link.serialPort;
    if (!port)
        return;
    LogComDumpFrame(frame, cdSent, link.variant);
    port->Output(frame);
}

ByteArray ReadSerialInput(const LinkContext& link)
{
    platform::CommControl* port = link.serialPort;
    if (!port || !port->PortOpen())
        return {};
    return port->Input();
}

bool ReceiveSerialFrame(const LinkContext& link, ByteArray& frame, std::uint32_t timeoutMs)
{
    frame.clear();
    platform::CommControl* port = link.serialPort;
    if (!port)
        return false;
    link.feedback.startTimeout(timeoutMs);
    bool complete = false;
    bool bad = false;
    while (!gTimer1Elapsed && !bad && !link.cancel.requested() && !complete) {
        link.feedback.processWindowEvents();
        if (!port->PortOpen())
            return false; // the control cannot be read: ends without a log
        if (port->InBufferCount() > 0) {
            const ByteArray input = ReadSerialInput(link);
            if (frame.size() + input.size() > kMaxByteArrayLength)
                return false;
            frame.insert(frame.end(), input.begin(), input.end());
        }
        if (lineLost(link.feedback, *port))
            return false;
        // Each check sees the array only when a read leaves it at exactly that length.
        if (frame.size() == 1 && frame[0] != 0xAA && frame[0] != 0x55)
            bad = true;
        if (frame.size() == 2 && !(frame[0] == 0xAA && frame[1] == 0xAA) && !(frame[0] == 0x55 && frame[1] == 0x55))
            bad = true;
        if (frame.size() == 6 && frame[0] == 0x55 && frame[1] == 0x55 && frame[2] == 0x0A)
            complete = true;
        if (frame.size() >= 9 && frame.size() >= static_cast<std::size_t>(frame[2] | (frame[3] << 8)) + 8)
            complete = true;
    }
    if (complete)
        LogComDumpFrame(frame, cdReceived, link.variant);
    if (bad)
        LogComDumpFrame(frame, cdFailed, link.variant);
    if (gTimer1Elapsed)
        LogComDumpFrame(frame, cdTimeOver, link.variant);
    return complete;
}

bool DiscardSerialInput(const LinkContext& link, std::uint32_t durationMs)
{
    platform::CommControl* port = link.serialPort;
    if (!port)
        return false;
    bool dropped = false;
    link.feedback.startTimeout(durationMs);
    while (!gTimer1Elapsed && !link.cancel.requested()) {
        link.feedback.processWindowEvents();
        if (!port->PortOpen())
            return dropped;
        dropped = !port->Input().empty() || dropped;
        if (lineLost(link.feedback, *port))
            return dropped;
    }
    return dropped;
}

std::string GetVersionText(int major, int minor, int revision)
{
    char text[32];
    std::snprintf(text, sizeof text, "%02d.%02d.%02d", major, minor, revision);
    return text;
}

} // namespace plclink
