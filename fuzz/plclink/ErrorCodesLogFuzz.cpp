// DOWNLOAD.EC and system log entries with any content. Every table entry stays 30 characters; a
// file reads the same whether its lines end with CR LF, LF or a lone CR; a log entry is 8 or 16
// bytes long, is read from exactly the bytes it is given (no byte past them), and its result is
// that of a known or an unknown event.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "platform/codepage/Codepage.h"
#include "plclink/diag/log/ErrorCodeTexts.h"
#include "plclink/diag/log/LogEntry.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/link/base/TextHelpers.h"

#include <algorithm>
#include <cstdint>
#include <string>

using namespace plclink;

namespace {

constexpr std::size_t kMaxInput = 4096;
constexpr std::size_t kTextWidth = 30;

// Every entry of the five tables, in one text.
std::string allEntries()
{
    std::string all;
    for (unsigned key = 0; key < 256; ++key) {
        const auto k = static_cast<std::uint8_t>(key);
        for (const std::string& entry : {GetErrorSourceText(k), GetErrorCauseText(k, 0), GetErrorCauseText(k, 5),
                                         GetErrorCauseText(k, 6), GetErrorClassText(k)}) {
            fuzz::expect(CharCount(entry) == kTextWidth, "a table entry is 30 characters");
            all += entry;
        }
    }
    return all;
}

std::string withLineEnds(const std::string& text, const std::string& end)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            out += end;
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string tablesAfter(const std::string& text)
{
    ResetGlobalState();
    ReadErrorCodeText(text);
    return allEntries();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, std::min(size, kMaxInput));
    const auto entryLength = input.take<std::uint8_t>() % 17u;
    const auto code = input.take<std::uint32_t>();
    const auto entryBytes = input.takeBytes(entryLength);
    // As the file is read: Windows text, made UTF-8 at the boundary.
    const std::string text = platform::toUtf8(input.restText(), platform::Codepage::Windows1252);

    const std::string asRead = tablesAfter(text);
    fuzz::expect(tablesAfter(withLineEnds(text, "\r")) == asRead, "a lone CR ends a line as CR LF does");
    fuzz::expect(tablesAfter(withLineEnds(text, "\n")) == asRead, "LF ends a line as CR LF does");
    std::uint32_t colour = kColourBlack;
    DecodeErrorCode(code, colour);

    const fuzz::ExactBytes exact(entryBytes);
    DecodedLogEntry entry;
    const int result = DecodeLogEntry(exact.view(), entry);
    fuzz::expect(result == 1 || result == 2, "a known or an unknown event");
    fuzz::expect(entry.length == 8 || entry.length == 16, "an entry is 8 or 16 bytes");
    fuzz::expect(result == 1 || (entry.length == 8 && entry.event.empty()), "an unknown event is 8 empty bytes");
    ResetGlobalState();
    return 0;
}
