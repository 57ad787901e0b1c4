// The protocol variant a fuzz input picks for a PlcLink target: 1 to 3, with the service offset the
// protocol switch gives it (the CRC word size follows the variant).
#pragma once

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <cstdint>

namespace fuzz {

inline void pickProtocolVariant(std::uint8_t choice)
{
    const auto variant = static_cast<std::uint8_t>(1 + choice % 3);
    plclink::gProtocolVariant = static_cast<plclink::ProtocolVariant>(variant);
    plclink::gServiceOffset = plclink::ServiceOffsetOf(plclink::gProtocolVariant);
}

} // namespace fuzz
