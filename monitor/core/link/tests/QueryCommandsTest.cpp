/*
 * Checks the reply texts of answerQuery and the packing of queryStamp. The fixture builds
 * parameters on a manual clock and hands answerQuery plain pointers to them, with a fixed stamp,
 * so that whole replies can be compared as literal text. The time-out test moves that clock, and
 * the stamp test uses a local clock set to chosen dates.
 */
#include "monitor/core/link/QueryCommands.h"
#include "monitor/core/records/format/LocalTime.h"
#include "monitor/testing/RecordsFixture.h"
#include "platform/tick/Tick.h"
#include "qel/model/Qel_param.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace monitor {
namespace {

struct QueryFixture : ::testing::Test {
    qel::TQelParam& add(std::int32_t id, const char* name, const char* unit, const char* userUnit, qel::TValType type,
                        const char* text)
    {
        // Held by unique_ptr so that the pointers in params and the reference returned stay valid
        // when the vector grows.
        auto& p = *owned.emplace_back(std::make_unique<qel::TQelParam>(clock));
        p.Id = id;
        p.Name = name;
        p.UnitDefault = unit;
        p.UnitUser = userUnit;
        p.ValType = type;
        p.ValueText = text;
        // The text "--" stands for a parameter without a value, so it is also marked not valid; an
        // empty text still counts as valid.
        p.Valid = std::string_view(text) != "--";
        params.push_back(&p);
        return p;
    }
    void addThree()
    {
        add(7, "Нагрузка", "кН", "тс", qel::vtFloat, "12.50");
        add(12, "Depth", "m", "m", qel::vtInt16, "-3");
        add(300, "", "", "", qel::vtUnknown, "--");
    }

    platform::ManualClock clock{1000};
    std::vector<std::unique_ptr<qel::TQelParam>> owned;
    std::vector<qel::TQelParam*> params;
};

// Day 739969 in the upper 32 bits and 43,200,000 ms, which is 12 hours, in the lower.
constexpr std::uint64_t kStamp = (std::uint64_t{739'969} << 32) | 43'200'000u;

TEST_F(QueryFixture, EveryCommandWithoutAndWithThreeParameters)
{
    struct Case {
        const char* command;
        const char* none;
        const char* three;
    };
    const Case cases[] = {
        {"GetCount", "0", "3"},
        {"GetIds", "", "7;12;300;"},
        {"GetNames", "", "Нагрузка;Depth;;"},
        // The data model's unit, not the one the operator picked.
        {"GetUnits", "", "кН;m;;"},
        {"GetTypes", "", "7;2;-1;"},
        {"GetValues", "3178142698253824;", "3178142698253824;12.50;-3;--;"},
    };
    // Ties the literal in the table to kStamp; if they differed, the GetValues rows would fail for
    // a reason that has nothing to do with the reply.
    ASSERT_EQ(std::to_string(kStamp), "3178142698253824");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        // params goes first, as it points at the objects owned frees; each row then starts with no
        // parameters.
        params.clear();
        owned.clear();
        EXPECT_EQ(answerQuery(c.command, params, kStamp), c.none);
        addThree();
        EXPECT_EQ(answerQuery(c.command, params, kStamp), c.three);
    }
}

// A parameter past its receive time-out answers "--" as the screens show it, not its last text.
TEST_F(QueryFixture, AValuePastItsReceiveTimeOutIsNoValue)
{
    qel::TQelParam& load = add(7, "Нагрузка", "кН", "тс", qel::vtUInt8, "");
    load.Format = "%.0f";
    load.SetRaw(89);
    ASSERT_EQ(answerQuery("GetValues", params, kStamp), "3178142698253824;89;");
    // Advancing by exactly RxTimeout is already enough for CheckTimeout to drop the value, and the
    // next SetRaw brings one back.
    clock.advance(static_cast<std::uint32_t>(load.RxTimeout));
    load.CheckTimeout();
    EXPECT_EQ(answerQuery("GetValues", params, kStamp), "3178142698253824;--;");
    load.SetRaw(90);
    EXPECT_EQ(answerQuery("GetValues", params, kStamp), "3178142698253824;90;");
}

TEST_F(QueryFixture, OnlyTheExactCommandIsAnswered)
{
    addThree();
    // Near misses of real commands: other letter case, line ends, spaces at either side, a cut
    // name, a doubled one, nothing at all and a trailing semicolon.
    for (const char* text : {"getcount", "GETIDS", "GetCount\r\n", "GetIds\n", " GetNames", "GetUnits ", "GetVal",
                             "GetCountGetCount", "", "GetValues;"}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(answerQuery(text, params, kStamp), std::nullopt);
    }
}

TEST(QueryStamp, DayNumberAboveAndMillisecondsOfTheDayBelow)
{
    struct Case {
        records::LocalDateTime at;
        std::uint32_t date;
        std::uint32_t time;
    };
    // The last millisecond of a day is 86,399,999, the largest time part, which fits well within
    // 32 bits and so cannot spill into the day number; midnight gives 0.
    const Case cases[] = {
        {{2026, 12, 19, 12, 0, 0, 0}, 739'969, 43'200'000},
        {{1899, 12, 30, 0, 0, 0, 0}, 693'594, 0},
        {{2024, 2, 29, 23, 59, 59, 999}, 738'945, 86'399'999},
    };
    for (const Case& c : cases) {
        const records::test::DrivenLocalClock clock(c.at);
        const std::uint64_t stamp = queryStamp(clock);
        EXPECT_EQ(stamp >> 32, c.date);
        EXPECT_EQ(stamp & 0xFFFF'FFFFu, c.time);
    }
}

} // namespace
} // namespace monitor
