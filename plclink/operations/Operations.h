// The controller actions behind the main window's buttons and menu entries and the action command
// words: each holds the busy state while it runs, opens and closes its own connection and reports its
// outcome in message boxes; true when it succeeded. No widgets: the dialogs an operation shows come in
// as callbacks.
#pragma once
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/image/transfer/Upload.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <cstdint>
#include <string>

namespace plclink {

// The loaded file: a binary file as data, through the bootstrap loader in a bootstrap mode (which
// programs the lines of the current file), else the whole download.
bool DoDownload(LinkContext& link, const LoadedFile& file);
// Into `path` (or the file the dialog chooses), the areas' switches the file options.
bool DoUpload(LinkContext& link, const std::string& path, const FileAreaSet& areas, const UploadDialogs& dialogs = {});
// False at once, without a message, in a bootstrap mode.
bool DoVerify(LinkContext& link, const LoadedFile& file);

// Start or stop the controller program, then show identity and status. A controller that refuses
// the request fails the operation: "Wrong password" for status 112, else "Communication Error".
bool DoRun(LinkContext& link);
bool DoStop(LinkContext& link);
// Mode 0 warm, 1 cold, 2 hard; a message only when it failed, as for Run.
bool DoReset(LinkContext& link, std::uint8_t mode);
// Identity, status and cycle time in a box that shows also while an action command runs.
bool DoIdentity(LinkContext& link);

// Start the bootloader, the bootstrap loader or the run-time system; a failure warns as for Run.
bool DoGotoBootloader(LinkContext& link);
bool DoGotoBootstrapLoader(LinkContext& link);
bool DoGotoRuntimeSystem(LinkContext& link);

// The checksum tools on gCurrentFile (an H86 file): check the CRC word it carries; add one to any
// file, keeping its own identity; add one to a runtime-system file through the file options.
bool DoTestChecksum(LinkContext& link);
bool DoAddChecksumAnyFile(LinkContext& link);
bool DoAddChecksum(LinkContext& link);
// gCurrentFile, a .BIN file, with the options the prompt asks for, into the H86 file beside it, which
// becomes gCurrentFile.
bool DoBinToH86(LinkContext& link, const BinaryOptionsPrompt& showBinaryOptions = {});

// The plain text of a scrambled statistic file, into the .TXT file beside it; no busy state, no
// message.
void DoLgToTxt(const std::string& path);

// A monitor command of the bootstrap loader's flash programmer.
bool DoHardwareTest(LinkContext& link, const std::string& word);

} // namespace plclink
