// The virtual bus's frame lines, which the hub and every client read from peers they did not write:
// any line parses without a fault, and a classic frame it gives comes back as itself from the line
// that sends it.
#include "fuzz/support/FuzzCheck.h"
#include "platform/can/VirtualBusText.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

using namespace platform::can;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        start = end + 1;
        const auto parsed = virtualbus::parseFrameLine(line);
        if (!parsed)
            continue;
        const CanFrame& frame = parsed->frame;
        fuzz::expect(frame.id <= (frame.extended ? 0x1FFFFFFFu : 0x7FFu), "an identifier fits its format");
        if (parsed->flexibleData) {
            fuzz::expect(!frame.remote, "a CAN FD frame is no remote frame");
            continue;
        }
        fuzz::expect(frame.len <= frame.data.size(), "a classic frame holds at most 8 bytes");
        std::string sent;
        virtualbus::appendSendLine(sent, 0, frame);
        fuzz::expect(sent.starts_with("can0:") && sent.ends_with("\n"), "a sending line names its channel");
        const auto again = virtualbus::parseFrameLine(std::string_view(sent).substr(5, sent.size() - 6));
        fuzz::expect(again && !again->flexibleData && again->frame == frame, "a frame survives its sending line");
    }
    return 0;
}
