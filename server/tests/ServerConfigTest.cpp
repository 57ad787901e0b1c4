#include "server/ServerConfig.h"
#include "server/SingleInstance.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using server::ServiceKind;
using server::ServiceSection;

class IniFixture : public ::testing::Test {
protected:
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1); }
    std::string write(const std::string& text) const { return m_tempDir.write("QelServer.ini", text); }
    testsupport::TempDir m_tempDir{"qelserver-config"};
    const std::string m_dir = m_tempDir.path().string();
};

// Each section stands for its own service number, and every section that makes no service says
// why, naming its section, key and value.
TEST_F(IniFixture, ServiceSectionsFollowTheRule)
{
    struct Case {
        const char* name;
        const char* ini;
        std::vector<ServiceSection> want;
        std::vector<std::string> faults; // each a part of its line, in order
    };
    const std::string none = "Ни одного сервиса: в " + m_tempDir.file("QelServer.ini") +
                             " нет раздела [SERVICE_1]…[SERVICE_9] с DRIVER и PORT; данных от шин не будет";
    const Case cases[] = {
        {"a gap leaves the later section its number",
         "[SERVICE_1]\nDRIVER=CC_QEL\nPORT=can0\n[SERVICE_3]\nDRIVER=CC_QEL\nPORT=can1\n",
         {{1, ServiceKind::CanNetwork, "can0"}, {3, ServiceKind::CanNetwork, "can1"}},
         {}},
        {"only [SERVICE_3]", "[SERVICE_3]\nDRIVER=CC_QEL\nPORT=can0\n", {{3, ServiceKind::CanNetwork, "can0"}}, {}},
        {"read in the order of their numbers",
         "[SERVICE_2]\nDRIVER=CC_QEL\nPORT=can2\n[SERVICE_1]\nDRIVER=CC_QEL\nPORT=can1\n",
         {{1, ServiceKind::CanNetwork, "can1"}, {2, ServiceKind::CanNetwork, "can2"}},
         {}},
        {"empty PORT passed over, later sections read",
         "[SERVICE_1]\nDRIVER=CC_QEL\nPORT=\n[SERVICE_2]\nDRIVER=CC_QEL\nPORT=can1\n",
         {{2, ServiceKind::CanNetwork, "can1"}},
         {"[SERVICE_1] PORT=: пусто; раздел пропущен"}},
        {"driver compared with case",
         "[SERVICE_1]\nDRIVER=cc_qel\nPORT=can0\n[SERVICE_2]\nDRIVER=CC_QEL\nPORT=can1\n",
         {{2, ServiceKind::CanNetwork, "can1"}},
         {"[SERVICE_1] DRIVER=cc_qel: нет такого вида сервиса (CC_QEL, PCAN_QEL или SERIAL_JOM16, буквы как "
          "здесь); раздел пропущен"}},
        {"unknown driver passed over",
         "[SERVICE_1]\nDRIVER=NOPE\nPORT=can0\n",
         {},
         {"[SERVICE_1] DRIVER=NOPE: нет такого вида сервиса", none}},
        {"no driver", "[SERVICE_4]\nPORT=can0\n", {}, {"[SERVICE_4] DRIVER=: нет такого вида сервиса", none}},
        {"every kind",
         "[SERVICE_1]\nDRIVER=CC_QEL\nPORT=can0\n[SERVICE_2]\nDRIVER=PCAN_QEL\nPORT=81\n"
         "[SERVICE_3]\nDRIVER=SERIAL_JOM16\nPORT=/dev/ttyS3\n",
         {{1, ServiceKind::CanNetwork, "can0"},
          {2, ServiceKind::PcanChannel, "81"},
          {3, ServiceKind::SerialJom16, "/dev/ttyS3"}},
         {}},
        {"section names without case",
         "[service_1]\nDRIVER=CC_QEL\nport=can0\n",
         {{1, ServiceKind::CanNetwork, "can0"}},
         {}},
        {"an empty section is missing",
         "[SERVICE_1]\n[SERVICE_2]\nDRIVER=CC_QEL\nPORT=can0\n",
         {{2, ServiceKind::CanNetwork, "can0"}},
         {}},
        {"numbers that are never read",
         "[SERVICE_10]\nDRIVER=CC_QEL\nPORT=can0\n[Service_0]\nDRIVER=CC_QEL\nPORT=can0\n"
         "[SERVICE_02]\nDRIVER=CC_QEL\nPORT=can0\n",
         {},
         {"[SERVICE_10]: не читается, сервисы — разделы [SERVICE_1]…[SERVICE_9]; раздел пропущен",
          "[Service_0]: ", "[SERVICE_02]: ", none}},
        {"an empty file", "", {}, {none}},
        {"random bytes",
         "\x8f\x01"
         "ab\xff=\x1b[\x02\n\xd0=\x9c",
         {},
         {none}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::IniFile ini(write(c.ini));
        const server::ServerConfig config = server::ReadServerConfig(ini);
        EXPECT_EQ(config.Services, c.want);
        ASSERT_EQ(config.Faults.size(), c.faults.size()) << testing::PrintToString(config.Faults);
        for (std::size_t i = 0; i < c.faults.size(); ++i)
            EXPECT_EQ(config.Faults[i].rfind(c.faults[i], 0), 0u) << config.Faults[i];
        EXPECT_EQ(config.PortFault, "");
    }
}

TEST_F(IniFixture, TenthSectionIsNeverRead)
{
    std::string text;
    for (int n = 1; n <= 10; ++n)
        text += "[SERVICE_" + std::to_string(n) + "]\nDRIVER=CC_QEL\nPORT=p" + std::to_string(n) + "\n";
    const platform::IniFile ini(write(text));
    const auto sections = server::ReadServerConfig(ini).Services;
    ASSERT_EQ(sections.size(), 9u);
    EXPECT_EQ(sections.back().ServiceNo, 9u);
}

TEST_F(IniFixture, ServerSettingsAndTheirDefaults)
{
    const platform::IniFile none(write("[OTHER]\nX=1\n"));
    const auto d = server::ReadServerConfig(none).Server;
    EXPECT_EQ(d.Port, 61000);
    EXPECT_FALSE(d.Show);
    EXPECT_EQ(d.Addr, "127.0.0.1") << "the server listens on loopback unless told otherwise";
    EXPECT_EQ(d.ClientSilenceMs, 15000u);
    EXPECT_EQ(d.ClientStallMs, 30000u);

    const platform::IniFile set(
        write("[SERVER]\nPORT=0xEE49\nSHOW=1\nADDR=0.0.0.0\nCLIENT_SILENCE_MS=40000\nCLIENT_STALL_MS=800\n"));
    const server::ServerConfig given = server::ReadServerConfig(set);
    const auto& s = given.Server;
    EXPECT_EQ(s.Port, 0xEE49);
    EXPECT_TRUE(s.Show);
    EXPECT_EQ(s.Addr, "0.0.0.0");
    EXPECT_EQ(s.ClientSilenceMs, 40000u);
    EXPECT_EQ(s.ClientStallMs, 800u);
    EXPECT_EQ(given.PortFault, "");
    EXPECT_EQ(given.Faults.size(), 1u) << "only that no section makes a service";

    const platform::IniFile bad(write("[SERVER]\nSHOW=yes\nCLIENT_SILENCE_MS=0\nCLIENT_STALL_MS=-5\n"));
    const server::ServerConfig told = server::ReadServerConfig(bad);
    EXPECT_FALSE(told.Server.Show);
    EXPECT_EQ(told.Server.ClientSilenceMs, 15000u);
    EXPECT_EQ(told.Server.ClientStallMs, 30000u);
    const std::vector<std::string> lines(told.Faults.begin(), told.Faults.end() - 1);
    EXPECT_EQ(lines, (std::vector<std::string>{
                         "[SERVER] SHOW=yes: не число (1 открывает окно из меню значка, 0 нет); взято 0",
                         "[SERVER] CLIENT_SILENCE_MS=0: не число миллисекунд больше 0; взято 15000",
                         "[SERVER] CLIENT_STALL_MS=-5: не число миллисекунд больше 0; взято 30000",
                     }));
}

// A port that cannot be listened on is no default: it is told, and no instance is checked for it.
TEST_F(IniFixture, APortThatIsNoPortNumberIsTold)
{
    for (const char* port : {"abc", "99999", "-5", "0", "", "61000 ; data link"}) {
        SCOPED_TRACE(port);
        const std::string path = write(std::string("[SERVER]\nPORT=") + port + "\n");
        const platform::IniFile ini(path);
        EXPECT_EQ(server::ReadServerConfig(ini).PortFault,
                  std::string("[SERVER] PORT=") + port + ": не номер порта (от 1 до 65535)");
        const server::InstanceCheck check = server::CheckSingleInstance(path);
        EXPECT_EQ(check.result, server::InstanceCheck::Result::NoPort);
        EXPECT_EQ(check.portFault, server::ReadServerConfig(ini).PortFault);
        EXPECT_FALSE(check.mutex);
    }
}

TEST_F(IniFixture, OneInstancePerPort)
{
    EXPECT_EQ(server::CheckSingleInstance(m_dir + "/missing.ini").result, server::InstanceCheck::Result::NoIniFile);
    const std::string a = write("[SERVER]\nPORT=61000\n");
    auto first = server::CheckSingleInstance(a);
    EXPECT_EQ(first.result, server::InstanceCheck::Result::Started);
    EXPECT_EQ(first.mutex->filePath(), m_dir + "/QELСервер61000.lock");
    EXPECT_EQ(server::CheckSingleInstance(a).result, server::InstanceCheck::Result::AlreadyRunning);
    const std::string other = m_tempDir.write("other.ini", "[SERVER]\nPORT=61002\n");
    EXPECT_EQ(server::CheckSingleInstance(other).result, server::InstanceCheck::Result::Started);

    // A lock file that cannot be made is no other server.
    ::setenv("XDG_RUNTIME_DIR", (m_dir + "/no such folder").c_str(), 1);
    const auto unlocked = server::CheckSingleInstance(other);
    EXPECT_EQ(unlocked.result, server::InstanceCheck::Result::LockFailed);
    EXPECT_EQ(unlocked.lockFailure, m_dir + "/no such folder/QELСервер61002.lock: No such file or directory");
    ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
}

// A comment after a value becomes part of the value: the example would build a server without
// services that listens nowhere.
TEST_F(IniFixture, ReadmeExampleBuildsTheServerItDescribes)
{
    std::ifstream readme(QEL_SOURCE_DIR "/server/README.md");
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    const std::string open = "```ini\n";
    const std::size_t begin = text.find(open);
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = text.find("```", begin + open.size());
    const platform::IniFile ini(write(text.substr(begin + open.size(), end - begin - open.size())));
    const server::ServerConfig config = server::ReadServerConfig(ini);
    const auto& settings = config.Server;
    EXPECT_EQ(settings.Port, 61000);
    EXPECT_EQ(settings.Addr, "127.0.0.1");
    EXPECT_FALSE(settings.Show);
    EXPECT_TRUE(config.Faults.empty()) << testing::PrintToString(config.Faults);
    EXPECT_EQ(config.Services, (std::vector<ServiceSection>{{1, ServiceKind::CanNetwork, "tcp://127.0.0.1:35468/can0"},
                                                            {2, ServiceKind::PcanChannel, "81"},
                                                            {3, ServiceKind::SerialJom16, "/dev/ttyUSB0"}}));
}

TEST(ShippedConfiguration, CommentsStandOnTheirOwnLinesAndTheServerListensOnLoopback)
{
    for (const std::string name : {"QelServer.ini", "JomMonitor.ini", "machinebus.ini"}) {
        std::ifstream in(QEL_SOURCE_DIR "/config/" + name);
        ASSERT_TRUE(in) << name;
        for (std::string line; std::getline(in, line);) {
            const std::size_t eq = line.find('=');
            if (line.empty() || line.front() == ';' || line.front() == '[' || eq == std::string::npos)
                continue;
            EXPECT_EQ(line.find(';', eq), std::string::npos) << name << ": " << line;
        }
    }
    const platform::IniFile shipped(QEL_SOURCE_DIR "/config/QelServer.ini");
    EXPECT_TRUE(shipped.valueExists("SERVER", "ADDR")) << "the file says where it listens";
    const server::ServerConfig config = server::ReadServerConfig(shipped);
    EXPECT_EQ(config.Server.Addr, "127.0.0.1");
    EXPECT_TRUE(config.Faults.empty()) << testing::PrintToString(config.Faults);
}

TEST(ProgramIniPath, OwnFolderAndName)
{
    EXPECT_EQ(server::ProgramIniPath("/opt/qel/QelServer"), "/opt/qel/QelServer.ini");
    EXPECT_EQ(server::ProgramIniPath("/opt/qel/QelServer.exe"), "/opt/qel/QelServer.ini");
}

} // namespace
