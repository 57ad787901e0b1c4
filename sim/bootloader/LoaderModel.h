// The processor's bootstrap loader and the flash programmer it loads, as a state machine fed with
// what the line brings: it gives the bytes to answer and the lines of the command transcript.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace sim::bootloader {

using Bytes = std::vector<std::uint8_t>;
using SelectionBlock = std::array<std::uint8_t, 128>;

// Where the loader plays a faulty one: it stays silent, or answers wrongly ("ERROR#" for a command), there.
enum class Fault {
    None,
    Identify,   // no identification byte for the zero byte
    Handshake,  // 0x00 instead of 0x55 after the second loader
    LoaderLine, // no answer to the third loader's lines
    Erase,      // "ERROR#" for an erase command
    Program,    // "ERROR#" for "!PROG" / "!PROG_EXT"
    FlashLine,  // a wrong checksum answer to a programmed line
    Crc,        // "ERROR#" for "!CRC"
};

struct LoaderOptions {
    std::uint8_t identByte = 0xD5;
    bool noiseBeforeIdent = false;  // the identification byte comes behind a 0x00
    bool lowerCaseChecksum = false; // line answers in lower-case hex digits
    bool programmerLoaded = false;  // starts with the flash programmer running, as after loader step 3
    Fault fault = Fault::None;
    Bytes monitorResult;                         // what a command word's answer carries behind its echo
    std::vector<SelectionBlock> selectionBlocks; // to tell which selection sequence came
};

class LoaderModel {
public:
    explicit LoaderModel(LoaderOptions options);

    // Before the line text starts, the loader takes bytes in bursts (a pause ends one).
    bool takesBursts() const { return m_phase != Phase::Text; }
    Bytes onBurst(const Bytes& burst, int baud);
    // Once the flash programmer's loader runs, the line carries text: H86 lines and "#" commands.
    Bytes onTextByte(std::uint8_t byte);

    // Lines of the transcript written since the last call.
    std::vector<std::string> takeTranscript();

private:
    enum class Phase { Identify, Raw, Text };
    Bytes onLine(const std::string& line);
    Bytes onCommand(const std::string& command);
    void note(std::string line) { m_transcript.push_back(std::move(line)); }

    LoaderOptions m_options;
    Phase m_phase = Phase::Identify;
    std::size_t m_rawBytes = 0;
    bool m_programmerRuns = false; // a command came: later lines are programmed into flash
    std::string m_text;
    std::vector<std::string> m_transcript;
};

// Reads the selection blocks file: lines of 256 hex digits, "#" starts a comment. Throws on a bad line.
std::vector<SelectionBlock> readSelectionBlocks(const std::string& path);

} // namespace sim::bootloader
