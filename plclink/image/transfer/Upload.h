// Reads a controller's program and data areas back into the memory image and writes them to the
// file it is given: an H86 file with every area its file options enable, or a binary file of one
// address range. A failed upload leaves the file on disk as it was.
#pragma once
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/context/LinkContext.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

namespace plclink {

inline constexpr char kUploadFileFilter[] = "H86 Files (*.H86)|*.H86|Binary Files (*.BIN)|*.BIN";

// The dialogs of an upload started from the window; none runs during an action command.
struct UploadDialogs {
    // The Save dialog: the file chosen, none when cancelled.
    std::function<std::optional<std::string>()> chooseFile;
    BinaryOptionsPrompt showBinaryOptions;
};

// The whole upload into `path` (or the file its dialog chooses) with its question, messages and
// result box; the areas' switches are the file options. A file that shows it cannot be written
// (CheckFileToWrite) is refused before the controller is asked.
bool UploadFile(LinkContext& link, const std::string& path, const FileAreaSet& areas,
                const UploadDialogs& dialogs = {});
bool UploadToH86File(LinkContext& link, const std::string& path, const FileAreaSet& areas);
bool UploadToBinFile(LinkContext& link, const std::string& path);
// Variants 1 and 2: the application program into image area 1; `length` its byte count.
bool UploadApplication(LinkContext& link, std::uint32_t& length);
// Variant 3: the controller file into the image area; with `check` its CRC word is computed anew,
// `length` is the program's length without it and, with CRC, `crcInfo` the three CRC information
// values of the controller's Get CRC Sum answer.
bool UploadBootProject(LinkContext& link, const std::string& name, MemoryArea area, std::uint32_t& length, bool check,
                       std::array<std::int32_t, 3>& crcInfo);
// One data area into its image area; `length` its byte count with the CRC word.
bool UploadMemoryArea(LinkContext& link, MemoryArea area, std::uint32_t& length);

} // namespace plclink
