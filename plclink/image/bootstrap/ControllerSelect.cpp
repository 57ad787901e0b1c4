/*
 * Sends the controller one of four selection sequences at fixed serial settings. The blocks are
 * read from their file again for each send, and parsing accepts the whole file or nothing. The
 * file is loaded before the port is touched, so an unusable one leaves the port and its settings
 * alone. The settings are then swapped, the port opened, the sequence sent and drained, and the
 * port closed before the old settings return.
 */
#include "plclink/image/bootstrap/ControllerSelect.h"

#include "platform/comm/CommControl.h"
#include "plclink/image/ImageState.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/serial/ComDump.h"
#include "plclink/link/serial/SerialLink.h"

#include <cctype>

namespace plclink {

namespace {
constexpr char kSelectionSettings[] = "9600,N,8,1";
constexpr std::uint32_t kSettleMs = 200;
constexpr std::size_t kLeadingZeros = 4;

bool isHexDigit(char c)
{
    return std::isdigit(static_cast<unsigned char>(c)) || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

std::optional<SelectionBlocks> loadSelectionBlocks(Feedback& feedback)
{
    std::string path = gControllerSelectFile;
    if (!FileExists(path))
        path = AppFolderPath(path);
    const std::optional<std::string> text = ReadAnsiTextFile(path);
    if (!text) {
        feedback.showWarning("File not found: " + path);
        return std::nullopt;
    }
    std::optional<SelectionBlocks> blocks = ParseSelectionBlocks(*text);
    if (!blocks)
        feedback.showWarning("Controller selection file unusable: " + path);
    return blocks;
}

} // namespace

std::optional<SelectionBlocks> ParseSelectionBlocks(const std::string& text)
{
    SelectionBlocks blocks;
    int count = 0;
    for (const std::string_view rawLine : SplitLines(text)) {
        // Without a "#" find returns npos, and substr then takes the whole line.
        const std::string_view line = rawLine.substr(0, rawLine.find('#'));
        std::string digits;
        for (const char c : line) {
            if (std::isspace(static_cast<unsigned char>(c)))
                continue;
            if (!isHexDigit(c))
                return std::nullopt;
            digits.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
        }
        if (digits.empty())
            continue;
        // Testing the count first keeps a fifth block from being stored past the end of the array.
        // The exact length of 256 digits also ensures that the pair loop below finds two digits at
        // each step.
        if (count == kSelectionSequences || digits.size() != 2 * kSelectionBlockLength)
            return std::nullopt;
        ByteArray& block = blocks[static_cast<std::size_t>(count++)];
        for (std::size_t i = 0; i < digits.size(); i += 2)
            block.push_back(HexPairAt(digits, i));
    }
    if (count != kSelectionSequences)
        return std::nullopt;
    return blocks;
}

// Sequence 1 uses blocks[0]. A kind outside 1 to 4 makes at() throw, so callers check the range
// first.
ByteArray SelectionSequence(const SelectionBlocks& blocks, int kind)
{
    ByteArray sequence(kLeadingZeros, 0);
    const ByteArray& block = blocks.at(static_cast<std::size_t>(kind - 1));
    sequence.insert(sequence.end(), block.begin(), block.end());
    return sequence;
}

void SendControllerSelect(LinkContext& link, std::uint8_t kind)
{
    SerialPorts* ports = link.ports;
    if (!ports || kind < 1 || kind > kSelectionSequences)
        return;
    const std::optional<SelectionBlocks> blocks = loadSelectionBlocks(link.feedback);
    if (!blocks)
        return;
    DiscardSerialInput(link, kSettleMs);
    platform::CommControl& port = ports->MSComm1();
    // Kept as a copy, because the next line overwrites the port's settings.
    const std::string settings = port.Settings();
    port.setSettings(kSelectionSettings);
    OpenRs232Port(link.ports, link.feedback, true);
    const ByteArray sequence = SelectionSequence(*blocks, kind);
    port.Output(sequence);
    LogComDumpFrame(sequence, cdSent, link.variant);
    link.feedback.waitMs(kSettleMs);
    // Closing the port with bytes still buffered could cut off the sequence. The PortOpen test
    // ends the wait if the port closes while events are processed.
    while (port.PortOpen() && port.OutBufferCount() > 0)
        link.feedback.processWindowEvents();
    CloseRs232Port(link.ports);
    port.setSettings(settings);
}

} // namespace plclink
