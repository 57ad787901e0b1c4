// UTF-8 and UTF-16 text: the recording files hold names and units as UTF-16 code units.
#pragma once

#include <string>
#include <string_view>

namespace monitor::records {

// An invalid UTF-8 sequence becomes U+FFFD, so a broken name never stops a recording.
std::u16string utf8ToUtf16(std::string_view utf8);
// A lone surrogate becomes U+FFFD.
std::string utf16ToUtf8(std::u16string_view utf16);

// The first maxUnits code units, one fewer when the cut would split a surrogate pair.
std::u16string_view cutUtf16(std::u16string_view text, std::size_t maxUnits);

} // namespace monitor::records
