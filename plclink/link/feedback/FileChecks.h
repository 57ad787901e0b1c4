// The checks a named file passes before a command reads or writes it, and the line a command run gives
// for a file it replaced unasked.
#pragma once
#include <string>
#include <system_error>

namespace plclink {

class Feedback;

// True for a regular file. Else the warning that names it, and false: "File not found: NAME", with the
// name of the file that differs from it only in case when there is one (which is not read), or "Not a
// regular file: NAME" for a folder, a FIFO or a device, which would hang or fail the reading.
bool CheckFileToRead(Feedback& feedback, const std::string& path);
// True when a write of the file may be tried; else its warning, and false, before anything is asked of
// the controller or changed: "Not a regular file: NAME" for a name taken by a folder, a FIFO or a
// device; "Path not found: FOLDER" for a folder that is not there; "PATH could not be written: REASON"
// for what else shows before the bytes are there (a name too long, a path through a file, a folder
// this process may not write).
bool CheckFileToWrite(Feedback& feedback, const std::string& path);
// The warning of a file that could not be written: where it was to be written and the system's reason
// ("PATH could not be written: Permission denied").
void WarnNotWritten(Feedback& feedback, const std::string& path, const std::error_code& reason);
// "PlcLink: overwritten: NAME" on standard error: a command run replaces an existing file without asking.
void TellOverwritten(const std::string& path);

} // namespace plclink
