/*
 * The tests here write INI text to a temporary file, load a TQelParam from it and check what the
 * load made of the keys, including the notices it leaves for values it does not accept. Others set
 * the fields by hand and push raw 32-bit words in with SetRaw, then check the cut value, its text,
 * its zone and its receive stamp. A manual clock drives the stamps and the time-out, so nothing
 * waits for real time. The tests of operator zones also read the file back, because loading can
 * write to it.
 */
#include "qel/model/Qel_param.h"

#include "ModelFixture.h"
#include "platform/ini/IniFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <memory>

namespace qel {
namespace {

using testsupport::TempDir;

// googletest builds a new fixture for each test, so no file, clock or parameter carries over.
// Parameters keep using this clock after they are made, so advancing it changes their later stamps
// and time-outs; they must not outlive the fixture.
class ParamTest : public testing::Test {
protected:
    // Loads parameter id from a data-model file with the given text, naming what it refuses in
    // notices when given.
    std::unique_ptr<TQelParam> load(std::string_view iniText, int id = 1, IniNotices* notices = nullptr)
    {
        // The path is the same for each load, so a second load in one test replaces the earlier
        // text instead of adding to it.
        test::writeIni(path, iniText);
        platform::IniFile ini(path);
        auto param = std::make_unique<TQelParam>(clock);
        // The section name is passed separately and does not set Id, so both are made from the
        // same number here.
        param->Id = id;
        // Without notices the argument is left out, which runs the load through its default
        // argument.
        if (notices)
            param->LoadFromIni(ini, "PARAM_" + std::to_string(id), notices);
        else
            param->LoadFromIni(ini, "PARAM_" + std::to_string(id));
        return param;
    }

    // Members initialise in the order they are declared: path asks dir for a file name, so dir
    // must stay above it.
    TempDir dir{"qel_model"};
    std::string path = dir.file("model.ini");
    // A start other than 0 tells a stamp taken from the clock apart from a field that was just
    // zeroed.
    platform::ManualClock clock{1000};
};

TEST_F(ParamTest, ReadsItsSection)
{
    // The four PDO keys mix notations on purpose: 1 and 300 are decimal, 0x2 and $21 are
    // hexadecimal, so the device is 0x21, or 33. The blanks around FLOAT must be trimmed before
    // the type is matched.
    auto p = load("[COMMON]\nRECEIVE_TIMEOUT=1500\n"
                  "[PARAM_1]\nNAME=Давление на устье\nUNIT_SECTION=давление\nUNIT_DEFAULT=бар\nUNIT_USER=МПа\n"
                  "PDO_SERVER=1\nPDO_SERVICE=0x2\nPDO_DEVICE=$21\nPDO_PGN=300\n"
                  "VAL_TYPE= FLOAT \nVAL_DEC_POINT=2\nVAL_BIT_START=4\nVAL_BIT_COUNT=12\n"
                  "VAL_MAX=250.5\nVAL_MIN=-1.5\nVAL_STEP=0.5\nEXTRA=0x0C\n");
    EXPECT_EQ(p->Id, 1);
    EXPECT_EQ(p->Name, "Давление на устье");
    // The unit section is upper-cased, Cyrillic letters included, while the two unit names keep
    // their case.
    EXPECT_EQ(p->UnitSection, "ДАВЛЕНИЕ");
    EXPECT_EQ(p->UnitDefault, "бар");
    EXPECT_EQ(p->UnitUser, "МПа");
    EXPECT_EQ(p->DataKey, makeDataKey(1, 2, 0x21, 300));
    EXPECT_FALSE(p->Refused());
    EXPECT_EQ(p->ValType, vtFloat);
    // The format is derived, not read: type FLOAT with VAL_DEC_POINT=2 gives "%.2f".
    EXPECT_EQ(p->Format, "%.2f");
    EXPECT_EQ(p->BitStart, 4);
    EXPECT_EQ(p->BitCount, 12);
    EXPECT_DOUBLE_EQ(p->Max, 250.5);
    EXPECT_DOUBLE_EQ(p->Min, -1.5);
    EXPECT_FLOAT_EQ(p->Step, 0.5f);
    EXPECT_EQ(p->Extra, 0x0Cu);
    EXPECT_EQ(p->RxTimeout, 1500);
    // Loading settings is not receiving a value: the parameter stays invalid and in no zone until
    // the first SetRaw, although RxTick already holds the clock's 1000.
    EXPECT_FALSE(p->Valid);
    EXPECT_EQ(p->ZoneIndex, -1);
    EXPECT_EQ(p->RxTick, 1000u);
    ASSERT_EQ(p->Zones.size(), 1u); // the default zone only
}

TEST_F(ParamTest, MissingAndMalformedKeysTakeTheirDefaults)
{
    // Each malformed key fails as a whole. 12abc is not read as 12, 1,5 has a comma where a point
    // is needed, and int8 is in the wrong case for a type name.
    auto p = load("[PARAM_1]\nNAME=x\nPDO_DEVICE=12abc\nVAL_TYPE=int8\nVAL_DEC_POINT=0x2\nVAL_MAX=1,5\n"
                  "VAL_BIT_START=junk\nEXTRA=\n");
    // The defaults are not all zero: server and service fall back to 0, but device to 255 and PGN
    // to 0xFFFF, which gives the key 0xFFFFFF00.
    EXPECT_EQ(p->DataKey, makeDataKey(0, 0, 255, 0xFFFF));
    EXPECT_EQ(p->ValType, vtUnknown);
    EXPECT_EQ(p->Format, "");
    EXPECT_DOUBLE_EQ(p->Max, 0.0);
    EXPECT_EQ(p->BitStart, 0);
    EXPECT_EQ(p->Extra, 0u);
    // With no [COMMON] section the receive time-out is 5000 ms.
    EXPECT_EQ(p->RxTimeout, 5000);

    auto q = load("[PARAM_1]\nVAL_TYPE=FLOAT\nVAL_DEC_POINT=0x2\n");
    EXPECT_EQ(q->Format, "%.0f"); // the decimals are read as a decimal number only
}

// A value the model cannot mean refuses the parameter and is named with its file, section, key,
// value and range; its text is "--" and it never has a value to show.
TEST_F(ParamTest, ValuesTheModelCannotMeanRefuseTheParameter)
{
    // Each row holds the keys put into the section and a part of the notice they must cause. A
    // field has to end within 32 bits, so a start of 24 leaves at most 8 for the count and 16 is
    // refused, though 16 alone is in range. The last row gives its length, 10, because a view made
    // from the bare literal would end before the NUL.
    const struct {
        std::string_view keys;
        const char* named;
    } cases[] = {
        {"PDO_PGN=65537", "[PARAM_1] PDO_PGN=65537 не принято (допустимо: целое от 0 до 65535)"},
        {"PDO_SERVER=16", "[PARAM_1] PDO_SERVER=16 не принято (допустимо: целое от 0 до 15)"},
        {"PDO_SERVICE=-1", "PDO_SERVICE=-1 не принято (допустимо: целое от 0 до 15)"},
        {"PDO_DEVICE=0x100", "PDO_DEVICE=0x100 не принято (допустимо: целое от 0 до 255)"},
        {"PDO_DEVICE=12abc", "PDO_DEVICE=12abc не принято"},
        {"VAL_BIT_START=99", "VAL_BIT_START=99 не принято (допустимо: целое от 0 до 31)"},
        {"VAL_BIT_COUNT=40", "VAL_BIT_COUNT=40 не принято (допустимо: целое от 0 до 32)"},
        {"VAL_BIT_COUNT=-1", "VAL_BIT_COUNT=-1 не принято"},
        {"VAL_BIT_START=24\nVAL_BIT_COUNT=16", "VAL_BIT_COUNT=16 не принято (допустимо: не более 8"},
        {"VAL_TYPE=float", "VAL_TYPE=float не принято (допустимо: BOOL, INT8, INT16, INT32, UINT8, UINT16, UINT32, "
                           "FLOAT)"},
        {"VAL_TYPE=", "[PARAM_1] VAL_TYPE= не принято"},
        {std::string_view("PDO_PGN=1\0", 10), "PDO_PGN=1\\x00 не принято"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.keys);
        // A fresh list for each case lets the size check below prove that one bad setting gives
        // exactly one notice.
        IniNotices notices;
        // The first of two keys counts, so the case's keys come before the usual ones.
        const auto loaded =
            load("[PARAM_1]\n" + std::string(c.keys) + "\nNAME=Давление затруба\nVAL_TYPE=FLOAT\n", 1, &notices);
        TQelParam& p = *loaded;
        EXPECT_TRUE(p.Refused());
        ASSERT_EQ(notices.size(), 1u);
        EXPECT_TRUE(notices[0].starts_with(path + ": ")) << notices[0];
        EXPECT_NE(notices[0].find(c.named), std::string::npos) << notices[0];
        EXPECT_NE(notices[0].find("параметр «Давление затруба» показывает --"), std::string::npos) << notices[0];
        // 0x40A00000 is the single 5.0, a word an accepted FLOAT parameter would show. Refusal has
        // to outlast received data, not just the load.
        p.SetRaw(0x40A00000);
        EXPECT_FALSE(p.HasValue());
        EXPECT_EQ(p.ValueText, "--");
    }
    // Values right at the limits are accepted: start 31 with count 1 ends exactly at bit 32, and
    // 0xFFFF is the highest PGN.
    IniNotices none;
    EXPECT_FALSE(
        load("[PARAM_1]\nVAL_TYPE=UINT32\nVAL_BIT_START=31\nVAL_BIT_COUNT=1\nPDO_PGN=0xFFFF\n", 1, &none)->Refused());
    EXPECT_EQ(none, IniNotices{});
}

// A value a default stands for is named, and the default taken; the parameter still shows.
TEST_F(ParamTest, SettingsOutsideTheirRangeTakeTheirDefault)
{
    IniNotices notices;
    // Unlike a bad key field or type, these settings have a usable fallback. 2147483647 is a
    // well-formed number but too long for a time-out, so 5000 is taken.
    const auto loaded = load("[COMMON]\nRECEIVE_TIMEOUT=2147483647\n[PARAM_1]\nVAL_TYPE=FLOAT\nVAL_DEC_POINT=-3\n"
                             "VAL_MAX=abc\nEXTRA=256\n",
                             1, &notices);
    const TQelParam& p = *loaded;
    EXPECT_FALSE(p.Refused());
    EXPECT_EQ(p.Format, "%.0f");
    EXPECT_EQ(p.Max, 0.0);
    EXPECT_EQ(p.Extra, 0u);
    EXPECT_EQ(p.RxTimeout, 5000) << "bounded, so that a silent value does not show as live";
    // The checks below index the notices, so they also fix their order: decimals, maximum, then
    // EXTRA.
    ASSERT_EQ(notices.size(), 3u) << "the file-wide time-out is the manager's to name";
    EXPECT_NE(notices[0].find("VAL_DEC_POINT=-3 не принято (допустимо: целое от 0 до 9); взято 0"), std::string::npos);
    EXPECT_NE(notices[1].find("VAL_MAX=abc не принято (допустимо: число с точкой); взято 0"), std::string::npos);
    EXPECT_NE(notices[2].find("EXTRA=256 не принято (допустимо: целое от 0 до 31); взято 0"), std::string::npos);
}

// A zone that would look calm or begin elsewhere than meant is named; it keeps the colour and limit
// its keys always gave (green, 0), and the parameter still shows.
TEST_F(ParamTest, AZoneColourOrLimitThatIsNoneIsNamed)
{
    IniNotices notices;
    // ZONE_LIM_1 ends in the letter O, not a zero, so it is no number. The key is still present,
    // so the zone counts and gets limit 0; dropping it would shift the default zone from index 2
    // to 1.
    const auto loaded = load("[PARAM_1]\nVAL_TYPE=FLOAT\nZONE_LIM_0=10\nZONE_COL_0=3\nZONE_LIM_1=2O\nZONE_COL_1=2\n"
                             "ZONE_COL_DEF=red\nZONE_LIM_DEF=0\n",
                             1, &notices);
    const TQelParam& p = *loaded;
    EXPECT_FALSE(p.Refused());
    ASSERT_EQ(p.Zones.size(), 3u);
    EXPECT_EQ(p.Zones[0].Color, ZONE_COLOR_GREEN);
    EXPECT_EQ(p.Zones[1].Limit, 0.0);
    EXPECT_EQ(p.Zones[1].Color, ZONE_COLOR_RED);
    EXPECT_EQ(p.Zones[2].Color, ZONE_COLOR_GREEN);
    ASSERT_EQ(notices.size(), 3u);
    EXPECT_NE(notices[0].find("[PARAM_1] ZONE_COL_0=3 не принято (допустимо: целое от -1 до 2); взято 0"),
              std::string::npos)
        << notices[0];
    EXPECT_NE(notices[1].find("ZONE_LIM_1=2O не принято (допустимо: число с точкой); взято 0"), std::string::npos);
    EXPECT_NE(notices[2].find("ZONE_COL_DEF=red не принято"), std::string::npos);

    // A negative limit and the colours -1 and 0 are within range and leave no notice.
    IniNotices none;
    load("[PARAM_1]\nVAL_TYPE=FLOAT\nZONE_LIM_0=-1.5\nZONE_COL_0=-1\nZONE_COL_DEF=0\n", 1, &none);
    EXPECT_EQ(none, IniNotices{});
}

TEST_F(ParamTest, SetRawCutsTheBitFieldAndNormalises)
{
    struct Case {
        TValType type;
        int bitStart;
        int bitCount;
        std::uint32_t raw;
        std::uint32_t value;
        const char* text;
    };
    // The word is shifted right by the start, masked to the count, then normalised by type. For
    // start 8 and count 8, 0x12345678 gives 0x56, or 86. A count of 0 takes all the bits, like 32.
    // Signed types extend their sign after the cut: bits 16 to 31 of 0x80000000 are 0x8000, stored
    // as 0xFFFF8000 and shown as -32768.
    const Case cases[] = {
        {vtUInt32, 8, 8, 0x12345678, 0x56, "86"},
        {vtUInt32, 0, 0, 0x12345678, 0x12345678, "305419896"},
        {vtUInt32, 0, 32, 0x12345678, 0x12345678, "305419896"},
        {vtUInt32, 32, 8, 0x12345678, 0x78, "120"}, // a start of 32 acts as 0
        {vtUInt32, 28, 8, 0x12345678, 0x1, "1"},    // the field runs off the top
        {vtInt8, 0, 8, 0x000000FE, 0xFFFFFFFE, "-2"},
        {vtInt16, 16, 16, 0x80000000, 0xFFFF8000, "-32768"},
        {vtBool, 3, 1, 0x08, 1, "1"},
        {vtBool, 3, 1, 0xF7, 0, "0"},
        {vtInt32, 0, 0, 0xFFFFFFFF, 0xFFFFFFFF, "-1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.bitStart << " count " << c.bitCount << " raw 0x" << std::hex
                                        << c.raw);
        // Several rows share the raw 0x12345678. A new parameter per row keeps the shortcut for a
        // repeated raw from skipping the decoding under test.
        TQelParam p(clock);
        p.ValType = c.type;
        p.Format = GetValTypeFormat(c.type, 0);
        p.BitStart = c.bitStart;
        p.BitCount = c.bitCount;
        p.SetRaw(c.raw);
        EXPECT_EQ(p.Value, c.value);
        EXPECT_EQ(p.ValueText, c.text);
        // LastRaw keeps the whole word as received, for comparison with the next one, while Value
        // and GetRaw() give the cut and normalised field.
        EXPECT_EQ(p.LastRaw, c.raw);
        EXPECT_TRUE(p.Valid);
        EXPECT_EQ(p.GetRaw(), c.value);
    }
}

TEST_F(ParamTest, RepeatedRawRestampsWithoutFormattingAgain)
{
    TQelParam p(clock);
    p.ValType = vtUInt16;
    p.Format = "%u";
    p.SetRaw(5);
    EXPECT_EQ(p.ValueText, "5");

    // The format is changed behind the parameter's back so that formatting again would show: "5.0"
    // instead of "5".
    p.Format = "%.1f";
    // The value 5 lies above the red limit 4, so reselecting must land on the default zone at
    // index 1.
    p.Zones = {stc_zone{ZONE_COLOR_RED, 4.0, "", 0}, stc_zone{}};
    clock.advance(250);
    p.SetRaw(5);
    EXPECT_EQ(p.ValueText, "5"); // same raw: not formatted again
    EXPECT_EQ(p.RxTick, 1250u);  // but restamped
    EXPECT_EQ(p.ZoneIndex, 1);   // and the changed zones reselected

    p.Invalidate();
    EXPECT_FALSE(p.Valid);
    EXPECT_EQ(p.ValueText, "--");
    EXPECT_EQ(p.ZoneIndex, -1);
    // Invalidate ends the shortcut: the same raw 5 now goes through the full path and picks up the
    // new format.
    p.SetRaw(5);
    EXPECT_EQ(p.ValueText, "5.0"); // invalid: decoded and formatted again
    EXPECT_TRUE(p.Valid);
}

TEST_F(ParamTest, ScaledValueInTheParametersFormat)
{
    // 0xFFE7 as INT16 is -25, and the multiplier 0.1 makes it -2.5. ValueText shows the unscaled
    // number; scaling happens only in the two ScaledValue functions, which leave the parameter's
    // own text alone.
    TQelParam p(clock);
    p.ValType = vtInt16;
    p.Format = "%d";
    p.Multiplier = 0.1;
    p.SetRaw(0xFFE7); // -25
    EXPECT_EQ(p.ValueText, "-25");
    EXPECT_DOUBLE_EQ(ScaledValue(p), -2.5);
    EXPECT_EQ(ScaledValueText(p), "-3"); // an integer format gets the rounded number
    // No SetRaw is needed after this change, as ScaledValueText formats at the time of the call.
    p.Format = "%.2f";
    EXPECT_EQ(ScaledValueText(p), "-2.50");

    p.ValType = vtFloat;
    p.Format = "%.1f";
    p.Multiplier = 2.0;
    p.SetRaw(bitsFromFloat(1.25f));
    EXPECT_EQ(ScaledValueText(p), "2.5");
}

TEST_F(ParamTest, ZoneSelectionWithInclusiveLimits)
{
    // A value belongs to the first zone whose limit is not below it, and to the default zone when
    // it exceeds them all. With limits 10 and 20, the value 10 is still in zone 0, 20 in zone 1
    // and 21 in the default zone 2. 0xFFFB is -5 as INT16, hence zone 0.
    auto p = load("[PARAM_1]\nVAL_TYPE=INT16\nZONE_LIM_0=10\nZONE_LIM_1=20\n");
    ASSERT_EQ(p->Zones.size(), 3u);
    struct Case {
        std::uint32_t raw;
        int zone;
    };
    for (const Case c : {Case{10, 0}, Case{15, 1}, Case{20, 1}, Case{21, 2}, Case{25, 2}, Case{0xFFFB, 0}}) {
        SCOPED_TRACE(c.raw);
        p->SetRaw(c.raw);
        EXPECT_EQ(p->ZoneIndex, c.zone);
    }

    // Read as INT16 the same word would be -1 and fall in zone 0, so the comparison must follow
    // the type.
    p->ValType = vtUInt32; // unsigned: the top bit makes a large number
    p->SetRaw(0xFFFFFFFF);
    EXPECT_EQ(p->ZoneIndex, 2);

    p->ValType = vtFloat;
    // NaN is not below or equal to any limit, so it passes the numbered zones and ends in the
    // default one.
    p->SetRaw(bitsFromFloat(std::numeric_limits<float>::quiet_NaN()));
    EXPECT_EQ(p->ZoneIndex, 2);
    p->SetRaw(bitsFromFloat(9.5f));
    EXPECT_EQ(p->ZoneIndex, 0);

    p->ValType = vtUnknown; // read as 0
    p->SetRaw(100);
    EXPECT_EQ(p->ZoneIndex, 0);
}

TEST_F(ParamTest, OnlyTheDefaultZoneHoldsEveryValue)
{
    // The default zone's own limit is not compared: 0 and 1e9 lie above -100 and still belong to
    // it.
    auto p = load("[PARAM_1]\nVAL_TYPE=FLOAT\nZONE_LIM_DEF=-100\n");
    ASSERT_EQ(p->Zones.size(), 1u);
    for (float v : {-1e9f, 0.0f, 1e9f, std::numeric_limits<float>::quiet_NaN()}) {
        p->SetRaw(bitsFromFloat(v));
        EXPECT_EQ(p->ZoneIndex, 0);
    }
    // Without even a default zone there is nothing to select, and the index is -1 as for a
    // parameter with no value.
    p->Zones.clear();
    p->SetRaw(1);
    EXPECT_EQ(p->ZoneIndex, -1);
}

TEST_F(ParamTest, ZonesReadFromTheFile)
{
    // Numbered zones are read from 0 up to the first missing limit, so ZONE_LIM_4 is not reached.
    // Colour 7 is out of range and becomes green, and the message flag 5 is stored as 1.
    auto p = load("[PARAM_1]\nVAL_TYPE=UINT8\n"
                  "ZONE_LIM_0=1.5\nZONE_COL_0=1\nZONE_TXT_0=Низкое\nZONE_MSG_0=1\n"
                  "ZONE_LIM_1=3\nZONE_COL_1=2\n"
                  "ZONE_LIM_2=5\nZONE_COL_2=7\nZONE_MSG_2=0\n"
                  "ZONE_LIM_4=9\n"
                  "ZONE_COL_DEF=2\nZONE_TXT_DEF=Высокое\nZONE_MSG_DEF=5\n");
    ASSERT_EQ(p->Zones.size(), 4u); // ZONE_LIM_3 is missing: 0..2, then the default zone
    EXPECT_EQ(p->Zones[0].Color, ZONE_COLOR_YELLOW);
    EXPECT_DOUBLE_EQ(p->Zones[0].Limit, 1.5);
    EXPECT_EQ(p->Zones[0].EventText, "Низкое");
    EXPECT_EQ(p->Zones[0].Msg, 1);
    EXPECT_EQ(p->Zones[1].Color, ZONE_COLOR_RED);
    EXPECT_EQ(p->Zones[1].Msg, 0);
    EXPECT_EQ(p->Zones[2].Color, ZONE_COLOR_GREEN);
    EXPECT_EQ(p->Zones[3].Color, ZONE_COLOR_RED);
    EXPECT_DOUBLE_EQ(p->Zones[3].Limit, 0.0);
    EXPECT_EQ(p->Zones[3].EventText, "Высокое");
    EXPECT_EQ(p->Zones[3].Msg, 1);

    // A negative index gives null, but one past the end gives the last zone, which is the default
    // zone after a load.
    EXPECT_EQ(p->GetZone(-1), nullptr);
    EXPECT_EQ(p->GetZone(0), &p->Zones[0]);
    EXPECT_EQ(p->GetZone(99), &p->Zones[3]);

    // ZONE_LIM_1 is absent, so reading stops there and ZONE_LIM_2 is ignored.
    auto gap = load("[PARAM_1]\nZONE_LIM_0=1\nZONE_LIM_2=3\n");
    EXPECT_EQ(gap->Zones.size(), 2u); // one numbered zone and the default zone
}

// The file offers 25 limits without a gap; 20 are taken and the default zone makes 21.
TEST_F(ParamTest, AtMostTwentyNumberedZones)
{
    std::string text = "[PARAM_1]\nVAL_TYPE=UINT8\n";
    for (int i = 0; i < 25; ++i)
        text += "ZONE_LIM_" + std::to_string(i) + "=" + std::to_string(i) + "\n";
    EXPECT_EQ(load(text)->Zones.size(), 21u);
    // With an empty zone list there is no last zone to fall back on, so even index 0 gives null.
    TQelObj none;
    EXPECT_EQ(none.GetZone(0), nullptr);
}

TEST_F(ParamTest, ReceiveTimeOutAcrossTheTickWrap)
{
    // 0xFFFFF000 is 4096 ms before the 32-bit tick wraps, so 4999 ms later the clock reads 903.
    // The age must come from unsigned subtraction, which still gives 4999; comparing the ticks
    // directly would get it wrong.
    clock.set(0xFFFFF000u);
    auto p = load("[COMMON]\nRECEIVE_TIMEOUT=5000\n[PARAM_1]\nVAL_TYPE=UINT8\nZONE_LIM_0=10\n");
    p->SetRaw(3);
    ASSERT_EQ(p->ZoneIndex, 0);
    clock.advance(4999); // past 2^32
    ASSERT_LT(clock.nowMs(), 0xFFFFF000u);
    p->CheckTimeout();
    EXPECT_EQ(p->ZoneIndex, 0);
    EXPECT_TRUE(p->HasValue());
    // The age is now exactly 5000, and a value that old has already timed out.
    clock.advance(1);
    p->CheckTimeout();
    EXPECT_EQ(p->ZoneIndex, -1);
    // A time-out clears the zone but not Valid or the text, so code that displays values must ask
    // HasValue(). Receiving the same raw again brings the zone and the value back.
    EXPECT_TRUE(p->Valid);
    EXPECT_EQ(p->ValueText, "3");
    EXPECT_FALSE(p->HasValue()) << "no display shows a value past its time-out";
    p->SetRaw(3);
    EXPECT_EQ(p->ZoneIndex, 0);
    EXPECT_TRUE(p->HasValue());
    p->CheckTimeout();
    p->Invalidate();
    EXPECT_FALSE(p->HasValue());
}

TEST_F(ParamTest, DefaultOperatorZonesAreWrittenOnce)
{
    // EXTRA=16 asks for operator limits, and the section has just one numbered zone, so loading
    // replaces it with three made from VAL_MIN and VAL_MAX: red up to -5, green up to 100.5, red
    // beyond.
    const std::string original = "; operator limits\n[PARAM_1]\nNAME=Вес\nEXTRA=16\nVAL_MIN=-5\nVAL_MAX=100.5\n"
                                 "ZONE_LIM_0=1\nZONE_TXT_0=old\n[PARAM_2]\nNAME=x\n";
    auto p = load(original);
    ASSERT_EQ(p->Zones.size(), 3u);
    EXPECT_DOUBLE_EQ(p->Zones[0].Limit, -5.0);
    EXPECT_DOUBLE_EQ(p->Zones[1].Limit, 100.5);
    EXPECT_DOUBLE_EQ(p->Zones[2].Limit, 0.0);
    EXPECT_EQ(p->Zones[0].Color, ZONE_COLOR_RED);
    EXPECT_EQ(p->Zones[1].Color, ZONE_COLOR_GREEN);
    EXPECT_EQ(p->Zones[2].Color, ZONE_COLOR_RED);
    EXPECT_EQ(p->Zones[0].Msg, 1);
    EXPECT_EQ(p->Zones[1].Msg, 0);
    EXPECT_EQ(p->Zones[2].Msg, 1);
    EXPECT_EQ(p->Zones[0].EventText, "Значение ниже допустимого");
    EXPECT_EQ(p->Zones[1].EventText, "Значение в норме");
    EXPECT_EQ(p->Zones[2].EventText, "Значение выше допустимого");

    const std::string written = test::readIni(path);
    // The old zone lines give way to one block of twelve at the end of the section. The comment
    // line, the other keys and [PARAM_2] must come through unchanged, since the file also holds
    // settings this load does not own.
    EXPECT_EQ(written, "; operator limits\n[PARAM_1]\nNAME=Вес\nEXTRA=16\nVAL_MIN=-5\nVAL_MAX=100.5\n"
                       "ZONE_LIM_0=-5\nZONE_COL_0=2\nZONE_TXT_0=Значение ниже допустимого\nZONE_MSG_0=1\n"
                       "ZONE_LIM_1=100.5\nZONE_COL_1=0\nZONE_TXT_1=Значение в норме\nZONE_MSG_1=0\n"
                       "ZONE_LIM_DEF=0\nZONE_COL_DEF=2\nZONE_TXT_DEF=Значение выше допустимого\nZONE_MSG_DEF=1\n"
                       "[PARAM_2]\nNAME=x\n");

    // Loading again finds two numbered zones and the default zone and writes nothing.
    platform::IniFile ini(path);
    // A new parameter and a newly opened file ensure that these zones come from disk and not from
    // the first load.
    TQelParam again(clock);
    again.Id = 1;
    again.LoadFromIni(ini, "PARAM_1");
    EXPECT_EQ(again.Zones.size(), 3u);
    EXPECT_EQ(test::readIni(path), written);
}

TEST_F(ParamTest, UnwritableFileKeepsItsZones)
{
    const std::string text = "[PARAM_1]\nEXTRA=16\nVAL_MAX=5\nZONE_LIM_0=1\n";
    // A read-only file is not written, even by root.
    test::writeIni(path, text);
    // With no option given, this call replaces the permissions, which takes the write bit away
    // from everyone.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
    platform::IniFile ini(path);
    // The parameter is built by hand because load() would begin by writing the file, which is
    // read-only by now.
    TQelParam loaded(clock);
    loaded.Id = 1;
    loaded.LoadFromIni(ini, "PARAM_1");
    EXPECT_EQ(test::readIni(path), text);
    ASSERT_EQ(loaded.Zones.size(), 2u); // what the file holds: zone 0 and the default zone
    // The limit 1 is the file's own. The operator defaults would have put VAL_MIN here, which is
    // absent and so 0: zones that could not be saved are not kept in memory either.
    EXPECT_DOUBLE_EQ(loaded.Zones[0].Limit, 1.0);
}

TEST_F(ParamTest, NoOperatorLimitsLeavesTheZonesAlone)
{
    // 15 sets all four bits below 16 but does not ask for operator limits, so the single zone
    // stays and the file is not touched.
    const std::string text = "[PARAM_1]\nEXTRA=15\nZONE_LIM_0=1\n";
    auto p = load(text);
    EXPECT_EQ(p->Zones.size(), 2u);
    EXPECT_EQ(test::readIni(path), text);
}

} // namespace
} // namespace qel
