// The memory window's area menu: the areas of the current memory map it offers, and the name of the
// area an address lies in.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/MemoryArea.h"
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace plclink {

struct DumpAreaEntry {
    MemoryArea code = maRuntimeSystem;
    Address base = 0;
    std::string name;
    bool visible = true;
};

// The eleven area entries of the current memory map, sorted by base (equal bases in table order),
// and the position to open at.
struct DumpAreaMenu {
    std::vector<DumpAreaEntry> entries;
    int initial = 0;
};
DumpAreaMenu BuildDumpAreaMenu(ProtocolVariant variant);
// "0001 0000 : Runtime System".
std::string DumpAreaMenuText(const DumpAreaEntry& entry);
// The name of the area holding the address, "?" for none.
std::string DumpAreaName(ProtocolVariant variant, Address address);
// Every name DumpAreaName gives.
std::span<const char* const> DumpAreaNames();

} // namespace plclink
