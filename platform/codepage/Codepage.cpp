#include "platform/codepage/Codepage.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <iconv.h>

namespace platform {

namespace {

// Whether iconv_open found the conversion.
bool opened(iconv_t cd)
{
    // NOLINTNEXTLINE(performance-no-int-to-ptr): the value is iconv's, not a pointer we make
    return cd != reinterpret_cast<iconv_t>(-1);
}

const char* iconvName(Codepage cp)
{
    switch (cp) {
    case Codepage::Windows1251: return "CP1251";
    case Codepage::Windows1252: return "CP1252";
    case Codepage::Utf8: break;
    }
    return "UTF-8";
}

// What stands in for the input sequence at the start of rest that iconv cannot convert; returns
// how many input bytes it stood for (at least one).
using Fallback = std::size_t (*)(std::string_view rest, Codepage cp, std::string& out);

// Runs iconv over the whole input, handing every sequence it cannot convert to the fallback, so a
// file with a stray byte still loads.
std::string convert(std::string_view in, Codepage cp, const char* from, const char* to, Fallback fallback)
{
    iconv_t cd = iconv_open(to, from);
    if (!opened(cd))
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
            // EILSEQ or EINVAL (truncated sequence at the end).
            const std::size_t skip = std::min(fallback(std::string_view(src, srcLeft), cp, out), srcLeft);
            src += skip;
            srcLeft -= skip;
        }
    }
    iconv_close(cd);
    return out;
}

// The bytes a code page leaves without a character. Windows maps each to the C1 control of the
// same number and back, so a file read and written again keeps every byte; so do we.
const std::array<bool, 256>& unassignedBytes(Codepage cp)
{
    static const auto build = [](Codepage page) {
        std::array<bool, 256> unassigned{};
        iconv_t cd = iconv_open("UTF-8", iconvName(page));
        for (std::size_t b = 0; b < unassigned.size() && opened(cd); ++b) {
            char byte = static_cast<char>(b);
            char decoded[8];
            char* src = &byte;
            char* dst = decoded;
            std::size_t srcLeft = 1;
            std::size_t dstLeft = sizeof decoded;
            unassigned[b] = iconv(cd, &src, &srcLeft, &dst, &dstLeft) == static_cast<std::size_t>(-1);
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
        if (opened(cd))
            iconv_close(cd);
        return unassigned;
    };
    static const std::array<bool, 256> windows1251 = build(Codepage::Windows1251);
    static const std::array<bool, 256> windows1252 = build(Codepage::Windows1252);
    return cp == Codepage::Windows1252 ? windows1252 : windows1251;
}

std::size_t decodeUnassigned(std::string_view rest, Codepage, std::string& out)
{
    const auto byte = static_cast<unsigned char>(rest.front());
    out.push_back(static_cast<char>(0xC0 | (byte >> 6)));
    out.push_back(static_cast<char>(0x80 | (byte & 0x3F)));
    return 1;
}

std::size_t encodeUnmappable(std::string_view rest, Codepage cp, std::string& out)
{
    const auto lead = static_cast<unsigned char>(rest.front());
    if (lead == 0xC2 && rest.size() >= 2) {
        const auto c1 = static_cast<unsigned char>(rest[1]);
        if (c1 >= 0x80 && c1 <= 0x9F && unassignedBytes(cp)[c1]) {
            out.push_back(static_cast<char>(c1));
            return 2;
        }
    }
    // Anything else becomes '?' for the lead byte's whole sequence, at least one byte.
    out.push_back('?');
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    std::size_t i = 1;
    while (i < length && i < rest.size() && (static_cast<unsigned char>(rest[i]) & 0xC0) == 0x80)
        ++i;
    return i;
}

} // namespace

bool isUtf8(std::string_view bytes)
{
    for (std::size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        std::size_t length = 1;
        char32_t code = lead;
        char32_t lowest = 0;
        if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4, code = lead & 0x07, lowest = 0x10000;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3, code = lead & 0x0F, lowest = 0x800;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2, code = lead & 0x1F, lowest = 0x80;
        } else if (lead >= 0x80) {
            return false;
        }
        if (bytes.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(bytes[i + k]);
            if ((next & 0xC0) != 0x80)
                return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < lowest || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

std::string toUtf8(std::string_view bytes, Codepage cp)
{
    if (cp == Codepage::Utf8)
        return std::string(bytes);
    return convert(bytes, cp, iconvName(cp), "UTF-8", decodeUnassigned);
}

std::string fromUtf8(std::string_view utf8, Codepage cp)
{
    if (cp == Codepage::Utf8)
        return std::string(utf8);
    return convert(utf8, cp, "UTF-8", iconvName(cp), encodeUnmappable);
}

} // namespace platform
