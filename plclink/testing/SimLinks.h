// The PC side's settings that reach the controller simulator: the RS232 port on its pseudo-terminal, or
// the first-generation VCI adapter on the virtual CAN bus.
#pragma once
#include "platform/comm/CommControl.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/protocol/ProtocolSwitch.h"

#include <cstdint>
#include <string>

namespace plclink::test {

inline constexpr int kRs232Port = 3;
inline constexpr int kBoardIpci165 = 0;

inline void UseRs232Link(SerialPorts& ports, const std::string& slavePath, std::uint32_t baud)
{
    platform::setComPortPath(kRs232Port, slavePath);
    ports.MSComm1().setCommPort(kRs232Port);
    ports.MSComm1().setSettings(std::to_string(baud) + ",N,8,1");
    gInterface = ifRs232;
}

inline void UseCanLink(std::uint16_t nodeId, bool blockSupport)
{
    gInterface = ifCan;
    gCanBoard = kBoardIpci165;
    gVciVersion = 1;
    gCanBlockSupport = blockSupport;
    gDownloadId = static_cast<std::int16_t>(nodeId);
    FitCanSettingsToVariant(gProtocolVariant);
}

} // namespace plclink::test
