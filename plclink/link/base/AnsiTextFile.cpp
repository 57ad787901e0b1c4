/*
 * Converts between UTF-8 text in memory and the bytes on disk, leaving the file access to
 * ReadFileWhole and WriteFileWhole. The overloads without an error argument call the others and
 * drop the reason.
 */
#include "plclink/link/base/AnsiTextFile.h"

#include "platform/codepage/Codepage.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/base/WholeFileWrite.h"

#include <string_view>

namespace plclink {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

} // namespace

std::optional<std::string> ReadAnsiTextFile(const std::string& path)
{
    const std::optional<std::string> bytes = ReadFileWhole(path);
    if (!bytes)
        return std::nullopt;
    return platform::toUtf8(*bytes, platform::Codepage::Windows1252);
}

std::optional<std::string> ReadUtf8OrAnsiTextFile(const std::string& path)
{
    std::error_code ignored;
    return ReadUtf8OrAnsiTextFile(path, ignored);
}

std::optional<std::string> ReadUtf8OrAnsiTextFile(const std::string& path, std::error_code& error)
{
    std::optional<std::string> bytes = ReadFileWhole(path, error);
    if (!bytes)
        return std::nullopt;
    // Taken off before the check below, so the mark is missing from the text also when the
    // remaining bytes turn out not to be UTF-8.
    if (bytes->starts_with(kUtf8Mark))
        bytes->erase(0, kUtf8Mark.size());
    // Plain ASCII passes here unchanged, being the same in both encodings; a lone byte E9, the
    // Windows-1252 é, is not UTF-8 and goes on to the conversion.
    if (platform::isUtf8(*bytes))
        return bytes;
    return platform::toUtf8(*bytes, platform::Codepage::Windows1252);
}

bool WriteAnsiTextFile(const std::string& path, const std::string& utf8)
{
    std::error_code ignored;
    return WriteAnsiTextFile(path, utf8, ignored);
}

bool WriteAnsiTextFile(const std::string& path, const std::string& utf8, std::error_code& error)
{
    return WriteFileWhole(path, platform::fromUtf8(utf8, platform::Codepage::Windows1252), error);
}

bool WriteAnsiOrUtf8TextFile(const std::string& path, const std::string& utf8, std::error_code& error)
{
    const std::string ansi = platform::fromUtf8(utf8, platform::Codepage::Windows1252);
    // The way there and back shows a loss: é returns as é, but Ω becomes '?' and no longer
    // matches, so the text is written as UTF-8 with the mark.
    const bool held = platform::toUtf8(ansi, platform::Codepage::Windows1252) == utf8;
    return WriteFileWhole(path, held ? ansi : std::string(kUtf8Mark) + utf8, error);
}

} // namespace plclink
