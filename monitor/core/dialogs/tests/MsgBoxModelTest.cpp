/*
 * Checks the message box's rules by value: the style table, the button rectangles and the
 * countdown as a timer would drive it. Dismissal isn't exercised here.
 */
#include "monitor/core/dialogs/MsgBoxModel.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

TEST(MsgStyleTest, FiveStylesTwoOfThemQuestions)
{
    EXPECT_EQ(msgStyle(0).dark, 0x000080u);
    EXPECT_EQ(msgStyle(1).light, 0xC88000u);
    EXPECT_EQ(msgStyle(4).dark, 0x4080FFu);
    EXPECT_EQ(msgStyle(4).light, 0x00FFFFu);
    EXPECT_EQ(msgStyle(4).text, 0x000000u);
    // Styles 3 and 4 are the questions, which is the flag that brings three buttons.
    for (int s = 0; s < 5; ++s)
        EXPECT_EQ(msgStyle(s).question, s >= 3) << s;
}

TEST(MsgButtonsTest, OneButtonAcrossOrThreeThirdsInOrder)
{
    const auto single = layoutMsgButtons(false, 550, 391);
    EXPECT_FALSE(single[0].visible);
    EXPECT_FALSE(single[2].visible);
    EXPECT_TRUE(single[1].visible);
    EXPECT_EQ(single[1].left, 0);
    EXPECT_EQ(single[1].width, 550);
    EXPECT_EQ(single[1].top, 391 - 56);
    EXPECT_EQ(single[1].height, 56);

    const auto three = layoutMsgButtons(true, 550, 391);
    // 550 / 3 is cut to 183, so the lefts are multiples of 183 and the last button ends at 549,
    // one pixel short of the edge.
    const int lefts[] = {0, 183, 366};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(three[i].visible);
        EXPECT_EQ(three[i].width, 183);
        EXPECT_EQ(three[i].left, lefts[i]);
    }
}

TEST(MsgCountdownTest, CountsDownToZeroThenCloses)
{
    MsgCountdown c;
    c.start(2);
    ASSERT_TRUE(c.running());
    EXPECT_EQ(c.intervalMs(), 1);
    const char* texts[] = {"OK ( 2 )", "OK ( 1 )", "OK ( 0 )"};
    // Two seconds take three ticks, because the text shows the count before it is lowered. The
    // interval is read after the tick, so it is 1000 from the first round on.
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const auto t = c.tick();
        EXPECT_EQ(t.okText, texts[i]);
        EXPECT_EQ(t.close, i == 2);
        EXPECT_EQ(c.intervalMs(), 1000);
        EXPECT_EQ(c.running(), i < 2);
    }
}

TEST(MsgCountdownTest, ZeroSecondsMeansNoCountdown)
{
    MsgCountdown c;
    c.start(0);
    EXPECT_FALSE(c.running());
}

} // namespace
} // namespace monitor
