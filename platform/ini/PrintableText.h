// A text from a file as a message may quote it: bytes that cannot be printed are written as
// \xNN, so a NUL or a control character neither cuts the line nor hides what the file holds.
#pragma once

#include <string>
#include <string_view>

namespace platform {

// Control characters (below 0x20, 0x7F, and the C1 controls U+0080 to U+009F, which a code page
// gives for bytes it has no letter for) as \xNN; a backslash stays as it is.
std::string PrintableText(std::string_view utf8);

} // namespace platform
