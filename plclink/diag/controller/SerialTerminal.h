// The RS232 terminal without its window: the receive panes' texts, the send field's parser and the
// poll of the serial-port control.
#pragma once
#include "plclink/link/base/ByteArray.h"

#include <string>

namespace platform {
class CommControl;
}

namespace plclink::diag {

// Each byte takes three characters in both panes so that they stay column-aligned; with crlf a CR LF
// follows every byte 10.
std::string TerminalHexText(ByteView bytes, bool crlf);
// A blank, the character and a blank for codes 32 to 126; three blanks for any other code.
std::string TerminalCharText(ByteView bytes, bool crlf);

// A pane of 8192 characters or more loses its first 4096.
inline constexpr std::size_t kTerminalPaneLimit = 8192;
inline constexpr std::size_t kTerminalPaneCut = 4096;
void TrimTerminalPane(std::string& pane);

// The send field: groups of one or two hex digits (either case) split by single separators. The
// bytes of the groups before the first wrong one (empty, or more than two digits) and whether the
// text was wrong there.
struct TerminalSend {
    ByteArray bytes;
    bool wrongInput = false;
};
TerminalSend ParseTerminalSend(const std::string& text);

// Every byte waiting at the port; nothing while an operation uses the port (its reply bytes are not
// the terminal's to take) or while the port is closed.
ByteArray PollTerminalInput(platform::CommControl& port);

} // namespace plclink::diag
