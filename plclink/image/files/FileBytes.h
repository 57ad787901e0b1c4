// Image files written as bytes on disk (ReadFileWhole reads them): H86 text is plain ASCII, binary
// files are raw, so no code page applies.
#pragma once
#include "plclink/link/feedback/Feedback.h"
#include <string>
#include <string_view>

namespace plclink {

// Creates or overwrites the file (WriteFileWhole); false, and the file as it was, when it cannot be
// written, a read-only one among them.
bool WriteFileBytes(const std::string& path, std::string_view bytes);
// The same, and a failure told: the warning names the file where it was to be written and the
// system's reason ("PATH could not be written: Permission denied").
bool WriteFileBytesOrWarn(Feedback& feedback, const std::string& path, std::string_view bytes);

} // namespace plclink
