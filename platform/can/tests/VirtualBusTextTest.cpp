#include "platform/can/VirtualBusText.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

using platform::can::CanFrame;
using namespace platform::can::virtualbus;

namespace {

TEST(VirtualBusText, SendLinesAreThoseOfQtsPlugin)
{
    struct Case {
        const char* name;
        int channel;
        CanFrame frame;
        const char* line;
    };
    const Case cases[] = {
        {"standard, decimal identifier, lower-case hex",
         0,
         {0x05A, false, false, 6, {0x64, 0x00, 0xAB, 0xCD, 0xEF, 0x10}},
         "can0:90##6400abcdef10\n"},
        {"no data", 1, {0x7FF, false, false, 0, {}}, "can1:2047##\n"},
        {"extended", 0, {0x1ABCDEF0, true, false, 8, {1, 2, 3, 4, 5, 6, 7, 8}}, "can0:448585456#X#0102030405060708\n"},
        {"remote request", 0, {0x123, false, true, 0, {}}, "can0:291#R#\n"},
    };
    std::string all;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string line;
        appendSendLine(line, c.channel, c.frame);
        EXPECT_EQ(line, c.line);
        all += line;
    }
    std::string appended;
    for (const Case& c : cases)
        appendSendLine(appended, c.channel, c.frame);
    EXPECT_EQ(appended, all) << "lines append to what the buffer holds";
    EXPECT_EQ(joinLines(1), "connect:can1\nping:\n");
}

// A classic frame is taken whole; a CAN FD frame is known as one (never as a classic frame, even
// of up to 8 bytes) by its identifier; anything else is no frame line.
TEST(VirtualBusText, FrameLinesGiveClassicFramesOrCanFdFramesAndNothingElse)
{
    struct Case {
        std::string line;
        std::optional<FrameLine> parsed;
    };
    const auto classic = [](CanFrame frame) { return FrameLine{false, frame}; };
    const auto fd = [](std::uint32_t id, bool extended) {
        return FrameLine{true, CanFrame{id, extended, false, 0, {}}};
    };
    const Case cases[] = {
        {"90##6400abcdef10", classic({0x05A, false, false, 6, {0x64, 0x00, 0xAB, 0xCD, 0xEF, 0x10}})},
        {"90##6400ABCDEF10\r", classic({0x05A, false, false, 6, {0x64, 0x00, 0xAB, 0xCD, 0xEF, 0x10}})},
        {"  2047##  ", classic({0x7FF, false, false, 0, {}})},
        {"448585456#X#0102030405060708", classic({0x1ABCDEF0, true, false, 8, {1, 2, 3, 4, 5, 6, 7, 8}})},
        {"291#R#", classic({0x123, false, true, 0, {}})},
        {"291#XR#", classic({0x123, true, true, 0, {}})},
        {"5#L#01", classic({0x5, false, false, 1, {1}})}, // a local echo is still the frame
        {"1024#F#64000100000000", fd(0x400, false)},
        {"1025#FB#6400010000000000", fd(0x401, false)},
        {"5#BEL#01", fd(0x5, false)},
        {"5#E#", fd(0x5, false)},
        {"448585456#XF#" + std::string(24, 'a'), fd(0x1ABCDEF0, true)},
        {"5#F#" + std::string(128, '0'), fd(0x5, false)},
        {"5#F#" + std::string(18, '0'), std::nullopt}, // 9 bytes: no length of CAN FD
        {"5#F#" + std::string(130, '0'), std::nullopt},
        {"5#RF#", std::nullopt},                  // CAN FD has no remote frames
        {"5##000102030405060708", std::nullopt},  // more than a classic frame holds
        {"2048##", std::nullopt},                 // beyond 11 bits without X
        {"536870912#X#", std::nullopt},           // beyond 29 bits
        {"99999999999999999999##", std::nullopt}, // beyond 32 bits
        {"-1##", std::nullopt},
        {"12a##", std::nullopt},
        {"##01", std::nullopt},
        {"5#Q#01", std::nullopt},
        {"5##0", std::nullopt}, // half a byte
        {"5##0g", std::nullopt},
        {"5##-1", std::nullopt}, // a digit pair has no sign
        {"5##+1", std::nullopt},
        {"5## 1", std::nullopt},
        {"5##01#", std::nullopt},
        {"5#01", std::nullopt},
        {"1#2", std::nullopt},
        {"hello", std::nullopt},
        {"", std::nullopt},
        {"disconnect:can0", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(parseFrameLine(c.line), c.parsed);
    }
}

} // namespace
