// The link's CAN interface on a board of the test's choosing, set up as the CAN dialog and the
// protocol switch leave it.
#pragma once
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/protocol/ProtocolSwitch.h"

#include <cstdint>

namespace plclink::test {

inline constexpr int kBoardIpci165 = 0; // VCI, first generation
inline constexpr int kBoardPcanUsb = 9;

// The board in the variant, with the controller at node; the first VCI generation for VCI boards.
inline void selectCanBoard(int board, int variant, std::int16_t node = 5)
{
    gInterface = ifCan;
    gProtocolVariant = static_cast<ProtocolVariant>(variant);
    gCanBoard = static_cast<std::int16_t>(board);
    gVciVersion = 1;
    gDownloadId = node;
    FitCanSettingsToVariant(gProtocolVariant);
}

} // namespace plclink::test
