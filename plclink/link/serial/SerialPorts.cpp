/*
 * Keeps a borrowed pointer to the ports object in use, which that object clears when it is
 * destroyed.
 */
#include "plclink/link/serial/SerialPorts.h"

namespace plclink {

namespace {
SerialPorts* s_ports = nullptr;
}

SerialPorts::~SerialPorts()
{
    if (s_ports == this)
        s_ports = nullptr;
}

void UseSerialPorts(SerialPorts* ports) { s_ports = ports; }
SerialPorts* LinkSerialPorts() { return s_ports; }

} // namespace plclink
