// A text from a file as a message may quote it: bytes that cannot be printed are written as
// \xNN, so a NUL or a control character neither cuts the line nor hides what the file holds.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Control characters (below 0x20, and 0x7F) as \xNN; a backslash stays as it is.
std::string PrintableText(std::string_view utf8);

} // namespace platform
