// Reads a controller's program and data areas back into the memory image and writes them to
// gCurrentFile: an H86 file with every enabled area, or a binary file of one address range. A failed
// upload leaves the file on disk as it was.
#pragma once
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/link/base/MemoryArea.h"

#include <cstdint>
#include <functional>
#include <string>

namespace plclink {

inline constexpr char kUploadFileFilter[] = "H86 Files (*.H86)|*.H86|Binary Files (*.BIN)|*.BIN";

// The dialogs of an upload started from the window; none runs during an action command.
struct UploadDialogs {
    // The Save dialog (it sets gCurrentFile); false when cancelled.
    std::function<bool()> chooseFile;
    BinaryOptionsPrompt showBinaryOptions;
};

// The whole upload with its question, messages and result box.
bool UploadFile(const UploadDialogs& dialogs = {});
bool UploadToH86File();
bool UploadToBinFile();
// Variants 1 and 2: the application program into image area 1; gDlFile's Length its byte count.
bool UploadApplication();
// Variant 3: the controller file into the image area; with `check` its CRC word is computed anew and
// `length` is the program's length without it.
bool UploadBootProject(const std::string& name, MemoryArea area, std::uint32_t& length, bool check);
// One data area into its image area; gDlFile's Length its byte count with the CRC word.
bool UploadMemoryArea(MemoryArea area);

} // namespace plclink
