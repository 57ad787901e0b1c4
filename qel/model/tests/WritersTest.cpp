/*
 * Checks that the manager's writers change the ini file on disk and leave the loaded parameters
 * alone until a zone is read back. The fixture writes a small model file and loads it, then each
 * test calls the writers and compares the whole file as one string, so a lost comment line, a
 * moved key or a change in a neighbouring section fails too. The last test closes the circle:
 * ReadZone brings the written zones into the object in memory.
 */
#include "qel/model/Qelmanager.h"

#include "ModelFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace qel {
namespace {

class WritersTest : public testing::Test {
protected:
    // The file has to exist before SetIniFile loads it. The three PARAM sections become objects
    // and [OTHER] does not, hence 3; if the count differs, the fatal assertion keeps the test body
    // from running.
    void SetUp() override
    {
        test::writeIni(path, kModel);
        manager.SetIniFile(path);
        ASSERT_EQ(manager.Objects().size(), 3u);
    }

    // PARAM_2 carries the edge cases: index 19 next to 20, zones with some keys missing, the DEF
    // set and an unrelated EXTRA key. [OTHER] comes last so that a key added to PARAM_3 has to be
    // inserted before it, not at the end of the file.
    static constexpr const char* kModel = "; data model\n"
                                          "[PARAM_1]\nNAME=Нагрузка\nUNIT_USER=т\nVAL_DEC_POINT=1\n"
                                          "[PARAM_2]\nNAME=Глубина\n"
                                          "ZONE_LIM_0=1\nZONE_COL_0=1\nZONE_TXT_0=a\nZONE_MSG_0=1\n"
                                          "ZONE_LIM_1=2\nZONE_COL_1=2\n"
                                          "ZONE_LIM_19=3\nZONE_TXT_20=kept\n"
                                          "ZONE_LIM_DEF=9\nZONE_COL_DEF=2\nZONE_TXT_DEF=b\nZONE_MSG_DEF=1\n"
                                          "EXTRA=4\n"
                                          "[PARAM_3]\nNAME=Скорость\n"
                                          "[OTHER]\nKEY=1\n";

    // The order matters: path is built from dir, and the manager, declared last, is destroyed
    // before its clock and the directory.
    testsupport::TempDir dir{"qel_model"};
    std::string path = dir.file("model.ini");
    platform::ManualClock clock;
    TQelManager manager{clock};
};

TEST_F(WritersTest, SaveToIniWritesInPlaceOrAppendsToTheSection)
{
    manager.SaveToIni(1, "UNIT_USER", "кН");
    manager.SaveToIni(1, "VAL_DEC_POINT", std::int32_t{-3});
    manager.SaveToIni(1, "ZONE_LIM_0", 12.5);
    manager.SaveToIni(1, "ZONE_MSG_0", true);
    // Absent keys go to the end of their section in call order, so ZONE_MSG_DEF=0 precedes
    // ZONE_LIM_1=0.1, while NAME is replaced where it stands.
    manager.SaveToIni(3, "ZONE_MSG_DEF", false);
    manager.SaveToIni(3, "ZONE_LIM_1", 0.1);
    manager.SaveToIni(3, "NAME", std::string("Скорость спуска"));
    EXPECT_EQ(test::readIni(path),
              "; data model\n"
              "[PARAM_1]\nNAME=Нагрузка\nUNIT_USER=кН\nVAL_DEC_POINT=-3\nZONE_LIM_0=12.5\nZONE_MSG_0=1\n"
              "[PARAM_2]\nNAME=Глубина\n"
              "ZONE_LIM_0=1\nZONE_COL_0=1\nZONE_TXT_0=a\nZONE_MSG_0=1\n"
              "ZONE_LIM_1=2\nZONE_COL_1=2\n"
              "ZONE_LIM_19=3\nZONE_TXT_20=kept\n"
              "ZONE_LIM_DEF=9\nZONE_COL_DEF=2\nZONE_TXT_DEF=b\nZONE_MSG_DEF=1\n"
              "EXTRA=4\n"
              "[PARAM_3]\nNAME=Скорость спуска\nZONE_MSG_DEF=0\nZONE_LIM_1=0.1\n"
              "[OTHER]\nKEY=1\n");
    // The objects in memory are not changed.
    EXPECT_EQ(manager.GetObj(1u)->UnitUser, "т");
}

TEST_F(WritersTest, NothingIsWrittenWithoutTheSectionOrTheFile)
{
    manager.SaveToIni(7, "UNIT_USER", "MPa");
    manager.SaveToIni(0, "NAME", "x");
    manager.WriteZone(7, 0, 1.0, 2, "t", 1);
    manager.ClearZones(7);
    EXPECT_EQ(test::readIni(path), kModel);

    // With the file gone the writers must not create a new one, and ReadZone must leave the
    // parameter with its three zones.
    std::filesystem::remove(path);
    manager.SaveToIni(1, "NAME", "x");
    manager.WriteZone(1, 0, 1.0, 2, "t", 1);
    manager.ClearZones(1);
    manager.ReadZone(2);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(manager.GetObj(2u)->Zones.size(), 3u);
}

TEST_F(WritersTest, ClearZonesDeletesOnlyTheZoneKeys)
{
    // Index 19 and DEF are removed even with some of their keys missing; index 20 is outside the
    // zone range, so ZONE_TXT_20 stays.
    manager.ClearZones(2);
    EXPECT_EQ(test::readIni(path), "; data model\n"
                                   "[PARAM_1]\nNAME=Нагрузка\nUNIT_USER=т\nVAL_DEC_POINT=1\n"
                                   "[PARAM_2]\nNAME=Глубина\nZONE_TXT_20=kept\nEXTRA=4\n"
                                   "[PARAM_3]\nNAME=Скорость\n"
                                   "[OTHER]\nKEY=1\n");
}

TEST_F(WritersTest, WriteZoneAndReadZone)
{
    // Index 0xFFFFFFFF selects the ZONE_*_DEF keys. Written first, they stand first in the
    // section, yet ReadZone puts that zone after zone 0, as Zones[1] shows below.
    manager.WriteZone(3, 0xFFFFFFFFu, 0.0, 2, "Выше нормы", 1);
    manager.WriteZone(3, 0, -2.25, 1, "Ниже нормы", 0);
    EXPECT_EQ(test::readIni(path), "; data model\n"
                                   "[PARAM_1]\nNAME=Нагрузка\nUNIT_USER=т\nVAL_DEC_POINT=1\n"
                                   "[PARAM_2]\nNAME=Глубина\n"
                                   "ZONE_LIM_0=1\nZONE_COL_0=1\nZONE_TXT_0=a\nZONE_MSG_0=1\n"
                                   "ZONE_LIM_1=2\nZONE_COL_1=2\n"
                                   "ZONE_LIM_19=3\nZONE_TXT_20=kept\n"
                                   "ZONE_LIM_DEF=9\nZONE_COL_DEF=2\nZONE_TXT_DEF=b\nZONE_MSG_DEF=1\n"
                                   "EXTRA=4\n"
                                   "[PARAM_3]\nNAME=Скорость\n"
                                   "ZONE_LIM_DEF=0\nZONE_COL_DEF=2\nZONE_TXT_DEF=Выше нормы\nZONE_MSG_DEF=1\n"
                                   "ZONE_LIM_0=-2.25\nZONE_COL_0=1\nZONE_TXT_0=Ниже нормы\nZONE_MSG_0=0\n"
                                   "[OTHER]\nKEY=1\n");

    TQelParam& speed = *manager.GetObj(3u);
    EXPECT_EQ(speed.Zones.size(), 1u); // not until ReadZone
    manager.ReadZone(3);
    ASSERT_EQ(speed.Zones.size(), 2u);
    EXPECT_DOUBLE_EQ(speed.Zones[0].Limit, -2.25);
    EXPECT_EQ(speed.Zones[0].Color, ZONE_COLOR_YELLOW);
    EXPECT_EQ(speed.Zones[0].EventText, "Ниже нормы");
    EXPECT_EQ(speed.Zones[1].EventText, "Выше нормы");
    EXPECT_EQ(speed.Zones[1].Msg, 1);

    manager.ReadZone(42); // no such parameter: nothing happens
}

} // namespace
} // namespace qel
