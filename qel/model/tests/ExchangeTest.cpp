/*
 * Drives a TQelManager with record bytes in and out under a clock that moves only when a test
 * moves it. SetUp loads a model of five parameters; the tests then feed records through SetData,
 * queue writes with AddSdo, collect the due ones with take() and step the time-out check with
 * Update. What has been fed, queued or carried over stays in the manager for the rest of a test,
 * so the order of calls within a test matters.
 */
#include "qel/model/Qelmanager.h"

#include "ModelFixture.h"

#include <gtest/gtest.h>

namespace qel {
namespace {

using Block = std::vector<std::uint8_t>;

// Lays the records end to end in the order given. Each takes eight bytes, which the cut positions
// and byte counts in the tests rely on.
Block blockOf(std::initializer_list<stc_qel_msg> msgs)
{
    Block block;
    for (const stc_qel_msg& msg : msgs)
        appendQelMsg(block, msg);
    return block;
}

// Parameters: 1 and 2 share key A (low and high byte), 3 listens to key B, 4 (PGN 60) takes
// commands; 5 is the parameter an SDO can name.
constexpr DataKey kKeyA = makeDataKey(0, 1, 2, 100);
constexpr DataKey kKeyB = makeDataKey(0, 1, 2, 101);
constexpr DataKey kCommandKey = makeDataKey(0, 3, 4, 60);

class ExchangeTest : public testing::Test {
protected:
    void SetUp() override
    {
        // Parameter 1 reads the low byte and parameter 2 the next one, so a single record of key A
        // feeds both: 0x0301 gives 1 and 3. With the one limit of 10, a value of 1 falls in zone 0
        // and 20 in zone 1.
        test::writeIni(
            path,
            "[COMMON]\nRECEIVE_TIMEOUT=1000\n"
            "[PARAM_1]\nNAME=low\nPDO_SERVICE=1\nPDO_DEVICE=2\nPDO_PGN=100\nVAL_TYPE=UINT8\nVAL_BIT_COUNT=8\nZONE_LIM_0=10\n"
            "[PARAM_2]\nNAME=high\nPDO_SERVICE=1\nPDO_DEVICE=2\nPDO_PGN=100\nVAL_TYPE=INT8\nVAL_BIT_START=8\nVAL_BIT_COUNT=8\nZONE_LIM_0=10\n"
            "[PARAM_3]\nNAME=other\nPDO_SERVICE=1\nPDO_DEVICE=2\nPDO_PGN=101\nVAL_TYPE=UINT32\nZONE_LIM_0=10\n"
            "[PARAM_4]\nNAME=command\nPDO_SERVICE=3\nPDO_DEVICE=4\nPDO_PGN=60\nVAL_TYPE=UINT16\n"
            "[PARAM_5]\nNAME=setpoint\nPDO_SERVICE=1\nPDO_DEVICE=2\nPDO_PGN=102\nVAL_TYPE=UINT32\n");
        manager.SetIniFile(path);
        // A fatal failure in SetUp keeps the test body from running, so param() is not used on ids
        // that failed to load; GetObj gives null for those.
        ASSERT_EQ(manager.Objects().size(), 5u);
    }

    TQelParam& param(std::uint32_t id) { return *manager.GetObj(id); }

    // More than a getter: the records returned have left the queue, so a second call at the same
    // tick gives an empty block.
    Block take()
    {
        Block block{0xAA}; // stale content is dropped
        manager.GetData(block);
        return block;
    }

    // Members are built in this order: the path needs the folder, and the manager needs the clock,
    // which must also outlive it.
    testsupport::TempDir dir{"qel_model"};
    std::string path = dir.file("model.ini");
    platform::ManualClock clock{10'000};
    TQelManager manager{clock};
};

TEST_F(ExchangeTest, RecordsDecodeIntoEveryBoundParameter)
{
    // The low byte 0x05 is 5; the high byte 0xFE is -2 as INT8 and is stored sign-extended to 32
    // bits. Had the record of server 1 been accepted, both parameters would show 7.
    manager.SetData(blockOf({QEL_CONTROL_MSG, {kKeyA, 0x0000FE05}, {makeDataKey(1, 1, 2, 100), 0x0707}}));
    EXPECT_EQ(param(1).Value, 5u);
    EXPECT_EQ(param(1).ValueText, "5");
    EXPECT_EQ(param(2).Value, 0xFFFFFFFEu);
    EXPECT_EQ(param(2).ValueText, "-2");
    EXPECT_TRUE(param(1).Valid);
    EXPECT_TRUE(param(2).Valid);
    EXPECT_FALSE(param(3).Valid); // server 1 reaches no parameter

    manager.SetData(blockOf({{kKeyB, 1}, {kKeyB, 20}}));
    EXPECT_EQ(param(3).ValueText, "20"); // the later record stays
    EXPECT_EQ(param(3).ZoneIndex, 1);
}

TEST_F(ExchangeTest, RecordsSplitAnywhereAreRejoined)
{
    const Block stream =
        blockOf({{kKeyA, 0x0301}, {kKeyB, 7}, QEL_CONTROL_MSG, {kKeyA, 0x0402}, {0x12345678, 1}, {kKeyB, 9}});
    // Six records make 48 bytes, so the two loops try 49 * 50 / 2 = 1225 splits, among them empty
    // pieces where cuts coincide or lie at an end.
    for (std::size_t cut1 = 0; cut1 <= stream.size(); ++cut1) {
        for (std::size_t cut2 = cut1; cut2 <= stream.size(); ++cut2) {
            SCOPED_TRACE(testing::Message() << "cuts at " << cut1 << " and " << cut2);
            // Makes the values of the previous split invalid; otherwise the first piece would seem
            // to have delivered a value that was left over.
            manager.DisablePdo();
            std::vector<std::uint32_t> lows;
            for (auto [from, to] : {std::pair{std::size_t{0}, cut1}, {cut1, cut2}, {cut2, stream.size()}}) {
                manager.SetData(std::span(stream).subspan(from, to - from));
                // Zero can stand for "nothing yet" because the stream gives parameter 1 only 1 and
                // then 2. The second record of key A is the fourth of the stream and so is
                // complete at byte 32.
                lows.push_back(param(1).Valid ? param(1).Value : 0);
            }
            // The first record of key A is applied once its eighth byte has arrived.
            EXPECT_EQ(lows[0], cut1 >= 8 ? (cut1 >= 32 ? 2u : 1u) : 0u);
            EXPECT_EQ(param(1).Value, 2u);
            EXPECT_EQ(param(2).Value, 4u);
            EXPECT_EQ(param(3).Value, 9u);
        }
    }
}

TEST_F(ExchangeTest, PartialRecordWaitsForTheNextBlock)
{
    const Block stream = blockOf({{kKeyB, 1}, {kKeyB, 2}, {kKeyB, 3}, {kKeyB, 4}});
    // Twenty bytes are two whole records and half of the third, so 2 is applied and four bytes
    // wait for the rest.
    manager.SetData(std::span(stream).first(20));
    EXPECT_EQ(param(3).Value, 2u);
    manager.SetData(std::span(stream).subspan(20));
    EXPECT_EQ(param(3).Value, 4u);
    manager.SetData({});
    EXPECT_EQ(param(3).Value, 4u);
}

TEST_F(ExchangeTest, DisablePdoInvalidatesAndDropsTheCarriedBytes)
{
    manager.SetData(blockOf({{kKeyA, 0x0101}, {kKeyB, 5}}));
    const Block half = blockOf({{kKeyB, 77}});
    // Half a record is now carried. If it survived DisablePdo, the next block would be joined to
    // it four bytes out of step.
    manager.SetData(std::span(half).first(4));
    manager.AddSdo(4u, 9, 2, 100);

    manager.DisablePdo();
    for (std::uint32_t id : {1u, 2u, 3u, 4u}) {
        EXPECT_FALSE(param(id).Valid);
        EXPECT_EQ(param(id).ValueText, "--");
        EXPECT_EQ(param(id).ZoneIndex, -1);
    }
    manager.SetData(blockOf({{kKeyB, 6}})); // a whole record, not the tail of the one before
    EXPECT_TRUE(param(3).Valid);
    EXPECT_EQ(param(3).Value, 6u);
    EXPECT_EQ(manager.Sdos().size(), 1u); // pending writes stay queued
}

TEST_F(ExchangeTest, DueWritesLeaveOnceInAscendingKeyOrder)
{
    // Queued from the highest key to the lowest, while the expected block runs upwards: the order
    // sent comes from the keys, not from the calls.
    manager.AddSdo(0, 9, 1, 300, 3, false, false, 2, 100);
    manager.AddSdo(0, 9, 1, 200, 2, false, false, 2, 100);
    manager.AddSdo(0, 9, 1, 100, 1, false, false, 2, 100);
    EXPECT_EQ(take(), Block{});
    clock.advance(100);
    EXPECT_EQ(
        take(),
        blockOf({{makeDataKey(0, 9, 1, 100), 1}, {makeDataKey(0, 9, 1, 200), 2}, {makeDataKey(0, 9, 1, 300), 3}}));
    EXPECT_TRUE(manager.Sdos().empty());
    // A repeat count of 2 brings no second send, even ten intervals later.
    clock.advance(1000);
    EXPECT_EQ(take(), Block{});
}

TEST_F(ExchangeTest, WriteIsDueAfterItsInterval)
{
    manager.AddSdo(4u, 1, 2, 100);
    // 50 + 49 = 99 ms fall short of the interval and the hundredth makes the write due. Asking
    // early does not restart the wait.
    clock.advance(50);
    EXPECT_EQ(take(), Block{});
    clock.advance(49);
    EXPECT_EQ(take(), Block{});
    clock.advance(1);
    EXPECT_EQ(take(), blockOf({{kCommandKey, 1}}));
}

TEST_F(ExchangeTest, LaterWriteOfTheSameKeyReplacesThePendingOne)
{
    manager.AddSdo(4u, 1, 2, 100);
    clock.advance(90);
    manager.AddSdo(4u, 5, 2, 100); // keeps the first one's time
    ASSERT_EQ(manager.Sdos().size(), 1u);
    // 90 + 10 reaches the 100 ms of the first write. Had the second one restarted the interval,
    // nothing would leave before 190.
    clock.advance(10);
    EXPECT_EQ(take(), blockOf({{kCommandKey, 5}}));
    clock.advance(200);
    EXPECT_EQ(take(), Block{});
}

// The value written stays pending until the controller reports it; the value in force coming
// back in between does not end the wait.
TEST_F(ExchangeTest, AParametersWriteIsPendingUntilItsValueComesBack)
{
    manager.SetData(blockOf({QEL_CONTROL_MSG, {kKeyB, 3}}));
    EXPECT_EQ(param(3).PendingWrite(), std::nullopt);
    // The write counts as pending as soon as it is queued; nothing has been sent at this point.
    manager.AddSdo(3u, 20, 2, 100);
    EXPECT_EQ(param(3).PendingWrite(), 20u);
    manager.SetData(blockOf({{kKeyB, 3}}));
    EXPECT_EQ(param(3).PendingWrite(), 20u);
    manager.SetData(blockOf({{kKeyB, 20}}));
    EXPECT_EQ(param(3).PendingWrite(), std::nullopt);
    EXPECT_EQ(param(5).PendingWrite(), std::nullopt) << "only the parameter written";
}

TEST_F(ExchangeTest, WritesToUnknownTargetsQueueNothing)
{
    manager.AddSdo(99u, 1, 2, 100);
    manager.AddSdo(static_cast<const TQelObj*>(nullptr), 1, 2, 100);
    EXPECT_TRUE(manager.Sdos().empty());
}

TEST_F(ExchangeTest, WriteCarryingAParameterValue)
{
    // The parameter needs a value first, since the record sent carries that value, 4242, while the
    // queued entry keeps the id 5 in DataVal. An interval of 0 makes the write due without moving
    // the clock.
    manager.SetData(blockOf({{makeDataKey(0, 1, 2, 102), 4242}}));
    manager.AddSdo(2, 5, 6, 7, 5, true, false, 1, 0);
    manager.AddSdo(2, 5, 6, 8, 55, true, false, 1, 0); // no parameter 55: dropped unsent
    const TQelSdo& sdo = manager.Sdos().at(makeDataKey(2, 5, 6, 7));
    EXPECT_TRUE(sdo.DataIsObject);
    EXPECT_EQ(sdo.DataVal, 5);
    EXPECT_EQ(take(), blockOf({{makeDataKey(2, 5, 6, 7), 4242}}));
    EXPECT_TRUE(manager.Sdos().empty());
}

TEST_F(ExchangeTest, RepeatCountAndInfiniteSend)
{
    // A count of 0 or below is dropped unsent unless the write is infinite, and the dropped
    // entries leave the queue too.
    manager.AddSdo(0, 1, 1, 1, 11, false, false, 0, 0); // used up: dropped
    manager.AddSdo(0, 1, 1, 2, 22, false, true, 0, 0);  // infinite: sent once
    manager.AddSdo(0, 1, 1, 3, 33, false, false, -4, 0);
    EXPECT_EQ(take(), blockOf({{makeDataKey(0, 1, 1, 2), 22}}));
    EXPECT_TRUE(manager.Sdos().empty());
}

TEST_F(ExchangeTest, SdoSectionsOfTheFile)
{
    // PARAM_2 is missing, so PARAM_3 is not loaded and SDO_5, which names it, is dropped. SDO_2
    // has no repeats left, and SDO_3 has no DATA_VAL, so it sends the default -1.
    test::writeIni(path, "[PARAM_1]\nNAME=a\nVAL_TYPE=UINT32\nPDO_DEVICE=1\nPDO_PGN=1\n"
                         "[PARAM_3]\nNAME=missing in the list\n"
                         "[SDO_1]\nSDO_DEV=1\nSDO_PGN=1\nDATA_VAL=0x10\n"
                         "[SDO_2]\nSDO_DEV=1\nSDO_PGN=2\nREPEAT_COUNT=0\nSEND_INTERVAL=0\n"
                         "[SDO_3]\nSDO_DEV=1\nSDO_PGN=3\nREPEAT_COUNT=0\nSEND_IS_INFINITE=1\nSEND_INTERVAL=0\n"
                         "[SDO_4]\nSDO_DEV=1\nSDO_PGN=4\nDATA_IS_OBJECT=1\nDATA_VAL=1\nSEND_INTERVAL=0\n"
                         "[SDO_5]\nSDO_DEV=1\nSDO_PGN=5\nDATA_IS_OBJECT=1\nDATA_VAL=3\nSEND_INTERVAL=0\n");
    // Set before the load, which stamps the queued writes. The wrap is 4096 ticks away, so the
    // write falls due at tick 904 after it.
    clock.set(0xFFFFF000u); // the 5 s interval runs across the tick wrap
    manager.SetIniFile(path);
    manager.SetData(blockOf({{makeDataKey(0, 0, 1, 1), 0xABCD}}));
    EXPECT_EQ(take(), blockOf({{makeDataKey(0, 0, 1, 3), 0xFFFFFFFF}, {makeDataKey(0, 0, 1, 4), 0xABCD}}));
    ASSERT_EQ(manager.Sdos().size(), 1u);
    clock.advance(4999);
    EXPECT_EQ(take(), Block{});
    clock.advance(1);
    EXPECT_EQ(take(), blockOf({{makeDataKey(0, 0, 1, 1), 0x10}}));
    EXPECT_TRUE(manager.Sdos().empty());
}

TEST_F(ExchangeTest, UpdateChecksOneParameterPerCallRoundRobin)
{
    manager.SetData(blockOf({{kKeyA, 1}, {kKeyB, 1}}));
    // This reaches the time-out for all three parameters at once, yet each keeps its zone until
    // its own turn comes.
    clock.advance(1000);
    std::vector<std::vector<int>> zones;
    for (int step = 0; step < 3; ++step) {
        manager.Update();
        zones.push_back({param(1).ZoneIndex, param(2).ZoneIndex, param(3).ZoneIndex});
    }
    // After a load the cursor stands on parameter 1, so 2 is checked first, then 3, 4, 5, 1.
    EXPECT_EQ(zones[0], (std::vector<int>{0, -1, 0}));
    EXPECT_EQ(zones[1], (std::vector<int>{0, -1, -1}));
    manager.Update(); // parameter 5
    EXPECT_EQ(param(1).ZoneIndex, 0);
    manager.Update(); // back to the first
    EXPECT_EQ(param(1).ZoneIndex, -1);
}

TEST_F(ExchangeTest, UpdateWithOneParameterChecksItEveryTime)
{
    test::writeIni(path, "[COMMON]\nRECEIVE_TIMEOUT=1000\n[PARAM_1]\nVAL_TYPE=UINT8\n");
    manager.SetIniFile(path);
    TQelParam& only = param(1);
    for (int round = 0; round < 3; ++round) {
        // A new value makes the parameter valid again for the next round. The model has no zone
        // keys, and the value still gets zone 0.
        only.SetRaw(1);
        ASSERT_EQ(only.ZoneIndex, 0);
        clock.advance(1000);
        manager.Update();
        EXPECT_EQ(only.ZoneIndex, -1);
    }

    manager.Clear();
    manager.Update(); // nothing to check
    EXPECT_TRUE(manager.Objects().empty());
}

} // namespace
} // namespace qel
