// Variant 3: the application as the boot project "default.prg", written as a file through the bulk
// object and checked by its byte sum, while the bar runs on as the controller saves it.
#pragma once
#include "plclink/image/transfer/DownloadProgress.h"

#include <cstdint>

namespace plclink {

bool DownloadBootProject(std::int16_t area, DownloadProgress& progress = StatusBarProgress());

} // namespace plclink
