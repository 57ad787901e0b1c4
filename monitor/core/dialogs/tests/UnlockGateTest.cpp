/*
 * Checks when UnlockGate wants to be shown, by feeding words of object 72 into a driven model and
 * passing the clock reading in as a plain number. The gate remembers a touch between calls, so the
 * order of touched() and shouldShow() within a test matters, and each start time gets a fresh
 * model and gate.
 */
#include "monitor/core/dialogs/UnlockGate.h"

#include "monitor/testing/DrivenModel.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/QueuedWrite.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

const std::string kModel = test::commandAndControlWords();

TEST(UnlockGateTest, ShowsOnlyForAValidControlWordWithTheBitClear)
{
    test::DrivenModel driven(kModel);
    UnlockGate gate;
    EXPECT_FALSE(gate.shouldShow(nullptr, 0));
    EXPECT_FALSE(gate.shouldShow(&driven.model, 0)) << "no data yet";
    driven.receive(72, 0x400u);
    EXPECT_FALSE(gate.shouldShow(&driven.model, 0));
    // 0xFBFF sets the low sixteen bits except 0x400, so the other bits must not hide the gate.
    driven.receive(72, 0xFBFFu);
    EXPECT_TRUE(gate.shouldShow(&driven.model, 0));
    driven.model.DisablePdo();
    EXPECT_FALSE(gate.shouldShow(&driven.model, 0)) << "link lost";

    test::DrivenModel noWord(test::floatParams(1, 59, 0) + test::wordParam(60));
    EXPECT_FALSE(gate.shouldShow(&noWord.model, 0));
}

TEST(UnlockGateTest, ATouchSendsTheCommandAndKeepsItAwayForASecondAlsoAcrossTheWrap)
{
    // 0xFFFFFE00 wraps inside the second (999 ms later reads 487), while 0xFFFFFC00 wraps after it
    // (1000 ms later is still 24 short of zero).
    for (const std::uint32_t touchAt : {5000u, 0xFFFFFE00u, 0xFFFFFC00u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(touchAt);
        test::DrivenModel driven(kModel);
        driven.receive(72, 0u);
        UnlockGate gate;
        ASSERT_TRUE(gate.shouldShow(&driven.model, touchAt));
        gate.touched(&driven.model, touchAt);
        test::expectOneQueuedWrite(driven.model, 60, 64);
        EXPECT_FALSE(gate.shouldShow(&driven.model, touchAt));
        EXPECT_FALSE(gate.shouldShow(&driven.model, touchAt + 999));
        EXPECT_TRUE(gate.shouldShow(&driven.model, touchAt + 1000));
        EXPECT_TRUE(gate.shouldShow(&driven.model, touchAt + 40'000));
    }
}

TEST(UnlockGateTest, ASecondPassedIsNotComeRoundAgainByTheWrap)
{
    test::DrivenModel driven(kModel);
    driven.receive(72, 0u);
    UnlockGate gate;
    gate.touched(&driven.model, 0);
    EXPECT_TRUE(gate.shouldShow(&driven.model, 1000));
    // The call at 1000 has to come first: it lets the gate see the second end, and that must
    // outlast the wrap.
    EXPECT_TRUE(gate.shouldShow(&driven.model, 500)) << "2^32 ms later the counter reads 500 again";
}

} // namespace
} // namespace monitor
