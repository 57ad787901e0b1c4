/*
 * Checks how the monitor finds its files at start-up, which link settings it takes from the model
 * file, and where its data folders lie. Each test that needs files writes them into a TempDir of
 * its own, lets the function under test read them through platform::IniFile, and compares the
 * result, in some tests also the settings file left on disk. The last test changes process-wide
 * environment variables, so it must not run beside other code that reads them.
 */
#include "monitor/core/settings/MonitorPaths.h"
#include "monitor/core/settings/MonitorSettings.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace monitor {
namespace {

using testsupport::TempDir;
using testsupport::writeWindows1251File;

// Opened as binary so that line ends stay as they are on disk and a comparison covers each byte; a
// file that cannot be opened gives an empty string.
std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(MonitorFiles, IniAndCfgBesideTheProgram)
{
    const MonitorFiles f = monitorFilesFor("/opt/qelvard/JomMonitor");
    EXPECT_EQ(f.programIni, "/opt/qelvard/JomMonitor.ini");
    EXPECT_EQ(f.settingsFile, "/opt/qelvard/JomMonitor.cfg");
    // Only the last extension is replaced: .exe becomes .ini, while the dot in the folder name a.b
    // stays.
    EXPECT_EQ(monitorFilesFor("/a.b/JomMonitor.exe").programIni, "/a.b/JomMonitor.ini");
}

TEST(ModelFile, MissingSettingsFileIsCreatedNamingTheProgramIni)
{
    TempDir dir{"monitor_settings"};
    const MonitorFiles files{dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")};
    // The test makes neither file, so the program INI's path is returned without the INI having to
    // exist.
    EXPECT_EQ(resolveModelFile(files), files.programIni);
    platform::IniFile written(files.settingsFile);
    EXPECT_EQ(written.readString("INI", "PATH", ""), files.programIni);
}

TEST(ModelFile, SettingsWithoutIniSectionGetPathAndKeepTheirOtherSections)
{
    TempDir dir{"monitor_settings"};
    const MonitorFiles files{dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")};
    // The [INI] header has no keys below it. Such a section counts as absent and gets PATH, unlike
    // the section holding OTHER=1 in IniSectionWithoutPathFallsBackToTheProgramIni. Pan1 shows
    // that the write keeps what stood there before.
    writeWindows1251File(files.settingsFile, "[MAIN_VIEW]\r\nPan1=3\r\n[INI]\r\n");
    EXPECT_EQ(resolveModelFile(files), files.programIni);
    platform::IniFile written(files.settingsFile);
    EXPECT_EQ(written.readString("INI", "PATH", ""), files.programIni);
    EXPECT_EQ(written.readInteger("MAIN_VIEW", "Pan1", 0), 3);
}

TEST(ModelFile, PathNamedByTheSettingsIsUsedAndTheFileLeftAlone)
{
    TempDir dir{"monitor_settings"};
    const MonitorFiles files{dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")};
    const std::string model = dir.file("ini/Модель 20.ini");
    // Section and key are in lower case here, so finding the path also proves that names match
    // whatever their case.
    writeWindows1251File(files.settingsFile, "[ini]\r\npath=" + model + "\r\n");
    const std::string before = readFile(files.settingsFile);
    EXPECT_EQ(resolveModelFile(files), model) << "Cyrillic path read from a Windows-1251 file";
    EXPECT_EQ(readFile(files.settingsFile), before);
}

TEST(ModelFile, IniSectionWithoutPathFallsBackToTheProgramIni)
{
    TempDir dir{"monitor_settings"};
    const MonitorFiles files{dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")};
    writeWindows1251File(files.settingsFile, "[INI]\r\nOTHER=1\r\n");
    EXPECT_EQ(resolveModelFile(files), files.programIni);
    // The fallback is used for this start only: a section that has other keys is left without PATH
    // on disk.
    EXPECT_FALSE(platform::IniFile(files.settingsFile).valueExists("INI", "PATH"));
}

// Runs readLinkSettings over whole model files; each case gives the INI text, the expected
// settings in the order of LinkSettings' fields, and how many notices must appear.
TEST(LinkSettingsTest, KeysOfTheModelFileAndTheirDefaults)
{
    TempDir dir{"monitor_settings"};
    struct Case {
        const char* name;
        const char* ini;
        LinkSettings want;
        std::size_t named = 0; // refused values
    };
    // An absent key takes its default silently, while a present but unusable one also gives a
    // notice. In "more refused values" the empty ADDR counts as well: with PORT=0, REQUEST=-1 and
    // UPDATE=abc that makes 4, and the absent [SERVER_1] adds none. Hexadecimal is accepted,
    // 0x1F41 being 8001. The last case sits on the limits 65535, 1, 100 and 1000, which all belong
    // to their ranges.
    const Case cases[] = {
        {"defaults", "[OTHER]\r\nA=1\r\n", {"127.0.0.1", 61000, "127.0.0.1", 61001, 5000, 150}},
        {"all set",
         "[SERVER_1]\r\nADDR=10.0.0.7\r\nPORT=62000\r\n[JOM_SERVER]\r\nADDR=0.0.0.0\r\nPORT=0x1F41\r\n"
         "[TIMER_INTERVAL]\r\nREQUEST=250\r\nUPDATE=100\r\n",
         {"10.0.0.7", 62000, "0.0.0.0", 8001, 250, 100}},
        {"refused values take defaults",
         "[SERVER_1]\r\nADDR=localhost\r\nPORT=70000\r\n[JOM_SERVER]\r\nADDR=abc\r\nPORT=x\r\n"
         "[TIMER_INTERVAL]\r\nREQUEST=2147483647\r\nUPDATE=0\r\n",
         {"127.0.0.1", 61000, "127.0.0.1", 61001, 5000, 150},
         6},
        {"more refused values",
         "[JOM_SERVER]\r\nADDR=\r\nPORT=0\r\n[TIMER_INTERVAL]\r\nREQUEST=-1\r\nUPDATE=abc\r\n",
         {"127.0.0.1", 61000, "127.0.0.1", 61001, 5000, 150},
         4},
        {"IPv6 and the edges",
         "[SERVER_1]\r\nADDR=::1\r\nPORT=65535\r\n[JOM_SERVER]\r\nPORT=1\r\n"
         "[TIMER_INTERVAL]\r\nREQUEST=100\r\nUPDATE=1000\r\n",
         {"::1", 65535, "127.0.0.1", 1, 100, 1000}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file("model.ini");
        // Each case overwrites the same file, so the IniFile has to be built after the write to
        // see the case's own text.
        writeWindows1251File(path, c.ini);
        platform::IniFile ini(path);
        qel::IniNotices notices;
        const LinkSettings s = readLinkSettings(ini, &notices);
        EXPECT_EQ(s.address, c.want.address);
        EXPECT_EQ(s.port, c.want.port);
        EXPECT_EQ(s.queryAddress, c.want.queryAddress);
        EXPECT_EQ(s.queryPort, c.want.queryPort);
        EXPECT_EQ(s.requestMs, c.want.requestMs);
        EXPECT_EQ(s.refreshMs, c.want.refreshMs);
        EXPECT_EQ(notices.size(), c.named);
    }
}

// Each refused value is named once, with its file, section, key, value, range and what is taken:
// an address that is none keeps the query server on this computer.
TEST(LinkSettingsTest, RefusedValuesAreNamedWithTheirRange)
{
    TempDir dir{"monitor_settings"};
    const std::string path = dir.file("model.ini");
    writeWindows1251File(path, "[SERVER_1]\r\nPORT=65536\r\n[JOM_SERVER]\r\nADDR=abc\r\n[TIMER_INTERVAL]\r\n"
                               "REQUEST=0\r\n");
    qel::IniNotices notices;
    readLinkSettings(platform::IniFile(path), &notices);
    // The vectors are compared whole, so the order counts too: link, query server, timers. 65536
    // is the first number above the port range and would turn into 0 in a std::uint16_t, which is
    // why the notice must show the value as written.
    const qel::IniNotices want = {
        path + ": [SERVER_1] PORT=65536 не принято (допустимо: целое от 1 до 65535); взято 61000",
        path + ": [JOM_SERVER] ADDR=abc не принято (допустимо: адрес IPv4 или IPv6); взято 127.0.0.1",
        path + ": [TIMER_INTERVAL] REQUEST=0 не принято (допустимо: целое от 100 до 5000); взято 5000",
    };
    EXPECT_EQ(notices, want);
}

TEST(MonitorPathsTest, WindowsLayoutBelowTheBaseDirectory)
{
    TempDir dir{"monitor_settings"};
    const std::string path = dir.file("JomMonitor.ini");
    // The base directory ends in a slash here, and the expected paths show that it is dropped
    // before the folder names are joined on.
    writeWindows1251File(path, "[PATHS]\r\nBASE_DIR=/srv/qelvard/\r\n");
    const MonitorPaths p = MonitorPaths::fromProgramIni(platform::IniFile(path));
    EXPECT_EQ(p.baseDir(), "/srv/qelvard");
    EXPECT_EQ(p.operationFolder(), "/srv/qelvard/JomMonitor/Operations");
    EXPECT_EQ(p.blackBoxFolder(), "/srv/qelvard/JomMonitor/StorageData");
    EXPECT_EQ(p.newestBlackBoxFile(), "/srv/qelvard/JomMonitor/StorageData/0_File.strg");
    EXPECT_EQ(p.blackBoxFile(287), "/srv/qelvard/JomMonitor/StorageData/287_File.strg");
    EXPECT_EQ(p.startWlanBatch(), "/srv/qelvard/StartWLAN.bat");
}

// A relative folder lies below the INI file's folder, wherever the process was started from.
TEST(MonitorPathsTest, RelativeBaseLiesBesideTheIniFile)
{
    TempDir dir{"monitor_settings"};
    const std::string path = dir.file("JomMonitor.ini");
    // Three spellings of one folder: the expected path keeps neither "./" nor "sub/.." nor the
    // closing slash.
    for (const char* base : {"data", "./data/", "sub/../data"}) {
        SCOPED_TRACE(base);
        writeWindows1251File(path, std::string("[PATHS]\r\nBASE_DIR=") + base + "\r\n");
        EXPECT_EQ(MonitorPaths::fromProgramIni(platform::IniFile(path)).baseDir(), dir.file("data"));
    }
}

TEST(MonitorPathsTest, DefaultBaseIsInTheUsersDataDirectory)
{
    TempDir dir{"monitor_settings"};
    const std::string path = dir.file("JomMonitor.ini");
    // There is no [PATHS] section, so BASE_DIR is missing and the default directory applies.
    writeWindows1251File(path, "[TIMER_INTERVAL]\r\nTOTAL_RECORDS=43200\r\n");
    const char* oldXdg = std::getenv("XDG_DATA_HOME");
    // The text is copied because setenv may invalidate the pointer from getenv; afterwards oldXdg
    // only tells whether the variable was set at all.
    const std::string saved = oldXdg ? oldXdg : "";
    setenv("XDG_DATA_HOME", "/home/op/.data", 1);
    EXPECT_EQ(MonitorPaths::fromProgramIni(platform::IniFile(path)).baseDir(), "/home/op/.data/Qelvard");
    unsetenv("XDG_DATA_HOME");
    // The expected path is built from HOME, so HOME needs a value: one that is set stays as it is,
    // otherwise /root is used.
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(MonitorPaths::defaultBaseDir(), std::string(std::getenv("HOME")) + "/.local/share/Qelvard");
    // If the variable was not set at the start, the unsetenv above has already restored that
    // state.
    if (oldXdg)
        setenv("XDG_DATA_HOME", saved.c_str(), 1);
}

} // namespace
} // namespace monitor
