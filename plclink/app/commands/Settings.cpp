#include "plclink/app/commands/Settings.h"

#include "platform/comm/CommControl.h"
#include "plclink/link/feedback/MainWindowServices.h"

namespace plclink {

std::string UpperCaseText(const std::string& text)
{
    std::string upper = text;
    for (std::size_t i = 0; i < upper.size(); ++i) {
        const auto c = static_cast<unsigned char>(upper[i]);
        if (c >= 'a' && c <= 'z') {
            upper[i] = static_cast<char>(c - 'a' + 'A');
        } else if (c == 0xC3 && i + 1 < upper.size()) {
            // U+00E0..U+00FE without U+00F7: the second byte 0xA0..0xBE becomes 0x80..0x9E.
            const auto next = static_cast<unsigned char>(upper[i + 1]);
            if (next >= 0xA0 && next <= 0xBE && next != 0xB7)
                upper[i + 1] = static_cast<char>(next - 0x20);
            ++i;
        }
    }
    return upper;
}

void SetRs232Rate(std::int32_t rate)
{
    WindowSerialPorts* ports = MainSerialPorts();
    if (!ports)
        return;
    const std::string& old = ports->MSComm1().Settings();
    const std::string tail = old.size() > 6 ? old.substr(old.size() - 6) : old;
    ports->MSComm1().setSettings(std::to_string(rate) + tail);
}

} // namespace plclink
