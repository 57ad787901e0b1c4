#include "monitor/pages/settings/InterlockSettings.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/ModelValues.h"
#include "monitor/testing/QueuedWrite.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

// 32 and 33 the load limits (FLOAT, VAL_MIN 0 and VAL_MAX 120 on both), 34 a count limit
// (INT16), 72 the control word, 86 the interlock's state.
struct InterlockFixture : ::testing::Test {
    InterlockFixture()
    {
        const std::string limits = "VAL_MIN=0\r\nVAL_MAX=120\r\n";
        std::string ini = test::floatParams(1, 31, 0);
        for (int id : {32, 33})
            ini += test::floatParams(id, id, 0) + limits;
        ini += "[PARAM_34]\r\nNAME=Count\r\nPDO_SERVICE=1\r\nPDO_DEVICE=1\r\nPDO_PGN=34\r\nVAL_TYPE=INT16\r\n" + limits;
        ini += test::floatParams(35, 71, 0) + test::wordParam(72) + test::floatParams(73, 85, 0) + test::wordParam(86);
        model.SetIniFile(dir.writeWindows1251("model.ini", ini));
    }
    const qel::TQelObj& obj(std::uint32_t id) const { return *model.GetObj(id); }
    static bool accepts(const LimitBounds& b, const qel::TQelObj& p, const char* text)
    {
        return evaluateInput({InputMode::Bounded, &p, b.low, b.high, b.mode}, text).okEnabled;
    }

    testsupport::TempDir dir{"monitor_interlock"};
    platform::ManualClock clock{1000};
    qel::TQelManager model{clock};
};

TEST_F(InterlockFixture, EachLimitStaysOnItsSideOfItsPartner)
{
    test::receiveFloat(model, 32, 50.0f);
    test::receiveFloat(model, 33, 10.0f);
    const std::optional<LimitBounds> minimum = interlockMinimumBounds(obj(33), &obj(32));
    const std::optional<LimitBounds> maximum = interlockMaximumBounds(obj(32), &obj(33));
    ASSERT_TRUE(minimum && maximum);
    struct Case {
        const char* text;
        bool asMinimum, asMaximum;
    };
    for (const Case& c :
         {Case{"0", true, false}, Case{"10", true, false}, Case{"49.9", true, true}, Case{"50", false, true},
          Case{"120", false, true}, Case{"-0.1", false, false}, Case{"120.1", false, false}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(accepts(*minimum, obj(33), c.text), c.asMinimum);
        EXPECT_EQ(accepts(*maximum, obj(32), c.text), c.asMaximum);
    }
}

TEST_F(InterlockFixture, APartnerIsReadByItsTypeAndMustBeValid)
{
    EXPECT_FALSE(interlockMinimumBounds(obj(33), &obj(34))) << "no value yet";
    EXPECT_FALSE(interlockMaximumBounds(obj(33), nullptr));
    test::receiveRaw(model, 34, 50);
    const std::optional<LimitBounds> minimum = interlockMinimumBounds(obj(33), &obj(34));
    ASSERT_TRUE(minimum);
    EXPECT_DOUBLE_EQ(minimum->high, 50.0);
    model.DisablePdo();
    EXPECT_FALSE(interlockMinimumBounds(obj(33), &obj(34)));
}

TEST_F(InterlockFixture, TheSwitchFollowsTheStateAfterItsHoldOff)
{
    InterlockSwitch sw(clock);
    test::receiveRaw(model, 72, 0x0001'0005u);
    test::receiveRaw(model, 86, 1);
    EXPECT_EQ(sw.refresh(model), std::nullopt) << "held off when made";
    clock.advance(99);
    EXPECT_EQ(sw.refresh(model), std::nullopt);
    clock.advance(1);
    EXPECT_EQ(sw.refresh(model), CheckState::Ticked);
    EXPECT_EQ(sw.refresh(model), std::nullopt) << "shown already";

    // A press while on: empty, the bit cleared; the box stays empty while the state still says on
    // and when it then says off.
    EXPECT_EQ(sw.press(model), false);
    test::expectOneQueuedWrite(model, 72, 0x0001'0005);
    model.Clear();
    model.SetIniFile(dir.file("model.ini"));
    test::receiveRaw(model, 72, 0x0001'0005u);
    test::receiveRaw(model, 86, 1);
    clock.advance(100);
    EXPECT_EQ(sw.refresh(model), std::nullopt);
    test::receiveRaw(model, 86, 0);
    EXPECT_EQ(sw.refresh(model), CheckState::Empty);

    // A press while off sets the bit, and holds the state off for 100 ms.
    EXPECT_EQ(sw.press(model), true);
    test::expectOneQueuedWrite(model, 72, 0x0003'0005);
    test::receiveRaw(model, 86, 7);
    clock.advance(50);
    EXPECT_EQ(sw.refresh(model), std::nullopt);
    clock.advance(50);
    EXPECT_EQ(sw.refresh(model), CheckState::Ticked);
}

TEST_F(InterlockFixture, TheSwitchDoesNothingWhileTheLinkIsDown)
{
    InterlockSwitch sw(clock);
    clock.advance(200);
    EXPECT_EQ(sw.press(model), std::nullopt);
    EXPECT_EQ(sw.refresh(model), std::nullopt);
    EXPECT_TRUE(model.Sdos().empty());

    // Without the control word the picture changes, but nothing is sent.
    test::receiveRaw(model, 86, 0);
    EXPECT_EQ(sw.press(model), true);
    EXPECT_TRUE(model.Sdos().empty());
}

// A state that is not there is shown as not known, never as "off", and the box follows it again
// once it is back.
TEST_F(InterlockFixture, TheSwitchShowsThatItsStateIsNotKnownWhileTheLinkIsDown)
{
    InterlockSwitch sw(clock);
    clock.advance(100);
    EXPECT_EQ(sw.refresh(model), std::nullopt) << "not known from the start";
    test::receiveRaw(model, 86, 1);
    EXPECT_EQ(sw.refresh(model), CheckState::Ticked);
    model.DisablePdo();
    EXPECT_EQ(sw.refresh(model), CheckState::Unknown);
    EXPECT_EQ(sw.refresh(model), std::nullopt);
    test::receiveRaw(model, 86, 0);
    EXPECT_EQ(sw.refresh(model), CheckState::Empty);
    model.DisablePdo();
    EXPECT_EQ(sw.refresh(model), CheckState::Unknown);
    test::receiveRaw(model, 86, 0);
    EXPECT_EQ(sw.refresh(model), CheckState::Empty);
}

TEST_F(InterlockFixture, TheHoldOffSurvivesTheTickWrapping)
{
    clock.set(0xFFFF'FFC0u);
    InterlockSwitch sw(clock);
    test::receiveRaw(model, 86, 1);
    clock.advance(0x40); // the tick is 0 now, the hold-off ends at 36
    EXPECT_EQ(sw.refresh(model), std::nullopt);
    clock.advance(36);
    EXPECT_EQ(sw.refresh(model), CheckState::Ticked);
}

} // namespace
} // namespace monitor
