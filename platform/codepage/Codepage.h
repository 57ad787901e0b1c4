// Conversion between UTF-8 (what the logic sees) and the Windows code pages of files on disk.
#pragma once
#include <string>
#include <string_view>

namespace platform {

enum class Codepage { Utf8, Windows1251, Windows1252 };

// Bytes of a file in the code page to UTF-8. Every byte maps to some character, so this never fails:
// a byte the code page leaves unassigned becomes the C1 control of its number (0x98 is U+0098).
std::string toUtf8(std::string_view bytes, Codepage cp);
// Whether the bytes are well-formed UTF-8: no stray continuation byte, no cut or overlong sequence,
// no surrogate, nothing above U+10FFFF.
bool isUtf8(std::string_view bytes);
// UTF-8 to bytes in the code page; a character the code page lacks (or invalid UTF-8) becomes '?',
// except the C1 controls that stand for unassigned bytes, which become those bytes again.
std::string fromUtf8(std::string_view utf8, Codepage cp);

} // namespace platform
