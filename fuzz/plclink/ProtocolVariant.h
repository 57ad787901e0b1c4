// The protocol variant a fuzz input picks for a PlcLink target: 1 to 3 (the service offset and the CRC
// word size follow it).
#pragma once

#include "plclink/link/base/LinkState.h"

#include <cstdint>

namespace fuzz {

inline void pickProtocolVariant(std::uint8_t choice)
{
    const auto variant = static_cast<std::uint8_t>(1 + choice % 3);
    plclink::gProtocolVariant = static_cast<plclink::ProtocolVariant>(variant);
}

} // namespace fuzz
