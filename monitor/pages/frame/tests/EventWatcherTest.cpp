/*
 * Feeds values into a driven model and checks what the watcher makes of them: an event when a
 * watched parameter enters a zone, and a pop-up where that zone asks for one. The tests hand over
 * a value with receive and then call check, which compares the zone with the one seen before. Both
 * queues are bounded and are cleared separately. The last tests cover the free functions that
 * choose the look of a pop-up and page through the list of events.
 */
#include "monitor/pages/frame/EventWatcher.h"

#include "monitor/testing/DrivenModel.h"

#include <gtest/gtest.h>

namespace monitor {
namespace {

// Two parameters of one name, both watched; a third with zones that is not.
const std::string kModel =
    "[DEVICE]\r\nMSGEN=1\r\n"
    "[PARAM_1]\r\nNAME=Давление\r\nPDO_SERVICE=1\r\nPDO_DEVICE=1\r\nPDO_PGN=1\r\nVAL_TYPE=FLOAT\r\nEXTRA=8\r\n"
    "ZONE_LIM_0=10\r\nZONE_COL_0=0\r\nZONE_TXT_0=Норма\r\nZONE_MSG_0=0\r\n"
    "ZONE_LIM_1=20\r\nZONE_COL_1=1\r\nZONE_TXT_1=Повышено\r\nZONE_MSG_1=1\r\n"
    "ZONE_COL_DEF=2\r\nZONE_TXT_DEF=Авария\r\nZONE_MSG_DEF=1\r\n"
    "[PARAM_2]\r\nNAME=Давление\r\nPDO_SERVICE=1\r\nPDO_DEVICE=1\r\nPDO_PGN=2\r\nVAL_TYPE=FLOAT\r\nEXTRA=9\r\n"
    "ZONE_LIM_0=5\r\nZONE_COL_0=0\r\nZONE_TXT_0=Тихо\r\nZONE_MSG_0=0\r\n"
    "ZONE_COL_DEF=2\r\nZONE_TXT_DEF=\"   \"\r\nZONE_MSG_DEF=1\r\n"
    "[PARAM_3]\r\nNAME=Другое\r\nPDO_SERVICE=1\r\nPDO_DEVICE=1\r\nPDO_PGN=3\r\nVAL_TYPE=FLOAT\r\nEXTRA=7\r\n"
    "ZONE_LIM_0=5\r\nZONE_TXT_0=Никогда\r\nZONE_MSG_0=1\r\nZONE_TXT_DEF=Никогда\r\nZONE_MSG_DEF=1\r\n";

// The bytes run blue, green, red from the high end, so 0x0000FF is red and 0x00FFFF is green plus
// red. The three values are those of the zone colours 0, 1 and 2 in kModel.
constexpr std::uint32_t kGreen = 0x80FF00;
constexpr std::uint32_t kYellow = 0x00FFFF;
constexpr std::uint32_t kRed = 0x0000FF;

struct WatcherFixture : ::testing::Test {
    explicit WatcherFixture(const std::string& model = kModel) : driven(model) {}

    stc_event event(const char* name, const char* text, std::uint32_t color) const
    {
        // The time equals the fixed text the watcher's clock gives below, so whole events can be
        // compared.
        return {"12:00:00", name, text, color};
    }
    // A pop-up carries no time; its first field stays empty.
    stc_event popup(const char* name, const char* text, std::uint32_t color) const { return {"", name, text, color}; }

    // Declared before the watcher, which is built on its model.
    test::DrivenModel driven;
    EventWatcher watcher{driven.model, [] { return std::string("12:00:00"); }};
};

TEST_F(WatcherFixture, ZonesEnteredLogEventsNewestFirstAndQueuePopups)
{
    ASSERT_EQ(watcher.WatchList().size(), 2u);
    EXPECT_TRUE(watcher.PopupsEnabled());

    watcher.check();
    EXPECT_TRUE(watcher.events().empty()) << "nothing valid yet";

    // 4 and 7 both lie under the limit 10 and give one event. 15 enters the next zone, and 3
    // returns to the first, which counts as a new entry.
    driven.receive(1, 4.0f);
    watcher.check();
    driven.receive(1, 7.0f); // the same zone
    watcher.check();
    driven.receive(1, 15.0f);
    watcher.check();
    driven.receive(1, 3.0f);
    watcher.check();
    EXPECT_EQ(watcher.events(),
              (std::deque<stc_event>{event("Давление", "Норма", kGreen), event("Давление", "Повышено", kYellow),
                                     event("Давление", "Норма", kGreen)}));
    // The zone "Норма" has ZONE_MSG_0=0, so of the three events only the middle one queued a
    // pop-up.
    EXPECT_EQ(watcher.popups(), (std::deque<stc_event>{popup("Давление", "Повышено", kYellow)}));
    // Taking a pop-up removes it, so the second call finds the queue empty.
    EXPECT_EQ(watcher.takePopup(), popup("Давление", "Повышено", kYellow));
    EXPECT_EQ(watcher.takePopup(), std::nullopt);
}

TEST_F(WatcherFixture, AParameterThatWasNotValidLogsItsZoneAgainOnItsReturn)
{
    // 25 is above both limits, 10 and 20, and falls into the default zone.
    driven.receive(1, 25.0f);
    watcher.check();
    driven.model.DisablePdo(); // the link was lost
    watcher.check();
    // This check saw the parameter invalid and forgot its zone; -1 equals no zone, so the same 25
    // logs again on its return.
    EXPECT_EQ(watcher.WatchList()[0].LastZone, -1);
    driven.receive(1, 25.0f);
    watcher.check();
    EXPECT_EQ(watcher.events(),
              (std::deque<stc_event>{event("Давление", "Авария", kRed), event("Давление", "Авария", kRed)}));
    EXPECT_EQ(watcher.popups().size(), 2u);
}

TEST_F(WatcherFixture, ABlankEventTextGivesAPopupButNoEvent)
{
    // 50 is above the only limit, 5. The text of the default zone is three blanks, kept by the
    // quotes in the model.
    driven.receive(2, 50.0f);
    watcher.check();
    EXPECT_TRUE(watcher.events().empty());
    EXPECT_EQ(watcher.popups(), (std::deque<stc_event>{popup("Давление", "   ", kRed)}));
}

TEST_F(WatcherFixture, TwoParametersOfOneNameAreEachWatchedOnce)
{
    // The objects are told apart by number; a search by their common name could not tell which of
    // the two is watched.
    EXPECT_EQ(watcher.WatchList()[0].Param, driven.model.GetObj(1u));
    EXPECT_EQ(watcher.WatchList()[1].Param, driven.model.GetObj(2u));
    driven.receive(2, 1.0f);
    watcher.check();
    EXPECT_EQ(watcher.events(), (std::deque<stc_event>{event("Давление", "Тихо", kGreen)}));
    driven.receive(1, 1.0f);
    watcher.check();
    EXPECT_EQ(watcher.events().size(), 2u) << "the first one's zone too, and only once";
}

TEST_F(WatcherFixture, TheHundredFirstEventAndTheEleventhPopupPushOutTheOldest)
{
    // Flapping between the yellow zone (a pop-up) and the green one (none).
    for (int i = 0; i < 101; ++i) {
        // An even i gives 15 and an odd one gives 1, so the 101 checks make 51 yellow entries and
        // 50 green ones. The last, i = 100, is yellow and stands in front; i = 0 has dropped out,
        // which leaves the green i = 1 at the back.
        driven.receive(1, i % 2 == 0 ? 15.0f : 1.0f);
        watcher.check();
    }
    ASSERT_EQ(watcher.events().size(), EventWatcher::kMaxEvents);
    EXPECT_EQ(watcher.events().front().Text, "Повышено") << "the 101st";
    EXPECT_EQ(watcher.events().back().Text, "Норма") << "the 2nd; the 1st is gone";
    EXPECT_EQ(watcher.popups().size(), 10u) << "51 queued";

    // Emptied first, so that exactly p0 to p10 go in and p0 is the one pushed out.
    watcher.ClearPopups();
    for (int i = 0; i < 11; ++i)
        watcher.AddPopup("p" + std::to_string(i), "t", kRed);
    ASSERT_EQ(watcher.popups().size(), EventWatcher::kMaxPopups);
    EXPECT_EQ(watcher.popups().front().Name, "p1");
    EXPECT_EQ(watcher.popups().back().Name, "p10");

    watcher.ClearEvents();
    EXPECT_TRUE(watcher.events().empty());
    EXPECT_EQ(watcher.popups().size(), 10u) << "clearing the events keeps the pop-ups";
}

struct QuietWatcherFixture : WatcherFixture {
    // Keeps the parameters of kModel from "[PARAM_1]" on and puts a device section with MSGEN=0
    // before them.
    QuietWatcherFixture() : WatcherFixture("[DEVICE]\r\nMSGEN=0\r\n" + kModel.substr(kModel.find("[PARAM_1]"))) {}
};

TEST_F(QuietWatcherFixture, MessagesDisabledStillLogsAndQueues)
{
    // The flag does not hold back check(); whoever shows the pop-ups has to ask for it.
    EXPECT_FALSE(watcher.PopupsEnabled());
    driven.receive(1, 15.0f);
    watcher.check();
    EXPECT_EQ(watcher.events().size(), 1u);
    EXPECT_EQ(watcher.popups().size(), 1u);
}

// The defaults: a block every 5000 ms and a receive time-out of 5000 ms that the main form
// checks every 10 ms. The answers come a few milliseconds after their block, now sooner, now
// later, so every other time-out strikes before its answer, while the watcher looks.
TEST_F(WatcherFixture, TheDefaultPeriodAndTimeOutLogNothingAgainOnEveryCycle)
{
    constexpr std::uint32_t kRequestMs = 5000;
    constexpr std::uint32_t kCycles = 10;
    for (std::uint32_t t = 0; t <= kCycles * kRequestMs; ++t) {
        driven.clock.set(t);
        const std::uint32_t cycle = t / kRequestMs;
        // Answers come at 5, 5090, 10005, 15090 and so on. From 5 to 5090 is 5085 ms, longer than
        // the time-out, while from 5090 to 10005 is 4915 ms. So in every other cycle the value is
        // overdue for a moment before its answer.
        if (t % kRequestMs == (cycle % 2 == 0 ? 5u : 90u))
            driven.receive(1, 15.0f);
        if (t % 10 == 0)
            for (std::size_t i = 0; i < driven.model.Objects().size(); ++i)
                driven.model.Update();
        if (t % EventWatcher::kIntervalMs == 50)
            watcher.check();
    }
    // The last answer comes at 45090, less than 5000 ms before the end at 50000, so the value is
    // still in its zone here.
    ASSERT_EQ(driven.model.GetObj(1u)->ZoneIndex, 1);
    EXPECT_EQ(watcher.events().size(), 1u);
    EXPECT_EQ(watcher.popups().size(), 1u);
}

TEST(PopupLookTest, QuietGreenBrieflyAnythingElseLonger)
{
    struct Case {
        std::uint32_t color;
        PopupLook look;
    };
    // Only the exact green gets the quiet look; 0x80FF01, one step away, is treated like red.
    const Case cases[] = {{0x80FF00, {1, 2}}, {0x00FFFF, {0, 3}}, {0x0000FF, {0, 3}}, {0x80FF01, {0, 3}}, {0, {0, 3}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.color);
        EXPECT_EQ(popupLook(c.color), c.look);
    }
}

TEST(EventsPagingTest, ScreensAndTheirLabel)
{
    struct Case {
        int first, rows, count;
        const char* text;
    };
    // first counts from 0 and the label from 1: 22 with 18 rows reads 23 to 40. Fewer than two
    // events give no label.
    const Case cases[] = {{0, 18, 0, ""},
                          {0, 18, 1, ""},
                          {0, 18, 2, "Показаны с 1 по 2 из 2"},
                          {0, 18, 40, "Показаны с 1 по 18 из 40"},
                          {22, 18, 40, "Показаны с 23 по 40 из 40"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(eventsPagingText(c.first, c.rows, c.count), c.text);
    }
    EXPECT_EQ(eventsPageDown(0, 18, 40), 18);
    // 18 + 18 would be 36, but the last full screen starts at 40 - 18 = 22.
    EXPECT_EQ(eventsPageDown(18, 18, 40), 22) << "the last screen is full";
    EXPECT_EQ(eventsPageDown(22, 18, 40), 22);
    // Ten events fit on one screen, so there is nowhere to go and the top stays at 0.
    EXPECT_EQ(eventsPageDown(0, 18, 10), 0);
    EXPECT_EQ(eventsPageUp(22, 18), 4);
    // 4 - 18 would be negative and is held at 0.
    EXPECT_EQ(eventsPageUp(4, 18), 0);
}

} // namespace
} // namespace monitor
