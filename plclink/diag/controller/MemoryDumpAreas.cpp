/*
 * Turns the global memory map into the window's sorted area menu and finds the area name for an
 * address. Menu positions refer to the sorted list, hidden entries included, and gMapSelected
 * holds such a position, not an area code.
 */
#include "plclink/diag/controller/MemoryDumpAreas.h"

#include "plclink/diag/controller/MemoryDumpLines.h"
#include "plclink/image/files/MemoryMap.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <algorithm>

namespace plclink {

DumpAreaMenu BuildDumpAreaMenu(ProtocolVariant variant)
{
    DumpAreaMenu menu;
    menu.entries = {
        {maBootloader, gBootArea.Base, "Bootloader", true},
        {maRuntimeSystem, gLzsArea.Base, "Runtime System", true},
        {maApplicationProgram, gUserProgramArea.Base, "Application Program",
         !(variant == pvTricore && gUserProgramArea.Base == 0)},
        {maFileFlash, gFileFlashArea.Base, "File Flash", gFileFlashArea.Size != 0},
        {maUserFlash, gUserFlashArea.Base, "User Flash", true},
        {maDataFlash, gDataFlashArea.Base, "Data Flash", true},
        {maRamData, gRamArea.Base, "RAM Data", true},
        {maApplicationData, gDataArea.Base, "Application Data", !(variant == pvTricore && gDataArea.Base == 0)},
        {maMemoryRetain, gMemoryRetainArea.Base, "Memory Retain Data",
         gMemoryRetainArea.Size != 0 && variant != pvC167},
        {maVarRetain, gVarRetainArea.Base, "Var Retain Data",
         variant != pvVorplex && !(variant == pvTricore && gVarRetainArea.Base == 0)},
        {maEeprom, gEepromArea.Base, "EEPROM / FRAM Data", true},
    };
    // Stable: equal bases keep the order above.
    std::ranges::stable_sort(menu.entries, {}, &DumpAreaEntry::base);
    const int count = static_cast<int>(menu.entries.size());
    // On this variant the search runs from the remembered position to the first entry with a base
    // above 0: with sorted bases 0, 0, 0x1000 and position 0 the menu opens at 2. The other
    // variants take the position as it is. A position past the end leaves initial at 0 in both
    // cases.
    if (variant == pvTricore) {
        for (int n = std::max<int>(gMapSelected, 0); gMapSelected < count && n < count; ++n)
            if (menu.entries[static_cast<std::size_t>(n)].base > 0) {
                menu.initial = n;
                break;
            }
    } else if (gMapSelected >= 0 && gMapSelected < count) {
        menu.initial = gMapSelected;
    }
    return menu;
}

std::string DumpAreaMenuText(const DumpAreaEntry& entry) { return DumpAddressText(entry.base) + " : " + entry.name; }

namespace {

// By area code; "?" also stands for an address in no area.
constexpr const char* kAreaNames[] = {
    "Runtime System",   "Application Program", "User Flash", "?",          "EEPROM/FRAM DATA",   "RAM Data",
    "Application Data", "Data Flash",          "File Flash", "Bootloader", "Memory Retain Data", "Var Retain Data"};

} // namespace

std::string DumpAreaName(ProtocolVariant variant, Address address)
{
    MemoryArea code = maRuntimeSystem;
    // The code is used as an index into kAreaNames, so the table must keep the order of the area
    // codes; a code outside its twelve entries gives "?" instead of a read past the end.
    if (!FindAreaOfAddress(variant, address, code) || code < 0 || code >= static_cast<int>(std::size(kAreaNames)))
        return "?";
    return kAreaNames[code];
}

std::span<const char* const> DumpAreaNames() { return kAreaNames; }

} // namespace plclink
