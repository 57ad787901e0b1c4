/*
 * Loads small INI texts into a TQelManager and checks the model that results: parameters, PDOs by
 * key, unit multipliers, queued writes, device fields and notices. The tests go through load(),
 * which rewrites one path and has the manager read it again, so a second load in a test also shows
 * what the new file replaces. Notices are compared as text, so a change of wording breaks these
 * tests. The clock stays at 500 and shows only in the time stamp of queued writes.
 */
#include "qel/model/Qelmanager.h"

#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace qel {
namespace {

using testsupport::TempDir;

class ManagerLoadTest : public testing::Test {
protected:
    // The text reaches the file as Windows-1251, the encoding the manager reads. Tests that need
    // other bytes write the file themselves.
    void load(std::string_view text)
    {
        test::writeIni(path, text);
        manager.SetIniFile(path);
    }
    // The list starts with a stale entry, so an empty result also proves that the manager cleared
    // it, even for a section it does not know.
    std::vector<std::string> units(std::string_view section) const
    {
        std::vector<std::string> list{"stale"};
        manager.GetUnitSectionList(&list, section);
        return list;
    }

    // The folder comes before the path made from it, and the clock before the manager that uses
    // it; members are built in this order and destroyed in reverse.
    TempDir dir{"qel_model"};
    std::string path = dir.file("model.ini");
    platform::ManualClock clock{500};
    TQelManager manager{clock};
};

TEST_F(ManagerLoadTest, ParametersAreConsecutiveFromOne)
{
    // PARAM_6 is missing, so reading ends at 5 and PARAM_7 stays unloaded although its section is
    // in the file.
    load("[PARAM_1]\nNAME=a\n[PARAM_2]\nNAME=b\n[PARAM_3]\nNAME=c\n[PARAM_4]\nNAME=d\n[PARAM_5]\nNAME=e\n"
         "[PARAM_7]\nNAME=g\n");
    EXPECT_EQ(manager.Objects().size(), 5u);
    EXPECT_EQ(manager.GetObj(5u)->Name, "e");
    EXPECT_EQ(manager.GetObj(5u)->Id, 5);
    EXPECT_EQ(manager.GetObj(7u), nullptr);
    EXPECT_EQ(manager.GetObj(0u), nullptr);
    EXPECT_EQ(manager.GetIniFile(), path);

    load("[PARAM_1]\n[PARAM_2]\nNAME=b\n"); // a section without keys counts as missing
    EXPECT_TRUE(manager.Objects().empty());
    EXPECT_TRUE(manager.Pdos().empty());
}

// The numbered sections stop at the first one missing; what follows is named, not lost unseen.
TEST_F(ManagerLoadTest, WhereTheModelStoppedIsNamed)
{
    std::string params;
    // Sections of this form load without a notice, as the whole model at the end shows, so the
    // single notice in each case is the one about where the sections stop.
    for (int n = 1; n <= 9; ++n)
        params += "[PARAM_" + std::to_string(n) + "]\nVAL_TYPE=UINT8\n";
    const struct {
        const char* name;
        std::string text;
        std::size_t loaded;
        std::string named;
    } cases[] = {
        {"gap",
         [&] {
             std::string t = params;
             // Nine characters are the length of the header, so only the name changes. XARAM_5 is
             // not counted among the unread sections; 6 to 9 are.
             t.replace(t.find("[PARAM_5]"), 9, "[XARAM_5]");
             return t;
         }(),
         4,
         "секции [PARAM_n] прочитаны до [PARAM_4]: [PARAM_5] нет, и следующие за ней не прочитаны (4): [PARAM_6], [PARAM_7], "
         "[PARAM_8], [PARAM_9]"},
        {"garbled header",
         [&] {
             std::string t = params;
             // The length 10 keeps the NUL byte and what follows it; without it the string would
             // end at "[PARAM". The garbled header is itself counted as unread, which with 4 to 9
             // makes seven, and a list that long is shortened to the first three and the last.
             t.replace(t.find("[PARAM_3]"), 9, std::string("[PARAM\0_3]", 10));
             return t;
         }(),
         2, "[PARAM_3] нет, и следующие за ней не прочитаны (7): [PARAM\\x00_3], [PARAM_4], [PARAM_5] … [PARAM_9]"},
        {"none from the first", params.substr(params.find("[PARAM_2]")), 0,
         "ни одна секция [PARAM_n] не прочитана: [PARAM_1] нет, и следующие за ней не прочитаны (8)"},
        {"writes", "[PARAM_1]\nVAL_TYPE=UINT8\n[SDO_1]\nSDO_PGN=1\n[SDO_3]\nSDO_PGN=3\n", 1,
         "секции [SDO_n] прочитаны до [SDO_1]: [SDO_2] нет, и следующие за ней не прочитаны (1): [SDO_3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        load(c.text);
        EXPECT_EQ(manager.Objects().size(), c.loaded);
        // The flag concerns parameters alone, so a gap in the SDO sections gives a notice but
        // leaves it false. The string_view makes this a comparison of text rather than of
        // pointers.
        EXPECT_EQ(manager.ParamsCutShort(), std::string_view(c.name) != "writes");
        ASSERT_EQ(manager.Notices().size(), 1u);
        EXPECT_EQ(manager.Notices()[0].find(path + ": "), 0u);
        EXPECT_NE(manager.Notices()[0].find(c.named), std::string::npos) << manager.Notices()[0];
    }
    load(params);
    EXPECT_EQ(manager.Notices(), IniNotices{}) << "a whole model says nothing";
    EXPECT_FALSE(manager.ParamsCutShort());
}

// A model saved as UTF-8 reads as Windows-1251 with every Cyrillic name garbled: it is told once;
// the time-out that every parameter shares is named once, not once a parameter.
TEST_F(ManagerLoadTest, FileWideFaultsAreToldOnce)
{
    {
        // Written directly, so the name keeps its UTF-8 bytes. The enclosing block closes the
        // stream, and so flushes it, before the manager reads the file.
        std::ofstream(path, std::ios::binary) << "[COMMON]\r\nRECEIVE_TIMEOUT=0\r\n[PARAM_1]\r\nNAME=Давление\r\n"
                                                 "VAL_TYPE=FLOAT\r\n[PARAM_2]\r\nVAL_TYPE=FLOAT\r\n";
    }
    manager.SetIniFile(path);
    const IniNotices want = {
        path + ": файл записан в UTF-8, а читается в Windows-1251: имена и единицы показываются искажёнными",
        path + ": [COMMON] RECEIVE_TIMEOUT=0 не принято (допустимо: целое от 1000 до 10000); взято 5000",
    };
    EXPECT_EQ(manager.Notices(), want);
    // The refused 0 is replaced by the default for parameter 2 as well, although the notice
    // appears once.
    EXPECT_EQ(manager.GetObj(2u)->RxTimeout, 5000);

    load("[PARAM_1]\nNAME=Давление\nVAL_TYPE=FLOAT\n"); // Windows-1251
    EXPECT_EQ(manager.Notices(), IniNotices{});
}

TEST_F(ManagerLoadTest, AtMostAThousandParametersAndWrites)
{
    std::string text;
    // One section more than the limit of each kind. The distinct SDO_PGN values matter: writes
    // with equal keys replace each other, and the count would then say nothing about the limit.
    for (int n = 1; n <= 1001; ++n) {
        text += "[PARAM_" + std::to_string(n) + "]\nNAME=p\n";
        text += "[SDO_" + std::to_string(n) + "]\nSDO_PGN=" + std::to_string(n) + "\n";
    }
    load(text);
    EXPECT_EQ(manager.Objects().size(), 1000u);
    // The highest id is 1000, so it is the last section that was left out.
    EXPECT_EQ(manager.Objects().rbegin()->first, 1000u);
    EXPECT_EQ(manager.Sdos().size(), 1000u);
}

TEST_F(ManagerLoadTest, ParametersWithOneKeyShareOnePdo)
{
    load("[PARAM_1]\nVAL_TYPE=UINT8\nPDO_DEVICE=3\nPDO_PGN=10\nVAL_BIT_COUNT=8\n"
         "[PARAM_2]\nVAL_TYPE=UINT8\nPDO_DEVICE=3\nPDO_PGN=10\nVAL_BIT_START=8\nVAL_BIT_COUNT=8\n"
         "[PARAM_3]\nNAME=defaults\nVAL_TYPE=UINT8\n");
    // Parameter 3 names no device or PGN and gets the default key with 255 and 0xFFFF, which
    // accounts for the second PDO.
    ASSERT_EQ(manager.Pdos().size(), 2u);
    const TQelPdo& shared = manager.Pdos().at(makeDataKey(0, 0, 3, 10));
    EXPECT_EQ(shared.DataKey, makeDataKey(0, 0, 3, 10));
    ASSERT_EQ(shared.Params.size(), 2u);
    // The PDO points to the same objects that GetObj returns, in the order they were loaded.
    EXPECT_EQ(shared.Params[0], manager.GetObj(1u));
    EXPECT_EQ(shared.Params[1], manager.GetObj(2u));
    EXPECT_EQ(manager.Pdos().count(makeDataKey(0, 0, 255, 0xFFFF)), 1u);
}

TEST_F(ManagerLoadTest, QuotedValuesGiveTheParameterItsNameAndKey)
{
    // Single and double quotes are both stripped, from numbers and type names as well as from
    // text.
    load("[PARAM_1]\nNAME=\"Нагрузка\"\nPDO_DEVICE='3'\nPDO_PGN=\"7\"\nVAL_TYPE=\"UINT16\"\n");
    // This local hides the fixture's load() for the rest of the test, so the model has to be
    // loaded before it.
    const TQelObj* load = manager.GetObj("Нагрузка");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->ValType, vtUInt16);
    EXPECT_EQ(manager.Pdos().count(makeDataKey(0, 0, 3, 7)), 1u) << "the values of the devices reach it";
}

TEST_F(ManagerLoadTest, UnitSectionsGiveMultipliers)
{
    // ITEM5 is missing, so FORCE is not read. MISSING has no section and PRESSURE is repeated,
    // which leaves three unit sections. The parameters spell the section names in other letter
    // cases to test the matching.
    load("[UNIT_SECT]\nITEM0=PRESSURE\nITEM1=ДАВЛЕНИЕ\nITEM2=PRESSURE\nITEM3=MISSING\nITEM4=mass\nITEM6=FORCE\n"
         "[PRESSURE]\nNAME0=bar\nITEM0=1\nNAME1=MPa\nITEM1=0.1\nNAME2=kPa\nITEM2=junk\n"
         "[давление]\nNAME0=бар\nITEM0=1\nNAME1=МПа\nITEM1=0.1\n"
         "[MASS]\nNAME0=kg\nITEM0=1\nITEM1=1000\nNAME2=g\nITEM2=0.001\n"
         "[FORCE]\nNAME0=kN\nITEM0=1\n"
         "[PARAM_1]\nVAL_TYPE=FLOAT\nUNIT_SECTION=pressure\nUNIT_USER=MPa\n"
         "[PARAM_2]\nVAL_TYPE=FLOAT\nUNIT_SECTION=Pressure\nUNIT_DEFAULT=bar\nUNIT_USER=psi\n"
         "[PARAM_3]\nVAL_TYPE=FLOAT\nUNIT_SECTION=давление\nUNIT_USER=МПа\n"
         "[PARAM_4]\nVAL_TYPE=FLOAT\nUNIT_SECTION=MASS\nUNIT_DEFAULT=kg\nUNIT_USER=kg\n"
         "[PARAM_5]\nVAL_TYPE=FLOAT\nUNIT_SECTION=PRESSURE\nUNIT_USER=mpa\n"
         "[PARAM_6]\nVAL_TYPE=FLOAT\nUNIT_SECTION=PRESSURE\nUNIT_DEFAULT=bar\nUNIT_USER=kPa\n");
    EXPECT_DOUBLE_EQ(manager.GetObj(1u)->Multiplier, 0.1);
    EXPECT_DOUBLE_EQ(manager.GetObj(3u)->Multiplier, 0.1);
    EXPECT_DOUBLE_EQ(manager.GetObj(4u)->Multiplier, 1.0); // "mass" is listed in lower case: its own unit
    // A shown unit without its multiplier would show the number of another unit under its name.
    for (std::uint32_t refused : {2u, 5u, 6u}) {
        SCOPED_TRACE(refused);
        EXPECT_TRUE(manager.GetObj(refused)->Refused());
        EXPECT_FALSE(manager.GetObj(refused)->HasValue());
    }
    // All six parameters have the same default key, so the three found here are 1, 3 and 4.
    EXPECT_EQ(manager.Pdos().at(makeDataKey(0, 0, 255, 0xFFFF)).Params.size(), 3u) << "refused ones get no value";
    // The unit fault comes first, then the refused parameters by number. The accepted values
    // depend on UNIT_DEFAULT: when it is given it leads the list, and without it, as in PARAM_5,
    // an empty UNIT_USER is accepted too.
    const IniNotices want = {
        path + ": [PRESSURE] ITEM2=junk не принято (допустимо: число с точкой, не равное 0); единицы «kPa» нет "
               "среди единиц [PRESSURE]",
        path + ": [PARAM_2] UNIT_USER=psi не принято (допустимо: «bar», «MPa» (единицы [PRESSURE])); параметр «» "
               "показывает --",
        path + ": [PARAM_5] UNIT_USER=mpa не принято (допустимо: пусто, «MPa», «bar» (единицы [PRESSURE])); "
               "параметр «» показывает --",
        path + ": [PARAM_6] UNIT_USER=kPa не принято (допустимо: «bar», «MPa» (единицы [PRESSURE])); параметр «» "
               "показывает --",
    };
    EXPECT_EQ(manager.Notices(), want);

    // Listed twice, loaded once; a number that is none leaves its unit out; the list ends at ITEM5.
    EXPECT_EQ(manager.UnitSections().size(), 3u);
    // An unknown unit or section gives 1.0, the same answer as a base unit, so a caller cannot
    // tell the two apart by the number.
    EXPECT_DOUBLE_EQ(manager.GetUnitMultiplier("PRESSURE", "kPa"), 1.0);
    // The names come back sorted, not in file order: bar is NAME0 in the file, but upper-case
    // letters sort first.
    EXPECT_EQ(units("PRESSURE"), (std::vector<std::string>{"MPa", "bar"}));
    EXPECT_EQ(units("pressure"), std::vector<std::string>{});
    EXPECT_EQ(units("ДАВЛЕНИЕ"), (std::vector<std::string>{"МПа", "бар"}));
    EXPECT_EQ(units("mass"), std::vector<std::string>{"kg"}); // NAME1 missing ends the section
    EXPECT_EQ(units("FORCE"), std::vector<std::string>{});
    // Here the lower-case name finds the section listed as ДАВЛЕНИЕ, while the list lookup gave
    // nothing for "pressure": the two functions treat letter case differently.
    EXPECT_DOUBLE_EQ(manager.GetUnitMultiplier("давление", "МПа"), 0.1);
    EXPECT_DOUBLE_EQ(manager.GetUnitMultiplier("mass", "g"), 1.0);
    EXPECT_DOUBLE_EQ(manager.GetUnitMultiplier("NONE", "bar"), 1.0);

    manager.GetUnitSectionList(nullptr, "PRESSURE"); // nothing to fill
}

TEST_F(ManagerLoadTest, SdoSections)
{
    // SDO_6 is missing, so SDO_7 is not read. Of the five that are, SDO_5 has the same key as
    // SDO_1, which leaves four entries.
    load("[SERVER_1]\nADDR=127.0.0.1\n[SERVER_17]\nADDR=x\n"
         "[SDO_1]\nSDO_SERVER=SERVER_1\nSDO_SERVICE=2\nSDO_DEV=3\nSDO_PGN=60\nDATA_VAL=7\n"
         "[SDO_2]\nSDO_SERVER=SERVER_2\nSDO_DEV=4\n"
         "[SDO_3]\nSDO_SERVER=SERVER_17\nSDO_DEV=5\n"
         "[SDO_4]\nSDO_SERVER=\nSDO_DEV=6\nREPEAT_COUNT=3\nSEND_INTERVAL=100\nSEND_IS_INFINITE=1\nDATA_IS_OBJECT=1\n"
         "[SDO_5]\nSDO_SERVER=SERVER_1\nSDO_SERVICE=2\nSDO_DEV=3\nSDO_PGN=60\nDATA_VAL=8\nREPEAT_COUNT=2\n"
         "[SDO_7]\nSDO_DEV=99\n");
    const auto& sdos = manager.Sdos();
    ASSERT_EQ(sdos.size(), 4u);

    const TQelSdo& first = sdos.at(makeDataKey(1, 2, 3, 60)); // SDO_5 replaced SDO_1
    EXPECT_EQ(first.DataVal, 8);
    EXPECT_EQ(first.RepeatCount, 2);
    EXPECT_EQ(first.SendInterval, 5000u);
    // The load stamps the current tick, so the first send waits a full interval, until 5500.
    EXPECT_EQ(first.LastSend, 500u);

    // SERVER_2 has no section in the file, so the server part of the key is 0. The other keys left
    // out give service 0, PGN 0xFFFF and data -1.
    const TQelSdo& noSection = sdos.at(makeDataKey(0, 0, 4, 0xFFFF));
    EXPECT_EQ(noSection.DataVal, -1);
    EXPECT_EQ(noSection.RepeatCount, 1);
    EXPECT_FALSE(noSection.SendIsInfinite);
    EXPECT_FALSE(noSection.DataIsObject);

    EXPECT_EQ(sdos.count(makeDataKey(1, 0, 5, 0xFFFF)), 1u); // 17 keeps its low 4 bits

    const TQelSdo& flags = sdos.at(makeDataKey(0, 0, 6, 0xFFFF));
    EXPECT_TRUE(flags.SendIsInfinite);
    EXPECT_TRUE(flags.DataIsObject);
    EXPECT_EQ(flags.RepeatCount, 3);
    EXPECT_EQ(flags.SendInterval, 100u);
}

TEST_F(ManagerLoadTest, DeviceAndChannelLists)
{
    load("[DEVICE]\nBUILD=258\nRELEASE=3\nORDER=70000\nMSGEN=2\n"
         "[ADC_LIST]\nITEM0=Датчик 1\nUNIT0=мА\nITEM1=Датчик 2\nITEM2=Датчик 3\nUNIT2=В\nITEM4=lost\n"
         "[FREQIN_LIST]\nITEM0=F1\nUNIT0=Гц\n");
    // BUILD keeps its low 8 bits, 258 - 256 = 2, and ORDER its low 16, 70000 - 65536 = 4464 or
    // 0x1170. In the packed value the build is the lowest byte, the release the next and the order
    // the upper half.
    EXPECT_EQ(manager.DeviceVersion, (stc_device_version{2, 3, 4464}));
    EXPECT_EQ(manager.DeviceVersion.toValue(), 0x11700302u);
    EXPECT_TRUE(manager.MsgEnabled);
    // A missing UNIT1 only leaves that unit empty, but the missing ITEM3 ends the list, so ITEM4
    // is not read.
    ASSERT_EQ(manager.AdcChannels.size(), 3u);
    EXPECT_EQ(manager.AdcChannels[0].Name, "Датчик 1");
    EXPECT_EQ(manager.AdcChannels[0].Unit, "мА");
    EXPECT_EQ(manager.AdcChannels[1].Unit, "");
    EXPECT_EQ(manager.AdcChannels[2].Unit, "В");
    ASSERT_EQ(manager.FreqChannels.size(), 1u);
    EXPECT_EQ(manager.FreqChannels[0].Unit, "Гц");

    // A file that loads resets the version and channels it does not mention.
    load("[DEVICE]\nMSGEN=0\n");
    EXPECT_FALSE(manager.MsgEnabled);
    EXPECT_EQ(manager.DeviceVersion, stc_device_version{});
    EXPECT_TRUE(manager.AdcChannels.empty());
}

TEST_F(ManagerLoadTest, MissingOrBrokenFileGivesAnEmptyModel)
{
    load("[DEVICE]\nMSGEN=1\nBUILD=4\n[ADC_LIST]\nITEM0=a\n[PARAM_1]\nNAME=a\n[SDO_1]\nSDO_DEV=1\n");
    ASSERT_EQ(manager.Objects().size(), 1u);

    // The path is kept even though the file is absent, and the model of the previous file is
    // emptied rather than left in place.
    manager.SetIniFile(dir.file("absent.ini"));
    EXPECT_EQ(manager.GetIniFile(), dir.file("absent.ini"));
    EXPECT_TRUE(manager.Objects().empty());
    EXPECT_TRUE(manager.Pdos().empty());
    EXPECT_TRUE(manager.Sdos().empty());
    EXPECT_TRUE(manager.UnitSections().empty());
    // The device fields keep what the last file gave.
    EXPECT_TRUE(manager.MsgEnabled);
    EXPECT_EQ(manager.DeviceVersion.Build, 4);
    EXPECT_EQ(manager.AdcChannels.size(), 1u);

    manager.SetIniFile(dir.file("")); // a folder
    EXPECT_TRUE(manager.Objects().empty());

    {
        std::ofstream garbage(path, std::ios::binary);
        // 7919 is odd, so each run of 256 bytes holds every byte value once, NUL and line breaks
        // included.
        for (int i = 0; i < 4096; ++i)
            garbage.put(static_cast<char>((i * 7919) & 0xFF));
    }
    manager.SetIniFile(path);
    EXPECT_TRUE(manager.Objects().empty());

    // Damaged lines are skipped without ending the section, the first of two equal keys wins, and
    // "--3" is no number, so Min stays at 0.
    load("no section here\n]bad[\nNAME=x\n[PARAM_1]\n=orphan\nNAME\nNAME=first\nNAME=second\nVAL_TYPE=UINT8\n"
         "VAL_MIN=--3\n[PARAM_2]\nNAME=two\n");
    ASSERT_EQ(manager.Objects().size(), 2u);
    EXPECT_EQ(manager.GetObj(1u)->Name, "first");
    EXPECT_DOUBLE_EQ(manager.GetObj(1u)->Min, 0.0);
}

TEST_F(ManagerLoadTest, LookupsByNameAndExtraBits)
{
    load("[PARAM_1]\nNAME=Глубина\nEXTRA=1\n[PARAM_2]\nNAME=Скорость\nEXTRA=5\n[PARAM_3]\nNAME=Глубина\nEXTRA=7\n"
         "[PARAM_4]\nEXTRA=4\n[PARAM_5]\nNAME=\nEXTRA=0\n");
    // Parameters 1 and 3 have the same name; the lookup returns the one with the lower id.
    EXPECT_EQ(manager.GetObj("Глубина")->Id, 1);
    EXPECT_EQ(manager.GetObj("Скорость")->Id, 2);
    EXPECT_EQ(manager.GetObj("глубина"), nullptr);
    EXPECT_EQ(manager.GetObj("")->Id, 4); // PARAM_4 has no NAME

    std::vector<std::string> list{"stale"};
    // A parameter must have every bit of the mask: EXTRA 5 and 7 pass, while 1 and 4 have only one
    // of the two bits.
    manager.GetExtraParamList(&list, epSelectable | epRecorded);
    EXPECT_EQ(list, (std::vector<std::string>{"Скорость", "Глубина"}));
    // A mask of 0 asks for nothing, so all five match, including those with an empty name.
    manager.GetExtraParamList(&list, 0);
    EXPECT_EQ(list.size(), 5u);
    manager.GetExtraParamList(&list, epOperatorLimits);
    EXPECT_TRUE(list.empty());
    manager.GetExtraParamList(nullptr, 0);

    // By object, the two parameters of one name are both there, each once.
    std::vector<std::int32_t> ids;
    for (const TQelParam* p : manager.GetExtraParams(epRecorded))
        ids.push_back(p->Id);
    EXPECT_EQ(ids, (std::vector<std::int32_t>{2, 3, 4}));
    EXPECT_TRUE(manager.GetExtraParams(epOperatorLimits).empty());

    load("[PARAM_1]\nNAME=a\n");
    // The only parameter has a name now, so the empty text finds none.
    EXPECT_EQ(manager.GetObj(""), nullptr);
}

} // namespace
} // namespace qel
