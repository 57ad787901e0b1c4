// The protocol layer's shared state (the variant, the session, what the controller told), listed in
// ProtocolStateList.h.
#pragma once
#include "plclink/link/base/ByteArray.h"

#include <array>
#include <cstdint>
#include <string>

namespace plclink {

// One memory area of the controller (unsigned 32-bit values carried in doubles).
struct MemoryRange {
    double Base = 0;
    double Size = 0;
    friend bool operator==(const MemoryRange&, const MemoryRange&) = default;
};

// Entry 0 the rate in use when a login scan begins, entries 1-5 the other rates in the order they are tried.
using LoginBaudList = std::array<std::string, 6>;

// The protocol variant by its menu entry; the numbers are those of "/LZSVERSION=".
enum ProtocolVariant : std::uint8_t {
    pvVorplex = 1, // "Vorplex V2.1"
    pvC167 = 2,    // "CoDeSys V2.3 C167"
    pvTricore = 3, // "CoDeSys V2.3 Tricore"
};

#define PLCLINK_LAYER ProtocolState
#define PLCLINK_LAYER_STATE gProtocolState
#define PLCLINK_LAYER_LIST "plclink/link/base/ProtocolStateList.h"
#include "plclink/link/base/StateLayer.h"

} // namespace plclink
