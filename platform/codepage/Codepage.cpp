#include "platform/codepage/Codepage.h"

#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

const char* iconvName(Codepage cp)
{
    switch (cp) {
    case Codepage::Windows1251: return "CP1251";
    case Codepage::Windows1252: return "CP1252";
    case Codepage::Utf8: break;
    }
    return "UTF-8";
}

// Runs iconv over the whole input; a sequence it cannot convert is replaced and skipped,
// so a file with a stray byte still loads.
std::string convert(std::string_view in, const char* from, const char* to, std::string_view replacement,
                    std::size_t skipOnError)
{
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return std::string(in);
    std::string out;
    out.reserve(in.size() * 2);
    char* src = const_cast<char*>(in.data());
    std::size_t srcLeft = in.size();
    char buffer[4096];
    while (srcLeft > 0) {
        char* dst = buffer;
        std::size_t dstLeft = sizeof buffer;
        const std::size_t rc = iconv(cd, &src, &srcLeft, &dst, &dstLeft);
        out.append(buffer, static_cast<std::size_t>(dst - buffer));
        if (rc == static_cast<std::size_t>(-1) && errno != E2BIG) {
            // EILSEQ or EINVAL (truncated sequence at the end): replace and move on.
            out.append(replacement);
            std::size_t skip = skipOnError;
            if (skip == 0) {  // UTF-8 input: skip the whole lead byte's sequence, at least one byte
                const auto lead = static_cast<unsigned char>(*src);
                skip = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
                std::size_t i = 1;
                while (i < skip && i < srcLeft && (static_cast<unsigned char>(src[i]) & 0xC0) == 0x80)
                    ++i;
                skip = i;
            }
            if (skip > srcLeft)
                skip = srcLeft;
            src += skip;
            srcLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

} // namespace

std::string toUtf8(std::string_view bytes, Codepage cp)
{
    if (cp == Codepage::Utf8)
        return std::string(bytes);
    return convert(bytes, iconvName(cp), "UTF-8", "\xEF\xBF\xBD", 1);
}

std::string fromUtf8(std::string_view utf8, Codepage cp)
{
    if (cp == Codepage::Utf8)
        return std::string(utf8);
    return convert(utf8, "UTF-8", iconvName(cp), "?", 0);
}

} // namespace platform
