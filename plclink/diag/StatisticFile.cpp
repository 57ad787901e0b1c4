/*
 * Collects the lines of a statistic file in memory and writes them in one go on close, as plain
 * text or XORed with a key stream. WriteStatisticFile is called to open, then once per line, then
 * to close, and the one file it works on lives in openFile between the calls. Scrambling and
 * unscrambling start the stream from the same state, so the same XOR undoes itself;
 * ConvertStatisticLgToTxt uses that to turn a scrambled file into text.
 */
#include "plclink/diag/StatisticFile.h"

#include "plclink/image/FileBytes.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/GlobalState.h"

#include <cmath>
#include <cstdint>
#include <filesystem>

namespace plclink {
namespace {

// A 24-bit linear congruential generator; the start state stands for its restart and seeding.
class KeyStream {
public:
    std::uint8_t next()
    {
        // Overflow of the 32-bit product does no harm, as the mask keeps only the low 24 bits.
        m_state = (m_state * 0xFD43FDu + 0xC39EC3u) & 0xFFFFFFu;
        // r is below 1, so the rounded product stays within 0 to 255.
        const double r = m_state / 16777216.0;
        // Ties to the even neighbour: the default rounding mode.
        return static_cast<std::uint8_t>(std::nearbyint(255 * r));
    }

private:
    std::uint32_t m_state = 0x50000u ^ 0x2D19A7u;
};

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

const ModuleStateReset resetOpenFile([] { openFile() = OpenFile{}; });

std::string asStoredText(const ByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

} // namespace

ByteArray ScrambleStatisticLines(const std::vector<std::string>& lines)
{
    // One stream runs through the whole file, so a line's bytes depend on the length of the lines
    // before it.
    KeyStream keys;
    ByteArray out;
    for (const std::string& line : lines) {
        ByteArray bytes = StringToBytes(line);
        // Pads to a multiple of four: 5 bytes become 8, and 12 with the ending; an empty line is
        // the ending alone.
        bytes.resize((bytes.size() + 3) / 4 * 4, ' ');
        for (const std::uint8_t end : {' ', ' ', '\r', '\n'})
            bytes.push_back(end);
        for (const std::uint8_t b : bytes)
            out.push_back(static_cast<std::uint8_t>(b ^ keys.next()));
    }
    return out;
}

std::vector<std::string> UnscrambleStatisticFile(ByteView bytes)
{
    KeyStream keys;
    ByteArray plain;
    for (const std::uint8_t b : bytes)
        plain.push_back(static_cast<std::uint8_t>(b ^ keys.next()));
    std::vector<std::string> lines;
    ByteArray line;
    for (std::size_t i = 0; i < plain.size(); ++i) {
        if (plain[i] == '\r' && i + 1 < plain.size() && plain[i + 1] == '\n') {
            lines.push_back(BytesToString(line, false));
            line.clear();
            ++i;
        } else {
            line.push_back(plain[i]);
        }
    }
    // Keeps a last line that has no CR LF.
    if (!line.empty())
        lines.push_back(BytesToString(line, false));
    return lines;
}

bool WriteStatisticFile(int operation, const std::string& text, bool plain)
{
    OpenFile& f = openFile();
    switch (operation) {
    case kStatisticOpen: {
        std::error_code error;
        std::filesystem::remove(ResolvePath(text), error);
        // Lines of a file still open are dropped unwritten.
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
        // Cleared even when the write failed, so a new open is needed before more lines.
        f = OpenFile{};
        return written;
    }
    default: return false;
    }
}

bool ConvertStatisticLgToTxt(const std::string& lgPath, const std::string& txtPath)
{
    const std::optional<std::string> bytes = ReadFileBytes(lgPath);
    if (!bytes)
        return false;
    std::string text;
    const ByteArray scrambled(bytes->begin(), bytes->end());
    for (const std::string& line : UnscrambleStatisticFile(scrambled))
        text += asStoredText(StringToBytes(line)) + "\r\n";
    return WriteFileBytes(txtPath, text);
}

} // namespace plclink
