// Variant 3: the application as the boot project "default.prg", written as a file through the bulk
// object and checked by its byte sum, while the bar runs on as the controller saves it.
#pragma once
#include "plclink/image/transfer/DownloadProgress.h"
#include "plclink/image/transfer/LoadedFile.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>

namespace plclink {

bool DownloadBootProject(LinkContext& link, const LoadedFile& file, MemoryArea area, DownloadProgress& progress);

} // namespace plclink
