/*
 * Turns frames into the lines that send them, and the hub's lines back into frames. Reading trims
 * a line, splits it at its first two # signs and checks identifier, flags and data; the first part
 * that does not fit ends it with no frame at all, so a caller never gets a half-filled one.
 * Nothing here keeps state between calls, so threads need no lock as long as each appends to its
 * own string.
 */
#include "platform/can/VirtualBusText.h"

#include <charconv>
#include <cstdint>

namespace platform::can::virtualbus {

namespace {

constexpr char kHexDigits[] = "0123456789abcdef";

// A classic frame holds up to 8 bytes; a CAN FD frame as many or one of the longer lengths its
// length code gives.
bool validLength(std::size_t bytes, bool flexibleData)
{
    // 9 bytes are refused with or without CAN FD, while 12 pass with it alone.
    if (bytes <= 8)
        return true;
    return flexibleData &&
           (bytes == 12 || bytes == 16 || bytes == 20 || bytes == 24 || bytes == 32 || bytes == 48 || bytes == 64);
}

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

} // namespace

void appendSendLine(std::string& out, int channel, const CanFrame& frame)
{
    // With 8 data bytes the longest line takes 36 characters: 5 for the channel, 10 for a 32 bit
    // identifier, 2 separators, 2 flags, 16 digits and the line feed. The channel must be a single
    // digit.
    char line[64];
    char* p = line;
    *p++ = 'c';
    *p++ = 'a';
    *p++ = 'n';
    *p++ = static_cast<char>('0' + channel);
    *p++ = ':';
    p = std::to_chars(p, line + sizeof line, frame.id).ptr;
    *p++ = '#';
    if (frame.remote)
        *p++ = 'R';
    if (frame.extended)
        *p++ = 'X';
    *p++ = '#';
    for (std::uint8_t i = 0; i < frame.len && i < frame.data.size(); ++i) {
        *p++ = kHexDigits[frame.data[i] >> 4];
        *p++ = kHexDigits[frame.data[i] & 0xF];
    }
    *p++ = '\n';
    out.append(line, p);
}

std::optional<FrameLine> parseFrameLine(std::string_view line)
{
    line = trimmed(line);
    const auto idEnd = line.find('#');
    if (idEnd == std::string_view::npos)
        return std::nullopt;
    const auto flagsEnd = line.find('#', idEnd + 1);
    if (flagsEnd == std::string_view::npos)
        return std::nullopt;
    // For example, 291#X#01ab gives identifier 291, extended, with the two bytes 0x01 and 0xab.
    const std::string_view id = line.substr(0, idEnd);
    const std::string_view flags = line.substr(idEnd + 1, flagsEnd - idEnd - 1);
    const std::string_view data = line.substr(flagsEnd + 1);

    FrameLine parsed;
    CanFrame& frame = parsed.frame;
    // A number too large for the field is reported as an error; the end check refuses 12a, of
    // which only 12 would be read.
    const auto [idParsed, error] = std::from_chars(id.data(), id.data() + id.size(), frame.id);
    if (id.empty() || error != std::errc() || idParsed != id.data() + id.size())
        return std::nullopt;
    for (const char flag : flags) {
        if (flag == 'R')
            frame.remote = true;
        else if (flag == 'X')
            frame.extended = true;
        else if (flag == 'F' || flag == 'B' || flag == 'E')
            parsed.flexibleData = true; // the bit rate switch and the error state are CAN FD's alone
        else if (flag != 'L')
            return std::nullopt;
    }
    // This has to follow the flags, because X decides the range: 2048 is refused without it and
    // accepted with it.
    if (frame.id > (frame.extended ? 0x1FFFFFFFu : 0x7FFu))
        return std::nullopt;
    // CAN FD has no remote frames.
    if (data.size() % 2 != 0 || !validLength(data.size() / 2, parsed.flexibleData) ||
        (parsed.flexibleData && frame.remote))
        return std::nullopt;
    // The digits of a CAN FD frame are checked like any others but not stored. A pair such as 1g
    // stops after one digit, which the end check catches.
    for (std::size_t i = 0; i < data.size(); i += 2) {
        std::uint8_t byte = 0;
        const char* pair = data.data() + i;
        const auto [pairEnd, pairError] = std::from_chars(pair, pair + 2, byte, 16);
        if (pairError != std::errc() || pairEnd != pair + 2)
            return std::nullopt;
        if (!parsed.flexibleData)
            frame.data[i / 2] = byte;
    }
    if (!parsed.flexibleData)
        frame.len = static_cast<std::uint8_t>(data.size() / 2);
    return parsed;
}

std::string joinLines(int channel)
{
    return "connect:can" + std::to_string(channel) + "\n" + std::string(kPingLine) + "\n";
}

// The result points into the caller's characters, which must outlive it; a line of white space
// alone comes back empty.
std::string_view trimmed(std::string_view line)
{
    while (!line.empty() && isSpace(line.front()))
        line.remove_prefix(1);
    while (!line.empty() && isSpace(line.back()))
        line.remove_suffix(1);
    return line;
}

} // namespace platform::can::virtualbus
