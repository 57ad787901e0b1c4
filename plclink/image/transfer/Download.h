// Moves the loaded image into the controller: a runtime system through the running bootloader, the
// application (the program stream of service Download in variants 1 and 2, the boot project in
// variant 3, or data when it lies in the APPLC range), the data areas, and a binary file as data.
#pragma once
#include "plclink/image/transfer/DownloadProgress.h"
#include "plclink/link/base/ByteArray.h"

#include <cstdint>

namespace plclink {

// Each shows its progress on the one it is given, the main window's status bar unless told otherwise.

// The whole download of an H86, CSV or converted boot-project file, with its result message.
bool DownloadFile(DownloadProgress& progress = StatusBarProgress());
// A binary file (gBinFile) as data, with its result message.
bool DownloadDataOnly(DownloadProgress& progress = StatusBarProgress());
// 0 the runtime system, 1 the application, as the program stream.
bool DownloadProgramArea(std::int16_t area, DownloadProgress& progress = StatusBarProgress());
// One data area; for a binary file the code is found from gBinStartAddress and given back.
bool DownloadDataArea(std::int16_t& area, DownloadProgress& progress = StatusBarProgress());
// Variant 3: the application as the boot project "default.prg".
bool DownloadBootProject(std::int16_t area, DownloadProgress& progress = StatusBarProgress());
// Sends the first 128 bytes of the stream and removes them; block 1 puts the stream's start in front
// and the last carries the CRC (alone in one more block when it does not fit).
bool SendDownloadBlock(ByteArray& bytes, std::int16_t& blockNo, bool last);

} // namespace plclink
