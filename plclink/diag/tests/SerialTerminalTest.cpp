// The terminal's send parser, its pane texts and its poll of a real pseudo-terminal.
#include "platform/comm/CommControl.h"
#include "plclink/diag/controller/SerialTerminal.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/testing/FreshStateTest.h"
#include "testsupport/PseudoTerminal.h"

#include <gtest/gtest.h>

namespace plclink::diag {
namespace {

TEST(SerialTerminalTest, SendTextsGiveTheGroupsBeforeTheFirstWrongOne)
{
    struct Case {
        const char* text;
        ByteArray bytes;
        bool wrong;
    };
    const Case cases[] = {
        {"1 a 0F", {0x01, 0x0A, 0x0F}, false},
        {"ff,00", {0xFF, 0x00}, false},
        {"123", {}, true},
        {"01  02", {0x01}, true},        // two separators in a row
        {"01 02  ", {0x01, 0x02}, true}, // an empty group at the end
        {"0G7", {0x00, 0x07}, false},    // any other character separates
        {"0g", {0x00}, false},           // a separator at the end sends the group once
        {"7", {0x07}, false},
        {"", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const TerminalSend send = ParseTerminalSend(c.text);
        EXPECT_EQ(send.bytes, c.bytes);
        EXPECT_EQ(send.wrongInput, c.wrong);
    }
}

TEST(SerialTerminalTest, PanesKeepThreeCharactersABytePlusTheLineEnds)
{
    const ByteArray bytes{0x41, 0x0A, 0x7F, 0x1F, 0x20, 0x7E};
    EXPECT_EQ(TerminalHexText(bytes, false), "41 0A 7F 1F 20 7E ");
    EXPECT_EQ(TerminalCharText(bytes, false), " A " + std::string(12, ' ') + " ~ ");
    EXPECT_EQ(TerminalHexText(bytes, true), "41 0A \r\n7F 1F 20 7E ");
    EXPECT_EQ(TerminalCharText(bytes, true), " A    \r\n" + std::string(9, ' ') + " ~ ");

    std::string pane(kTerminalPaneLimit - 1, 'x');
    TrimTerminalPane(pane);
    EXPECT_EQ(pane.size(), kTerminalPaneLimit - 1);
    pane += "yz";
    TrimTerminalPane(pane);
    EXPECT_EQ(pane.size(), kTerminalPaneLimit + 1 - kTerminalPaneCut);
    EXPECT_EQ(pane.substr(pane.size() - 2), "yz");
}

class TerminalPollTest : public test::FreshStateTest {};

// An operation's reply bytes stay at the port for it; once idle, every byte that arrived is shown,
// also those that came after the first look at the count.
TEST_F(TerminalPollTest, SkipsWhileBusyAndTakesEveryWaitingByte)
{
    testsupport::PseudoTerminal pty;
    platform::setComPortPath(7, pty.slavePath());
    platform::CommControl port;
    ASSERT_TRUE(port.setCommPort(7));
    EXPECT_TRUE(PollTerminalInput(port).empty()); // closed
    ASSERT_TRUE(port.setPortOpen(true));
    const ByteArray sent = {0x55, 0xAA, 0x00, 0x0A, 0x31};
    pty.write(sent);
    ASSERT_TRUE(testsupport::waitUntil([&] { return port.InBufferCount() == static_cast<int>(sent.size()); }));

    gBusy = true;
    EXPECT_TRUE(PollTerminalInput(port).empty());
    EXPECT_EQ(port.InBufferCount(), static_cast<int>(sent.size()));

    gBusy = false;
    pty.write(ByteArray{0x32});
    ASSERT_TRUE(testsupport::waitUntil([&] { return port.InBufferCount() == static_cast<int>(sent.size()) + 1; }));
    ByteArray all = sent;
    all.push_back(0x32);
    EXPECT_EQ(PollTerminalInput(port), all);
    EXPECT_TRUE(PollTerminalInput(port).empty());
    port.setPortOpen(false);
    platform::clearComPortPaths();
}

} // namespace
} // namespace plclink::diag
