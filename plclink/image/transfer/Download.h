// Moves the loaded image into the controller: a runtime system through the running bootloader, the
// application (the program stream of service Download in variants 1 and 2, the boot project in
// variant 3, or data when it lies in the APPLC range), the data areas, and a binary file as data.
// The parts each have their own file; the sequence of a whole download is here.
#pragma once
#include "plclink/image/transfer/BootProjectTransfer.h"
#include "plclink/image/transfer/DataAreaDownload.h"
#include "plclink/image/transfer/DownloadProgress.h"
#include "plclink/image/transfer/LoadedFile.h"
#include "plclink/image/transfer/ProgramStream.h"
#include "plclink/link/context/LinkContext.h"

namespace plclink {

// Each shows its progress on the one it is given, else on the status bar of the link's feedback.

// The whole download of an H86, CSV or converted boot-project file, with its result message.
bool DownloadFile(LinkContext& link, const LoadedFile& file, DownloadProgress& progress);
bool DownloadFile(LinkContext& link, const LoadedFile& file);
// A binary file (gBinFile) as data, with its result message.
bool DownloadDataOnly(LinkContext& link, const LoadedFile& file, DownloadProgress& progress);
bool DownloadDataOnly(LinkContext& link, const LoadedFile& file);

} // namespace plclink
