// Which bus the stand-ins of PlcLink's CAN adapter drivers (VCI, PCAN-USB, BCAN) run on.
#pragma once

#include "platform/can/CanBus.h"

#include <string>

namespace platform::can {

// The bus interface of the adapters: one set here wins, else the environment variable
// QEL_CAN_ADAPTER (for example tcp://127.0.0.1:35470/can0), else can0.
void setAdapterInterface(const std::string& interfaceName);
void clearAdapterInterface();
std::string adapterInterface();

// Opens the adapters' bus. The adapters never host a virtual hub: the bus belongs to the machine.
bool openAdapterBus(CanBus& bus);

// Whether the frame passes an acceptance filter: the bits set in mask must match code.
inline bool acceptedBy(const CanFrame& frame, std::uint32_t code, std::uint32_t mask)
{
    return !frame.extended && !frame.remote && (frame.id & mask) == (code & mask);
}

} // namespace platform::can
