/*
 * Turns received serial bytes into the hex and character pane texts, parses typed hex groups into
 * bytes to send, and collects waiting input. Both pane functions share one loop and differ only in
 * the three-character cell they give it. The functions keep no state of their own between calls.
 */
#include "plclink/diag/controller/SerialTerminal.h"

#include "platform/comm/CommControl.h"
#include "plclink/link/base/LinkState.h"

#include <cctype>
#include <cstdio>

namespace plclink::diag {

namespace {

constexpr std::uint8_t kLineFeed = 10;

template <typename Cell>
std::string paneText(ByteView bytes, bool crlf, Cell cell)
{
    std::string text;
    for (const std::uint8_t b : bytes) {
        text += cell(b);
        if (crlf && b == kLineFeed)
            text += "\r\n";
    }
    return text;
}

} // namespace

std::string TerminalHexText(ByteView bytes, bool crlf)
{
    return paneText(bytes, crlf, [](std::uint8_t b) {
        // Two hex digits, a blank and the terminating zero fill the four characters.
        char cell[4];
        std::snprintf(cell, sizeof cell, "%02X ", b);
        return std::string(cell);
    });
}

std::string TerminalCharText(ByteView bytes, bool crlf)
{
    return paneText(bytes, crlf, [](std::uint8_t b) {
        return b >= 32 && b <= 126 ? std::string{' ', static_cast<char>(b), ' '} : std::string(3, ' ');
    });
}

void TrimTerminalPane(std::string& pane)
{
    if (pane.size() >= kTerminalPaneLimit)
        pane.erase(0, kTerminalPaneCut);
}

TerminalSend ParseTerminalSend(const std::string& text)
{
    TerminalSend sent;
    std::string digits;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char ch = static_cast<char>(std::toupper(static_cast<unsigned char>(text[i])));
        const bool digit = std::isxdigit(static_cast<unsigned char>(ch)) != 0;
        if (digit)
            digits += ch;
        // A group ends at a non-digit or at the end of the text, so "1A 2" gives 1A at the blank
        // and 02 at the last character. A second separator in a row finds digits empty and counts
        // as wrong, while a single trailing one passes.
        if (digit && i + 1 < text.size())
            continue;
        if (digits.empty() || digits.size() > 2) {
            sent.wrongInput = true;
            return sent;
        }
        sent.bytes.push_back(static_cast<std::uint8_t>(std::stoi(digits, nullptr, 16)));
        digits.clear();
    }
    return sent;
}

ByteArray PollTerminalInput(platform::CommControl& port)
{
    if (gBusy || !port.PortOpen())
        return {};
    const std::vector<std::uint8_t> input = port.Input();
    return ByteArray(input.begin(), input.end());
}

} // namespace plclink::diag
