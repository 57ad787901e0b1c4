/*
 * Checks how scenario files are read, first with small files written to a temporary directory,
 * then with the shipped one. The good file covers numbering, spelling, defaults and the values the
 * channels then play; the bad ones must give an error and no channels. The last test ties three
 * shipped INI files together: service numbers from QelServer.ini select the parameters of
 * JomMonitor.ini, and these are matched with the scenario's channels by device and parameter.
 */
#include "platform/ini/IniFile.h"
#include "sim/machinebus/MachineChannels.h"
#include "sim/machinebus/ScenarioFile.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <bit>
#include <map>
#include <set>
#include <string>
#include <utility>

namespace {

// A complete, valid section; it ends with a line break, so that further sections can be appended.
const char* const kLoad = "[CHANNEL_1]\r\nDEVICE=1\r\nPARAMETER=1\r\nKIND=FLOAT\r\nWAVE=SINE\r\nBASE=12\r\n"
                          "AMPLITUDE=6\r\nPERIOD=20\r\n";

TEST(ScenarioFile, ChannelsAreReadUpToTheFirstMissingSection)
{
    const testsupport::TempDir dir("scenario");
    // The second section packs several cases: a lower-case name, spaces around the equals sign,
    // both upper limits and a second DEVICE that must lose to 254. The third has only the two keys
    // without a default. The fourth is absent, so the fifth must not be reached.
    const std::string path = dir.writeWindows1251(
        "machine.ini", std::string("; a comment\r\n") + kLoad +
                           "[channel_2]\r\ndevice = 254\r\nParameter=65535\r\nNAME=Давление, МПа\r\n"
                           "KIND=int\r\nWAVE=Ramp\r\nBASE=-3\r\nAMPLITUDE=0.5\r\nPERIOD=60\r\n"
                           "DEVICE=9\r\n"
                           "[CHANNEL_3]\r\nDEVICE=7\r\nPARAMETER=0\r\n"
                           "[CHANNEL_5]\r\nDEVICE=8\r\nPARAMETER=1\r\n");
    const sim::Scenario s = sim::readScenario(path);
    // A failed read leaves no channels, so the test has to stop before indexing them.
    ASSERT_EQ(s.error, "");
    ASSERT_EQ(s.channels.size(), 3u) << "CHANNEL_5 lies beyond the missing CHANNEL_4";

    const sim::Channel& load = s.channels[0];
    EXPECT_EQ(load.device, 1);
    EXPECT_EQ(load.parameter, 1);
    EXPECT_EQ(load.kind, sim::ValueKind::Float);
    EXPECT_EQ(load.wave, sim::Wave::Sine);
    // 5 s of a 20 s period is the sine's peak: 12 + 6 = 18.
    EXPECT_NEAR(std::bit_cast<float>(load.valueAt(5.0)), 18.0f, 1e-4) << "a quarter period in: base + amplitude";

    const sim::Channel& edge = s.channels[1];
    EXPECT_EQ(edge.device, 254) << "names and values as the Windows profile rules read them; the first key wins";
    EXPECT_EQ(edge.parameter, 65535);
    EXPECT_EQ(edge.name, "Давление, МПа") << "Windows-1251 on disk";
    EXPECT_EQ(edge.kind, sim::ValueKind::Int);
    EXPECT_EQ(edge.wave, sim::Wave::Ramp);
    // The ramp starts at -3 and rises 0.5 a second, so after 10 s it is at -3 + 5 = 2. At 0 s the
    // -3 travels as two's complement, hence the cast back to a signed number.
    EXPECT_EQ(edge.valueAt(10.0), 2u);
    EXPECT_EQ(static_cast<std::int32_t>(edge.valueAt(0.0)), -3);

    const sim::Channel& bare = s.channels[2];
    EXPECT_EQ(bare.kind, sim::ValueKind::Float) << "defaults of the missing keys";
    EXPECT_EQ(bare.wave, sim::Wave::Constant);
    // The default kind is Float, so the expected zero is given as float bits.
    EXPECT_EQ(bare.valueAt(3.0), std::bit_cast<std::uint32_t>(0.0f));
}

TEST(ScenarioFile, FaultsNameTheFileTheSectionAndTheKey)
{
    struct Case {
        const char* name;
        std::string text; // empty: the file does not exist
        const char* wanted;
    };
    // Used alone it is a file without [CHANNEL_1], which counts as having no channels.
    const std::string second = "[CHANNEL_2]\r\nDEVICE=2\r\nPARAMETER=1\r\n";
    // Rows starting with kLoad show that one good channel does not survive a fault in the next. In
    // the row for the unknown wave the sections stand in reverse order, yet the fault in the first
    // is found, because they are looked up by number. A [CHANNEL_1] without keys is expected to
    // count as missing.
    const Case cases[] = {
        {"missing file", "", "cannot read"},
        {"device beyond 254", std::string(kLoad) + "[CHANNEL_2]\r\nDEVICE=255\r\nPARAMETER=1\r\n",
         "[CHANNEL_2] DEVICE=255"},
        {"negative device", "[CHANNEL_1]\r\nDEVICE=-1\r\nPARAMETER=1\r\n", "[CHANNEL_1] DEVICE=-1"},
        {"device missing", "[CHANNEL_1]\r\nPARAMETER=1\r\n", "DEVICE is missing"},
        {"parameter beyond 65535", "[CHANNEL_1]\r\nDEVICE=1\r\nPARAMETER=65536\r\n", "PARAMETER=65536"},
        {"parameter not a number", "[CHANNEL_1]\r\nDEVICE=1\r\nPARAMETER=1a\r\n", "PARAMETER=1a"},
        {"unknown kind", "[CHANNEL_1]\r\nDEVICE=1\r\nPARAMETER=1\r\nKIND=DOUBLE\r\n", "KIND=DOUBLE"},
        {"unknown wave", second + "[CHANNEL_1]\r\nDEVICE=1\r\nPARAMETER=1\r\nWAVE=SQUARE\r\n", "WAVE=SQUARE"},
        {"base not a number", "[CHANNEL_1]\r\nDEVICE=1\r\nPARAMETER=1\r\nBASE=twelve\r\n", "BASE=twelve"},
        {"base not finite", "[CHANNEL_1]\r\nDEVICE=1\r\nPARAMETER=1\r\nBASE=inf\r\n", "BASE=inf"},
        {"amplitude with a comma", "[CHANNEL_1]\r\nDEVICE=1\r\nPARAMETER=1\r\nAMPLITUDE=0,5\r\n", "AMPLITUDE=0,5"},
        {"period of zero", "[CHANNEL_1]\r\nDEVICE=1\r\nPARAMETER=1\r\nWAVE=SINE\r\nPERIOD=0\r\n", "PERIOD=0"},
        {"no channels", "[SCENARIO]\r\nNAME=x\r\n" + second, "no channels"},
        {"first section without keys", "[CHANNEL_1]\r\n" + second, "no channels"},
        {"empty file", "\r\n", "no channels"},
    };
    const testsupport::TempDir dir("scenario");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // file() only supplies a path here and nothing is written under that name; bad.ini is
        // written anew for each row.
        const std::string path = c.text.empty() ? dir.file("missing.ini") : dir.writeWindows1251("bad.ini", c.text);
        const sim::Scenario s = sim::readScenario(path);
        EXPECT_TRUE(s.channels.empty());
        // rfind with position 0 tries only the start of the text, so this asks whether the error
        // begins with the path.
        EXPECT_EQ(s.error.rfind(path + ": ", 0), 0u) << s.error;
        EXPECT_NE(s.error.find(c.wanted), std::string::npos) << s.error;
        // The simulator prints the error as a single line on stderr.
        EXPECT_EQ(s.error.find('\n'), std::string::npos) << "one line";
    }
}

// The shipped scenario plays the shipped data model: every channel feeds one parameter on the
// CAN service of the shipped QelServer, in the value type the parameter decodes, and every
// parameter of the summary page gets live values.
TEST(ShippedScenario, EveryChannelFeedsAParameterOfTheModel)
{
    const sim::Scenario s = sim::readScenario(MACHINEBUS_CONFIG_DIR "/machinebus.ini");
    ASSERT_EQ(s.error, "");

    const platform::IniFile server(MACHINEBUS_CONFIG_DIR "/QelServer.ini");
    ASSERT_TRUE(server.loaded());
    std::set<int> canServices;
    // Like the channels, services are numbered from 1 and end at the first gap. Only those with
    // the CC_QEL driver are kept.
    for (int n = 1; server.sectionExists("SERVICE_" + std::to_string(n)); ++n)
        if (server.readString("SERVICE_" + std::to_string(n), "DRIVER", "") == "CC_QEL")
            canServices.insert(n);
    // Without a service every parameter would be skipped below, and the failure would wrongly
    // point at the channels.
    ASSERT_FALSE(canServices.empty());

    const platform::IniFile model(MACHINEBUS_CONFIG_DIR "/JomMonitor.ini");
    ASSERT_TRUE(model.loaded());
    struct Param {
        std::string section;
        bool isFloat;
        bool summary;
    };
    // Several PARAM_ sections may show the same device value, so each key holds a list.
    std::map<std::pair<int, int>, std::vector<Param>> byKey; // (device, parameter) on a CAN service
    for (const std::string& section : model.readSections()) {
        // A section without PDO_SERVICE reads as 0, which is no service number, and is skipped.
        if (section.rfind("PARAM_", 0) != 0 || !canServices.count(model.readInteger(section, "PDO_SERVICE", 0)))
            continue;
        // The default of -1 can match no channel, whose device and parameter are unsigned.
        const auto key =
            std::make_pair(model.readInteger(section, "PDO_DEVICE", -1), model.readInteger(section, "PDO_PGN", -1));
        // EXTRA is a set of bits and only the one worth 2 counts here: 2, 3 and 6 put a parameter
        // on the summary page, 1 and 5 do not.
        byKey[key].push_back({section, model.readString(section, "VAL_TYPE", "") == "FLOAT",
                              (model.readInteger(section, "EXTRA", 0) & 2) != 0});
    }

    std::set<std::pair<int, int>> played;
    for (const sim::Channel& c : s.channels) {
        const auto key = std::make_pair(int(c.device), int(c.parameter));
        SCOPED_TRACE(c.name + " device " + std::to_string(key.first) + " parameter " + std::to_string(key.second));
        // insert() reports false when the pair is already there, that is, when two channels play
        // the same parameter.
        EXPECT_TRUE(played.insert(key).second) << "played twice";
        const auto it = byKey.find(key);
        // The iterator is used right after this, so an unmatched channel ends the test instead of
        // moving on to the next.
        ASSERT_NE(it, byKey.end()) << "feeds no parameter";
        // Int and Counter channels both count as not FLOAT.
        for (const Param& p : it->second)
            EXPECT_EQ(p.isFloat, c.kind == sim::ValueKind::Float) << p.section << ": value type";
    }
    // The opposite direction: from the model's summary parameters back to the channels.
    int summary = 0;
    for (const auto& [key, params] : byKey)
        for (const Param& p : params)
            if (p.summary) {
                ++summary;
                EXPECT_TRUE(played.count(key)) << p.section << " is on the summary page but no channel feeds it";
            }
    // With no summary parameter at all the loop above would pass without having checked anything.
    EXPECT_GT(summary, 0);
}

} // namespace
