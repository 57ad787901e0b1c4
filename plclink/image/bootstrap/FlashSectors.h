// The controller's flash sectors by protocol variant, the marks of the sectors a file needs, and
// their erase commands to the flash programmer.
#pragma once
#include "plclink/image/ImageState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>
#include <string>

namespace plclink {

FlashSectorTables FlashSectorTablesFor(ProtocolVariant protocolVariant);

// Builds gSectorMarks' tables for the link's variant and clears every mark.
void ClearSectorMarks(LinkContext& link);
// Address records set the base; a data record marks the sectors of its first and its last byte;
// other records mark nothing. False when a data byte lies in no sector.
bool NoteSectorOfRecord(const std::string& line);
// Marks the sectors of the file and erases them by index, first table before second. False (with
// "Data record outside of range" for a stray record) when a record or an erase fails.
bool EraseUsedSectors(LinkContext& link, const std::string& programFile);
// "!ERASE" + sector (first table) or "!ERASE_EXT" + sector (second): true when echoed.
bool EraseFlashSector(LinkContext& link, const std::string& sector, bool secondTable);

} // namespace plclink
