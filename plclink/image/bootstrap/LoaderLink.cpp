/*
 * Moves bytes between the program and the bootstrap loader and checks the answers. Commands and
 * checked lines follow one pattern: empty the input, send, then read up to "#", so that a leftover
 * answer is not taken for the new one. Callers choose between an exact echo, any answer, or a
 * line's checksum digits. The slow mode flag is shared by all senders, and once a failed line has
 * set it nothing here clears it.
 */
#include "plclink/image/bootstrap/LoaderLink.h"

#include "platform/comm/CommControl.h"
#include "plclink/image/ImageState.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/context/SerialPorts.h"
#include "plclink/link/serial/ComDump.h"
#include "plclink/link/serial/SerialLink.h"
#include "plclink/link/serial/SerialReads.h"

namespace plclink {

namespace {

constexpr int kSlowPassesPerByte = 200;
constexpr int kLineAttempts = 3;

platform::CommControl* rs232Port(LinkContext& link)
{
    SerialPorts* ports = link.ports;
    return ports ? &ports->MSComm1() : nullptr;
}

ByteArray withHash(const ByteArray& command) { return AppendByte(command, '#'); }

// Sends command + "#" on an emptied input and waits for an answer ending in "#".
bool exchangeCommand(LinkContext& link, const ByteArray& command, std::uint32_t timeoutMs, ByteArray& answer)
{
    link.feedback.tellLongWait("the bootstrap loader's answer to " + std::string(command.begin(), command.end()),
                               timeoutMs);
    EmptyLoaderInput(link);
    SendLoaderBytes(link, withHash(command));
    return ReadSerialUntilHash(link, answer, timeoutMs);
}

} // namespace

void SendLoaderBytes(LinkContext& link, ByteView bytes)
{
    LogComDumpFrame(bytes, cdSent, link.variant);
    platform::CommControl* port = rs232Port(link);
    if (!port)
        return;
    for (const std::uint8_t byte : bytes) {
        port->Output(std::span<const std::uint8_t>(&byte, 1));
        // The pause is a number of event passes, not a fixed time, so its length depends on the
        // machine and on waiting events.
        if (gSlowByteSend)
            for (int pass = 0; pass < kSlowPassesPerByte; ++pass)
                link.feedback.processWindowEvents();
    }
}

void SendH86LineData(LinkContext& link, const std::string& line)
{
    if (line.size() < 11)
        return;
    // Nine characters lead the data (colon, length, address, type) and two checksum digits follow,
    // hence the 11: ":02000000ABCD86" sends the bytes AB and CD.
    std::string digits = line.substr(9, line.size() - 11);
    ByteArray bytes;
    for (std::size_t i = 0; i + 1 < digits.size(); i += 2) {
        std::string pair = digits.substr(i, 2);
        bytes.push_back(HexToByte(pair));
    }
    SendLoaderBytes(link, bytes);
}

void EmptyLoaderInput(LinkContext& link)
{
    if (platform::CommControl* port = rs232Port(link))
        port->Input();
}

// The answer must equal the command with its "#", so "!PROG" succeeds on "!PROG#" and nothing
// else.
bool SendEchoedCommand(LinkContext& link, const ByteArray& command, std::uint32_t timeoutMs)
{
    OpenRs232Port(link.ports, link.feedback, true);
    ByteArray answer;
    return exchangeCommand(link, command, timeoutMs, answer) && BytesEqual(answer, withHash(command));
}

bool SendMonitorCommand(LinkContext& link, const ByteArray& command, std::uint32_t timeoutMs, ByteArray& answer)
{
    OpenRs232Port(link.ports, link.feedback, false);
    return exchangeCommand(link, command, timeoutMs, answer);
}

bool SendCheckedLine(LinkContext& link, const std::string& line, std::uint32_t timeoutMs)
{
    // For a line ending in "86" the expected answer is "86#".
    const ByteArray expected = StringToBytes(line.substr(line.size() < 2 ? 0 : line.size() - 2) + "#");
    bool answered = false;
    for (int attempt = 0; attempt < kLineAttempts && !answered; ++attempt) {
        EmptyLoaderInput(link);
        SendLoaderBytes(link, StringToBytes(line));
        ByteArray answer;
        answered = ReadSerialUntilHash(link, answer, timeoutMs) && BytesEqual(answer, expected);
        if (!answered)
            gSlowByteSend = true;
    }
    return answered;
}

} // namespace plclink
