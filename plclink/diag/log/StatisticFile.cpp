/*
 * Gathers the lines of one file in memory and writes them in one go at the close, as plain text or
 * scrambled. The calls must run open, lines, close, and they share a single OpenFile, so two files
 * cannot be built side by side. `plain` takes effect only at the close.
 */
#include "plclink/diag/log/StatisticFile.h"

#include "plclink/image/files/FileBytes.h"
#include "plclink/image/files/StatisticKeys.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/ModuleStateReset.h"

#include <cstdint>
#include <filesystem>

namespace plclink {
namespace {

struct OpenFile {
    bool open = false;
    std::string path;
    std::vector<std::string> lines;
};

OpenFile& openFile()
{
    static OpenFile f;
    return f;
}

const ModuleStateReset s_reset{StateLayer::App, [] { openFile() = OpenFile{}; }};

std::string asStoredText(const ByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

ByteArray ScrambleStatisticLines(const std::vector<std::string>& lines)
{
    // Line ends use up keys as well, so one byte more or less changes the scrambling of everything
    // after it.
    StatisticKeys keys;
    ByteArray out;
    for (const std::string& line : lines) {
        ByteArray bytes = StringToBytes(line);
        // Rounds up to a multiple of 4: 5 characters become 8, and an empty line stays at 0.
        bytes.resize((bytes.size() + 3) / 4 * 4, ' ');
        for (const std::uint8_t end : std::initializer_list<std::uint8_t>{' ', ' ', '\r', '\n'})
            bytes.push_back(end);
        for (const std::uint8_t b : bytes)
            out.push_back(static_cast<std::uint8_t>(b ^ keys.next()));
    }
    return out;
}

bool WriteStatisticFile(int operation, const std::string& text, bool plain)
{
    OpenFile& f = openFile();
    switch (operation) {
    case kStatisticOpen: {
        std::error_code error;
        // The error is dropped, so a missing file does not stop the opening.
        std::filesystem::remove(ResolvePath(text), error);
        // Lines of a file that was never closed are discarded here.
        f = {true, text, {}};
        return true;
    }
    case kStatisticWriteLine:
        if (!f.open)
            return false;
        f.lines.push_back(text);
        return true;
    case kStatisticClose: {
        if (!f.open)
            return false;
        std::string bytes;
        if (plain) {
            for (const std::string& line : f.lines) {
                bytes += asStoredText(StringToBytes(line));
                bytes += "\r\n";
            }
        } else {
            bytes = asStoredText(ScrambleStatisticLines(f.lines));
        }
        const bool written = WriteFileBytes(f.path, bytes);
        f = OpenFile{};
        return written;
    }
    default: return false;
    }
}

} // namespace plclink
