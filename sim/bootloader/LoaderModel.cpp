/*
 * Plays the loader's side of the conversation as a state machine that takes input and returns the
 * bytes to send back, where an empty result means silence. It moves from Identify through Raw to
 * Text, and nothing here moves it back. The first two phases take whole bursts through onBurst;
 * Text takes single bytes through onTextByte, which gathers them into lines for onLine or commands
 * for onCommand. Notes made on the way pile up until takeTranscript collects them.
 */
#include "sim/bootloader/LoaderModel.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <stdexcept>

namespace sim::bootloader {

namespace {

// Four zero bytes followed by the 128 bytes of a SelectionBlock.
constexpr std::size_t kSelectionLength = 132;
constexpr std::uint8_t kHandshakeRequest = 0xAA;
constexpr std::uint8_t kHandshakeAnswer = 0x55;
constexpr std::size_t kLongestText = 1024;

Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Gives -1 for anything but a hex digit. The cast matters because toupper is undefined for
// negative char values.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    const int upper = std::toupper(static_cast<unsigned char>(c));
    return upper >= 'A' && upper <= 'F' ? upper - 'A' + 10 : -1;
}

bool startsWith(const std::string& text, const std::string& prefix) { return text.rfind(prefix, 0) == 0; }

} // namespace

LoaderModel::LoaderModel(LoaderOptions options) : m_options(std::move(options))
{
    // Skips identification and handshake, and has the first ':' line noted as PROGRAM rather than
    // LOAD.
    if (m_options.programmerLoaded) {
        m_phase = Phase::Text;
        m_programmerRuns = true;
    }
}

// Tests the burst as a whole, so its boundaries carry meaning: the same bytes split over two
// bursts are read differently. `baud` only goes into the SELECT note.
Bytes LoaderModel::onBurst(const Bytes& burst, int baud)
{
    if (m_phase == Phase::Identify) {
        // The size is tested first, which keeps begin() + 4 within the burst.
        if (burst.size() == kSelectionLength &&
            std::all_of(burst.begin(), burst.begin() + 4, [](auto b) { return b == 0; })) {
            const SelectionBlock block = [&] {
                SelectionBlock b{};
                std::copy(burst.begin() + 4, burst.end(), b.begin());
                return b;
            }();
            const auto& known = m_options.selectionBlocks;
            const auto found = std::find(known.begin(), known.end(), block);
            // Numbers count from 1 in file order: a match with the second block at 9600 baud notes
            // "SELECT 2 AT 9600", an unknown block "SELECT ? AT 9600".
            note("SELECT " + (found == known.end() ? std::string("?") : std::to_string(found - known.begin() + 1)) +
                 " AT " + std::to_string(baud));
            return {};
        }
        if (burst == Bytes{0}) {
            note("IDENTIFY");
            // The phase stays at Identify, so each further attempt is noted and met with silence
            // again.
            if (m_options.fault == Fault::Identify)
                return {};
            m_phase = Phase::Raw;
            if (m_options.noiseBeforeIdent)
                return {0x00, m_options.identByte};
            return {m_options.identByte};
        }
        note("IGNORED " + std::to_string(burst.size()) + " BYTES");
        return {};
    }
    // Counts as the request only when it is alone in its burst; within a longer burst the same
    // byte is loader data.
    if (burst == Bytes{kHandshakeRequest}) {
        note("LOADED " + std::to_string(m_rawBytes) + " BYTES");
        note("HANDSHAKE");
        if (m_options.fault == Fault::Handshake)
            return {0x00};
        m_phase = Phase::Text;
        return {kHandshakeAnswer};
    }
    // Only the number of bytes is kept, for the LOADED note.
    m_rawBytes += burst.size();
    return {};
}

Bytes LoaderModel::onTextByte(std::uint8_t byte)
{
    m_text.push_back(static_cast<char>(byte));
    if (m_text.front() == ':') {
        if (m_text.size() < 3)
            return {};
        const int high = hexValue(m_text[1]);
        const int low = hexValue(m_text[2]);
        // A line has 11 characters plus two per data byte: a count of "10" is 16 bytes, so 11 + 32
        // = 43. A count that is not hex falls back to 11, so the line still ends.
        const std::size_t length = high < 0 || low < 0 ? 11 : 11 + 2 * static_cast<std::size_t>(high * 16 + low);
        if (m_text.size() < length)
            return {};
        const std::string line = m_text;
        m_text.clear();
        return onLine(line);
    }
    if (byte == '#') {
        const std::string command = m_text.substr(0, m_text.size() - 1);
        m_text.clear();
        return onCommand(command);
    }
    // Limits text that never reaches a '#'. Lines starting with ':' return earlier and end by 11 +
    // 2 * 255 = 521 characters.
    if (m_text.size() > kLongestText) {
        note("IGNORED " + std::to_string(m_text.size()) + " BYTES");
        m_text.clear();
    }
    return {};
}

// The answer repeats the line's own last two characters; no checksum is computed. onTextByte
// passes at least 11 characters, so the substr stays in range.
Bytes LoaderModel::onLine(const std::string& line)
{
    note((m_programmerRuns ? "PROGRAM " : "LOAD ") + line);
    std::string digits = line.substr(line.size() - 2);
    if (m_options.lowerCaseChecksum)
        std::transform(digits.begin(), digits.end(), digits.begin(), [](unsigned char c) { return std::tolower(c); });
    if (!m_programmerRuns && m_options.fault == Fault::LoaderLine)
        return {};
    if (m_programmerRuns && m_options.fault == Fault::FlashLine)
        digits = "XX";
    return bytesOf(digits + "#");
}

Bytes LoaderModel::onCommand(const std::string& command)
{
    note("COMMAND " + command);
    // Set before the refusal check, so even a refused command makes later lines count as PROGRAM.
    m_programmerRuns = true;
    const bool refused = (m_options.fault == Fault::Erase && startsWith(command, "!ERASE")) ||
                         (m_options.fault == Fault::Program && startsWith(command, "!PROG")) ||
                         (m_options.fault == Fault::Crc && command == "!CRC");
    if (refused)
        return bytesOf("ERROR#");
    Bytes answer = bytesOf(command);
    // The result bytes go between the echoed command and the closing '#'. A lone '#' gives an
    // empty command, for which back() would be undefined.
    if (!command.empty() && command.back() == '!')
        answer.insert(answer.end(), m_options.monitorResult.begin(), m_options.monitorResult.end());
    answer.push_back('#');
    return answer;
}

std::vector<std::string> LoaderModel::takeTranscript()
{
    std::vector<std::string> lines;
    // The swap empties the member, so each note is handed out once.
    lines.swap(m_transcript);
    return lines;
}

// Reads one block per line as 256 hex digits, with spaces allowed anywhere. The order of the
// result sets the numbers in the SELECT notes.
std::vector<SelectionBlock> readSelectionBlocks(const std::string& path)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    std::vector<SelectionBlock> blocks;
    for (std::string line; std::getline(in, line);) {
        // Without a '#', find gives npos and substr keeps the whole line.
        line = line.substr(0, line.find('#'));
        std::string digits;
        for (const char c : line)
            if (!std::isspace(static_cast<unsigned char>(c)))
                digits.push_back(c);
        if (digits.empty())
            continue;
        SelectionBlock block{};
        if (digits.size() != 2 * block.size())
            throw std::runtime_error("a selection block is not 128 bytes in " + path);
        for (std::size_t i = 0; i < block.size(); ++i) {
            const int high = hexValue(digits[2 * i]);
            const int low = hexValue(digits[2 * i + 1]);
            if (high < 0 || low < 0)
                throw std::runtime_error("not a hex digit in " + path);
            block[i] = static_cast<std::uint8_t>(high * 16 + low);
        }
        blocks.push_back(block);
    }
    return blocks;
}

} // namespace sim::bootloader
