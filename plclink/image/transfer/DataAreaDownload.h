// The download of one data area in pieces of Download Data from its start, with the controller's
// CRC of it afterwards: an area of the file, the application as data in the APPLC range, or a
// binary file wherever its start address lies.
#pragma once
#include "plclink/image/transfer/DownloadProgress.h"
#include "plclink/image/transfer/LoadedFile.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>

namespace plclink {

// Time the controller takes to settle a program or an area in its flash.
inline constexpr std::uint32_t kFlashSettleMs = 1000;

// For a binary file the code is found from gBinStartAddress and given back.
bool DownloadDataArea(LinkContext& link, const LoadedFile& file, MemoryArea& area, DownloadProgress& progress);

} // namespace plclink
