// The rows of the RS232 dump window, filled from the dump ring (whose Password requests are already
// masked) without its grid.
#pragma once
#include "plclink/link/base/LinkState.h"
#include <cstdint>
#include <string>
#include <vector>

namespace plclink::diag {

struct ComDumpRow {
    std::string text;
    std::string comment;
    std::uint32_t colour = 0; // 0x00BBGGRR
};

// One row per slot of the ring, oldest frame first; rows without a frame are empty.
std::vector<ComDumpRow> ComDumpRows(ProtocolVariant variant);

} // namespace plclink::diag
