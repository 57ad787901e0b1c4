// The code-page conversion at the file boundary: bytes of a file read and written again stay the
// same bytes, and whatever text is written reads back as what the code page can hold of it.
#include "fuzz/support/FuzzCheck.h"
#include "platform/codepage/Codepage.h"

#include <cstdint>
#include <string>

using platform::Codepage;

namespace {

bool validUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const auto c = static_cast<unsigned char>(s[i]);
        const std::size_t n = c < 0x80 ? 1 : (c >> 5) == 0x6 ? 2 : (c >> 4) == 0xE ? 3 : (c >> 3) == 0x1E ? 4 : 0;
        if (n == 0 || i + n > s.size())
            return false;
        for (std::size_t k = 1; k < n; ++k)
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
                return false;
        i += n;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    for (const Codepage cp : {Codepage::Windows1251, Codepage::Windows1252}) {
        const std::string text = platform::toUtf8(input, cp);
        fuzz::expect(validUtf8(text), "a file's bytes read as valid UTF-8");
        fuzz::expect(platform::fromUtf8(text, cp) == input, "a file's bytes read and written stay the same");
        // The input as UTF-8 text: what is written reads back unchanged the second time round.
        const std::string written = platform::fromUtf8(input, cp);
        fuzz::expect(platform::fromUtf8(platform::toUtf8(written, cp), cp) == written,
                     "written text reads back as the bytes written");
    }
    fuzz::expect(platform::toUtf8(input, Codepage::Utf8) == input && platform::fromUtf8(input, Codepage::Utf8) == input,
                 "UTF-8 files pass as they are");
    return 0;
}
