// The program's two serial ports: MSComm1 for RS232, MSComm2 for the USB virtual COM port. The
// program makes them at start-up; a link context is built on one of them, and a window only connects
// its events to them.
#pragma once
#include "platform/comm/CommControl.h"

namespace plclink {

class SerialPorts {
public:
    SerialPorts() = default;
    SerialPorts(const SerialPorts&) = delete;
    SerialPorts& operator=(const SerialPorts&) = delete;

    platform::CommControl& MSComm1() { return m_rs232; }
    platform::CommControl& MSComm2() { return m_usb; }

private:
    platform::CommControl m_rs232;
    platform::CommControl m_usb;
};

} // namespace plclink
