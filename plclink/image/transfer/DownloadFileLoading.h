// Loading gCurrentFile into the memory image by its kind (H86, binary, CSV, boot project) with the
// checks that the file options and "With CRC" ask for, and the eight file-option switches.
#pragma once
#include "plclink/image/transfer/LoadedFile.h"
#include "plclink/link/context/LinkContext.h"

#include <functional>
#include <optional>
#include <string>

namespace plclink {

// What kind of file a name is, by its extension in any case; anything else is read as H86.
enum class DownloadFileKind { H86, Bin, Csv, Prg };
DownloadFileKind KindOfFile(const std::string& name);

// Shows the binary-options dialog modally; it requests the cancel when the user cancels it.
using BinaryOptionsPrompt = std::function<void()>;

// Loads gCurrentFile; a boot project is converted to the H86 file beside it, which becomes gCurrentFile.
// The file as loaded, or one warning and none for each failure. The prompt runs for a binary file
// unless an action command runs; without one the options stay as they are.
std::optional<LoadedFile> LoadDownloadFile(LinkContext& link, const BinaryOptionsPrompt& showBinaryOptions = {});

// The controller's identity and memory map, which a load or an upload needs first: false with
// "Communication Error" when no controller answered on an interface that is ready (one that did not
// open has said so).
bool ReadControllerIdentityAndMap(LinkContext& link);

// True when one of the eight switches is set; else the warning "No file options selected".
bool CheckFileOptions(Feedback& feedback);
// Only the program area enabled, the any-file mode off.
void SetDefaultFileOptions();
// All eight switches and the any-file mode off.
void ClearFileOptions();
int CountFileOptions();

} // namespace plclink
