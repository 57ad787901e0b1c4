// The checks a named file passes before a command reads or writes it, and the line a command run gives
// for a file it replaced unasked.
#pragma once
#include <string>

namespace plclink {

class Feedback;

// True for a regular file. Else the warning that names it, and false: "File not found: NAME", with the
// name of the file that differs from it only in case when there is one (which is not read), or "Not a
// regular file: NAME" for a folder, a FIFO or a device, which would hang or fail the reading.
bool CheckFileToRead(Feedback& feedback, const std::string& path);
// True unless the name is taken by something that is no regular file; that gets the warning "Not a
// regular file: NAME", and false.
bool CheckFileToWrite(Feedback& feedback, const std::string& path);
// "overwritten: NAME" on standard error: a command run replaces an existing file without asking.
void TellOverwritten(const std::string& path);

} // namespace plclink
