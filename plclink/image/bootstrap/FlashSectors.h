// The controller's flash sectors by protocol variant, the marks of the sectors a file needs, and
// their erase commands to the flash programmer.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace plclink {

// Ascending bounds: sector n covers bound n up to, not including, bound n + 1.
struct FlashSectorTables {
    std::vector<std::uint32_t> first;
    std::vector<std::uint32_t> second;
    int sectorCount = 0; // indexes looked at in both tables
};
FlashSectorTables FlashSectorTablesFor(std::uint8_t protocolVariant);

// Marks of the current file: the tables it was built for, one mark per index and table.
struct SectorMarks {
    FlashSectorTables tables;
    std::vector<bool> used1;
    std::vector<bool> used2;
};
extern SectorMarks gSectorMarks;

// Builds the tables for gProtocolVariant and clears every mark.
void ClearSectorMarks();
// Address records set the base; a data record marks the sectors of its first and its last byte;
// other records mark nothing. False when a data byte lies in no sector.
bool NoteSectorOfRecord(const std::string& line);
// Marks the sectors of gCurrentFile and erases them by index, first table before second. False
// (with "Data record outside of range" for a stray record) when a record or an erase fails.
bool EraseUsedSectors();
// "!ERASE" + sector (first table) or "!ERASE_EXT" + sector (second): true when echoed.
bool EraseFlashSector(const std::string& sector, bool secondTable);

} // namespace plclink
