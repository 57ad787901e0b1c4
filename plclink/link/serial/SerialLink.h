// The serial links: the RS232 port (MSComm1) and the USB virtual COM port (MSComm2) of the program's
// ports, and the byte operations over the one the link context was built on.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/context/SerialPorts.h"

#include <cstdint>
#include <string>

namespace plclink {

// Nothing when open. With the test gInterfaceReady takes TestComPort and the port opens only then.
void OpenRs232Port(SerialPorts* ports, Feedback& feedback, bool test);
// True at once while open; else opens and closes the port: false with "Com Port Error: ", the
// port's device and the system's reason when that fails.
bool TestComPort(SerialPorts* ports, Feedback& feedback);
void CloseRs232Port(SerialPorts* ports);

// Nothing when open; else gInterfaceReady takes CheckUsbComPort and the port opens when it holds.
void OpenUsbPort(SerialPorts* ports, Feedback& feedback);
// True when MSComm2's port exists and is a USB virtual COM port; else "Com Port Error: ", the port's
// device and which of the two it is not, and false.
bool CheckUsbComPort(SerialPorts* ports, Feedback& feedback);
void CloseUsbPort(SerialPorts* ports);
// The port's device is there.
bool ComPortExists(int port);
// MSComm2's comm event: on a change of the CTS line (the adapter plugged or pulled) it waits 3 s and
// checks the port again; a port that is gone is closed, so the next request opens it anew.
void OnUsbCommEvent(SerialPorts* ports, Feedback& feedback, int commEvent);

// Logs the frame as sent and writes it to the link's port; write errors are ignored.
void SendSerialFrame(const LinkContext& link, ByteView frame);
// All waiting input; empty when the port cannot be read.
ByteArray ReadSerialInput(const LinkContext& link);
// Collects input until it is a complete block frame (0xAA 0xAA, length word, length + 8 bytes) or
// the 6-byte acknowledge (0x55 0x55 0x0A ...), a bad start, the time-out or a cancel; logs it
// (received, failed, time over). True when complete; the frame holds every byte collected.
bool ReceiveSerialFrame(const LinkContext& link, ByteArray& frame, std::uint32_t timeoutMs);
// Reads and drops input until the time-out or a cancel; true when it dropped any.
bool DiscardSerialInput(const LinkContext& link, std::uint32_t durationMs);

// "01.02.30" for version 1.2.30.
std::string GetVersionText(int major, int minor, int revision);

} // namespace plclink
