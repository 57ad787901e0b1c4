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

TEST_F(IniFixture, ServiceSectionsFollowTheRule)
{
    struct Case {
        const char* name;
        const char* ini;
        std::vector<ServiceSection> want;
    };
    const Case cases[] = {
        {"gap stops the reading",
         "[SERVICE_1]\nDRIVER=CC_QEL\nPORT=can0\n[SERVICE_3]\nDRIVER=CC_QEL\nPORT=can1\n",
         {{1, ServiceKind::CanNetwork, "can0"}}},
        {"empty PORT passed over, later sections read",
         "[SERVICE_1]\nDRIVER=CC_QEL\nPORT=\n[SERVICE_2]\nDRIVER=CC_QEL\nPORT=can1\n",
         {{2, ServiceKind::CanNetwork, "can1"}}},
        {"driver compared with case",
         "[SERVICE_1]\nDRIVER=cc_qel\nPORT=can0\n[SERVICE_2]\nDRIVER=CC_QEL\nPORT=can1\n",
         {{2, ServiceKind::CanNetwork, "can1"}}},
        {"unknown driver passed over", "[SERVICE_1]\nDRIVER=XYZ\nPORT=can0\n", {}},
        {"every kind",
         "[SERVICE_1]\nDRIVER=CC_QEL\nPORT=can0\n[SERVICE_2]\nDRIVER=PCAN_QEL\nPORT=81\n"
         "[SERVICE_3]\nDRIVER=SERIAL_JOM16\nPORT=/dev/ttyS3\n",
         {{1, ServiceKind::CanNetwork, "can0"},
          {2, ServiceKind::PcanChannel, "81"},
          {3, ServiceKind::SerialJom16, "/dev/ttyS3"}}},
        {"section names without case",
         "[service_1]\nDRIVER=CC_QEL\nport=can0\n",
         {{1, ServiceKind::CanNetwork, "can0"}}},
        {"no section one", "[SERVICE_2]\nDRIVER=CC_QEL\nPORT=can0\n", {}},
        {"an empty section is missing", "[SERVICE_1]\n[SERVICE_2]\nDRIVER=CC_QEL\nPORT=can0\n", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const platform::IniFile ini(write(c.ini));
        EXPECT_EQ(server::ReadServiceSections(ini), c.want);
    }
}

TEST_F(IniFixture, TenthSectionIsNeverRead)
{
    std::string text;
    for (int n = 1; n <= 10; ++n)
        text += "[SERVICE_" + std::to_string(n) + "]\nDRIVER=CC_QEL\nPORT=p" + std::to_string(n) + "\n";
    const platform::IniFile ini(write(text));
    const auto sections = server::ReadServiceSections(ini);
    ASSERT_EQ(sections.size(), 9u);
    EXPECT_EQ(sections.back().ServiceNo, 9u);
}

TEST_F(IniFixture, ServerSettingsAndTheirDefaults)
{
    const platform::IniFile none(write("[OTHER]\nX=1\n"));
    const auto d = server::ReadServerSettings(none);
    EXPECT_EQ(d.Port, 61000);
    EXPECT_FALSE(d.Show);
    EXPECT_EQ(d.Addr, "127.0.0.1") << "the server listens on loopback unless told otherwise";
    EXPECT_EQ(d.ClientSilenceMs, 15000u);
    EXPECT_EQ(d.ClientStallMs, 30000u);

    const platform::IniFile set(
        write("[SERVER]\nPORT=0xEE49\nSHOW=1\nADDR=0.0.0.0\nCLIENT_SILENCE_MS=40000\nCLIENT_STALL_MS=800\n"));
    const auto s = server::ReadServerSettings(set);
    EXPECT_EQ(s.Port, 0xEE49);
    EXPECT_TRUE(s.Show);
    EXPECT_EQ(s.Addr, "0.0.0.0");
    EXPECT_EQ(s.ClientSilenceMs, 40000u);
    EXPECT_EQ(s.ClientStallMs, 800u);

    const platform::IniFile bad(write("[SERVER]\nPORT=70000\nCLIENT_SILENCE_MS=0\nCLIENT_STALL_MS=-5\n"));
    const auto b = server::ReadServerSettings(bad);
    EXPECT_EQ(b.Port, 61000);
    EXPECT_EQ(b.ClientSilenceMs, 15000u);
    EXPECT_EQ(b.ClientStallMs, 30000u);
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
    const auto settings = server::ReadServerSettings(ini);
    EXPECT_EQ(settings.Port, 61000);
    EXPECT_EQ(settings.Addr, "127.0.0.1");
    EXPECT_FALSE(settings.Show);
    EXPECT_EQ(server::ReadServiceSections(ini),
              (std::vector<ServiceSection>{{1, ServiceKind::CanNetwork, "tcp://127.0.0.1:35468/can0"},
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
    EXPECT_EQ(server::ReadServerSettings(shipped).Addr, "127.0.0.1");
}

TEST(ProgramIniPath, OwnFolderAndName)
{
    EXPECT_EQ(server::ProgramIniPath("/opt/qel/QelServer"), "/opt/qel/QelServer.ini");
    EXPECT_EQ(server::ProgramIniPath("/opt/qel/QelServer.exe"), "/opt/qel/QelServer.ini");
}

} // namespace
