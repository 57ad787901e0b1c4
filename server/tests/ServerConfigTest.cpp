/*
 * Checks how INI text becomes a server configuration, which faults are told about it, and how the
 * one-instance lock follows the configured port. The fixture tests mostly write a text to one file
 * in a temporary folder, read it back and compare settings, services and fault lines; the wording
 * and order of those lines are part of what is checked. The lock tests find their lock files in
 * the same folder, through an environment variable set before each test. The README example and
 * the shipped INI files are read from the source tree, so an edit there can fail a test here.
 */
#include "platform/ini/PrintableText.h"
#include "server/ServerConfig.h"
#include "server/SingleInstance.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using server::ServiceKind;
using server::ServiceSection;

// GoogleTest builds a new fixture for each test, so each starts with a folder of its own. m_dir
// and m_ini are computed from m_tempDir, which therefore has to stay declared before them. Within
// one test every read() uses the same file name, which is why the expected lines can all be built
// from m_ini.
class IniFixture : public ::testing::Test {
protected:
    // The last argument replaces a value the environment already has; without it the locks would
    // land in the user's real runtime folder and could meet those of a running server.
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1); }
    std::string write(const std::string& text) const { return m_tempDir.write("QelServer.ini", text); }
    server::ServerConfig read(const std::string& text) const { return server::ReadServerConfig(write(text)); }
    // The lines without the path of the file that each one starts with.
    std::vector<std::string> told(const server::ServerConfig& config) const
    {
        std::vector<std::string> lines;
        // Taken by value, so that cutting the path off leaves config.Faults whole for callers that
        // compare the full lines.
        for (std::string line : config.Faults) {
            // Every line has to name the file, at its start or further in, as the line about no
            // services does. EXPECT is used because an ASSERT cannot stand in a function that
            // returns a value.
            EXPECT_TRUE(line.starts_with(m_ini + ": ") || line.find(m_ini) != std::string::npos) << line;
            // The 2 covers the colon and the space: the path followed by ": [SERVER] PORT=x"
            // leaves "[SERVER] PORT=x". A line with the path further in is kept unchanged.
            if (line.starts_with(m_ini + ": "))
                line.erase(0, m_ini.size() + 2);
            lines.push_back(line);
        }
        return lines;
    }
    testsupport::TempDir m_tempDir{"qelserver-config"};
    const std::string m_dir = m_tempDir.path().string();
    const std::string m_ini = m_tempDir.file("QelServer.ini");
};

// Every [SERVER] key given, so that only what a case is about is told.
const std::string kFullServer =
    "[SERVER]\nPORT=61000\nADDR=127.0.0.1\nSHOW=0\nCLIENT_SILENCE_MS=15000\nCLIENT_STALL_MS=30000\n";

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
    // This line carries the path in its middle, so told() does not shorten it and the expected
    // text has to contain m_ini.
    const std::string none = "Ни одного сервиса: в " + m_ini +
                             " нет раздела [SERVICE_1]…[SERVICE_9] с DRIVER и PORT; данных от шин не будет";
    const std::string unread = ": не читается, читаются разделы [SERVER] и [SERVICE_1]…[SERVICE_9]; раздел пропущен";
    // The expected faults show the order of the lines: what is wrong inside the numbered sections,
    // then that no service came out, then the sections and keys that are not read. An empty
    // [SERVICE_1] counts as absent and is not told, while one with an empty PORT is.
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
         {none, "[SERVICE_10]" + unread, "[Service_0]" + unread, "[SERVICE_02]" + unread}},
        {"a misspelt section and key",
         "[SERVCE_1]\nDRIVER=CC_QEL\nPORT=can0\n[SERVICE_2]\nDRIVER=CC_QEL\nPROT=can1\nPORT=can2\n",
         {{2, ServiceKind::CanNetwork, "can2"}},
         {"[SERVCE_1]" + unread,
          "[SERVICE_2] PROT=can1: нет такого ключа (в [SERVICE_n] читаются DRIVER и PORT); не взят"}},
        {"a section written twice",
         "[SERVICE_1]\nDRIVER=CC_QEL\nPORT=can0\n[SERVICE_1]\nDRIVER=SERIAL_JOM16\nPORT=/dev/ttyS0\n",
         {{1, ServiceKind::CanNetwork, "can0"}},
         {"[SERVICE_1] DRIVER=SERIAL_JOM16 (строка 11): не читается, раздел [SERVICE_1] уже был в строке 7, и "
          "читается только он",
          "[SERVICE_1] PORT=/dev/ttyS0 (строка 12): не читается, раздел [SERVICE_1] уже был в строке 7, и читается "
          "только он"}},
        {"a key written twice",
         "[SERVICE_1]\nDRIVER=CC_QEL\nPORT=can0\nport=can1\n",
         {{1, ServiceKind::CanNetwork, "can0"}},
         {"[SERVICE_1] port=can1 (строка 10): не читается, port уже задан в строке 9"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const server::ServerConfig config = read(kFullServer + c.ini);
        EXPECT_EQ(config.Services, c.want);
        const std::vector<std::string> lines = told(config);
        // The loop below indexes lines by the expected count, so a difference has to stop the test
        // here; the cases after it are then not run.
        ASSERT_EQ(lines.size(), c.faults.size()) << testing::PrintToString(lines);
        // Only the beginning is compared, which lets a case give a shortened text such as
        // "[SERVICE_1] DRIVER=NOPE: нет такого вида сервиса". The second comparison admits an
        // expected text that starts with the file's path.
        for (std::size_t i = 0; i < c.faults.size(); ++i)
            EXPECT_TRUE(lines[i].starts_with(c.faults[i]) || config.Faults[i].starts_with(c.faults[i])) << lines[i];
        EXPECT_EQ(config.PortFault, "");
    }
}

// Ten well-formed sections go in and nine services come out. The last one being number 9 shows
// that it is the tenth that is dropped, not one from the beginning.
TEST_F(IniFixture, TenthSectionIsNeverRead)
{
    std::string text;
    for (int n = 1; n <= 10; ++n)
        text += "[SERVICE_" + std::to_string(n) + "]\nDRIVER=CC_QEL\nPORT=p" + std::to_string(n) + "\n";
    const auto sections = read(text).Services;
    ASSERT_EQ(sections.size(), 9u);
    EXPECT_EQ(sections.back().ServiceNo, 9u);
}

// What the server runs on is never a default nobody was told of: a [SERVER] hidden by the UTF-8
// mark, missing or misspelt, a key missing or misspelt, a PORT only in a second [SERVER].
TEST_F(IniFixture, TheDefaultsTakenAndTheServerKeysNotReadAreTold)
{
    const std::string service = "[SERVICE_1]\r\nDRIVER=CC_QEL\r\nPORT=can0\r\n";
    const std::string allDefaults =
        "PORT=61000, ADDR=127.0.0.1, SHOW=0, CLIENT_SILENCE_MS=15000, CLIENT_STALL_MS=30000";
    const std::string keys = "в [SERVER] читаются PORT, ADDR, SHOW, CLIENT_SILENCE_MS и CLIENT_STALL_MS";
    struct Case {
        const char* name;
        std::string ini;
        std::uint16_t port;
        std::vector<std::string> told;
    };
    const Case cases[] = {
        {"the UTF-8 mark",
         "\xEF\xBB\xBF[SERVER]\r\nPORT=61002\r\nADDR=127.0.0.1\r\nSHOW=0\r\nCLIENT_SILENCE_MS=15000\r\n"
         "CLIENT_STALL_MS=30000\r\n" +
             service,
         61002,
         {}},
        {"no [SERVER]", service, 61000, {"нет раздела [SERVER]; взято " + allDefaults}},
        {"a misspelt [SERVER]",
         "[SEVRER]\r\nPORT=61002\r\n" + service,
         61000,
         {"нет раздела [SERVER]; взято " + allDefaults,
          "[SEVRER]: не читается, читаются разделы [SERVER] и [SERVICE_1]…[SERVICE_9]; раздел пропущен"}},
        {"keys missing and misspelt",
         "[SERVER]\r\nPROT=61002\r\nADDR=127.0.0.1\r\nSHOW=1\r\n" + service,
         61000,
         {"в [SERVER] нет PORT, CLIENT_SILENCE_MS, CLIENT_STALL_MS; взято PORT=61000, CLIENT_SILENCE_MS=15000, "
          "CLIENT_STALL_MS=30000",
          "[SERVER] PROT=61002: нет такого ключа (" + keys + "); не взят"}},
        {"PORT only in a second [SERVER]",
         "[SERVER]\r\nADDR=127.0.0.1\r\nSHOW=0\r\nCLIENT_SILENCE_MS=15000\r\nCLIENT_STALL_MS=30000\r\n" + service +
             "[SERVER]\r\nPORT=61002\r\n",
         61000,
         {"в [SERVER] нет PORT; взято PORT=61000",
          "[SERVER] PORT=61002 (строка 10): не читается, раздел [SERVER] уже был в строке 1, и читается только он"}},
        {"PORT twice",
         kFullServer + "PORT=61002\n" + service,
         61000,
         {"[SERVER] PORT=61002 (строка 7): не читается, PORT уже задан в строке 2"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const server::ServerConfig config = read(c.ini);
        EXPECT_EQ(config.Server.Port, c.port);
        // The whole list is compared with its full texts, unlike in the service cases, where the
        // beginning of each line is enough.
        EXPECT_EQ(told(config), c.told);
        // A fault in [SERVER] must not cost the service that follows it.
        EXPECT_EQ(config.Services.size(), 1u);
    }
}

// Every [SERVER] value is taken only from the range the server states, and any other is named
// with that range and the default taken instead.
TEST_F(IniFixture, ServerValuesOutsideTheirRangeAreNamedWithIt)
{
    const std::string silence = "не число миллисекунд от 3000 до 2147483647 (монитор спрашивает не чаще раза в "
                                "секунду); взято 15000";
    const std::string stall = "не число миллисекунд от 1 до 2147483647; взято 30000";
    const std::string show = "не 0 и не 1 (1 открывает окно из меню значка, 0 нет); взято 0";
    struct Case {
        const char* key;
        const char* value;
        std::string why; // empty: taken
    };
    // The values sit on both sides of each limit: 2999 and 3000 for the silence, 0 and 1 for the
    // stall, and 2147483647 against 2147483648. 4294967295 would still fit an unsigned 32-bit
    // number, so its refusal shows that the limit is the signed maximum.
    const Case cases[] = {
        {"SHOW", "1", ""},
        {"SHOW", "0", ""},
        {"SHOW", "2", show},
        {"SHOW", "-1", show},
        {"SHOW", "yes", show},
        {"CLIENT_SILENCE_MS", "3000", ""},
        {"CLIENT_SILENCE_MS", "2147483647", ""},
        {"CLIENT_SILENCE_MS", "1", silence},
        {"CLIENT_SILENCE_MS", "100", silence},
        {"CLIENT_SILENCE_MS", "2999", silence},
        {"CLIENT_SILENCE_MS", "4294967295", silence},
        {"CLIENT_SILENCE_MS", "-5", silence},
        {"CLIENT_STALL_MS", "1", ""},
        {"CLIENT_STALL_MS", "0", stall},
        {"CLIENT_STALL_MS", "2147483648", stall},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + "=" + c.value);
        std::string ini = kFullServer + "[SERVICE_1]\nDRIVER=CC_QEL\nPORT=can0\n";
        // A replacement of length 0 inserts the line before the key's own. For SHOW and 2 the text
        // becomes "SHOW=2\nSHOW=0\n", so the tested value is the one read and the line from
        // kFullServer is the repeat. This works only for keys that kFullServer contains, since
        // otherwise find has no position to give.
        ini.replace(ini.find(std::string(c.key) + "="), 0, std::string(c.key) + "=" + c.value + "\n");
        const server::ServerConfig config = read(ini);
        const std::vector<std::string> lines = told(config);
        // The value given twice: the first is read, the second named as not read.
        ASSERT_EQ(lines.size(), c.why.empty() ? 1u : 2u) << testing::PrintToString(lines);
        // The complaint about the value comes before the one about the repeated key. When the
        // value is taken, the only line is the repeat, and both sides of the comparison become
        // empty.
        EXPECT_EQ(lines.size() == 2 ? lines[0] : "",
                  c.why.empty() ? "" : "[SERVER] " + std::string(c.key) + "=" + c.value + ": " + c.why);
        // What was taken: the value when it is in range, else the default.
        const server::ServerSettings& s = config.Server;
        // A default-constructed settings object supplies the expected fallback, so the test also
        // ties the struct's defaults to the numbers written in the fault texts.
        const server::ServerSettings d;
        const std::string key = c.key;
        const std::uint32_t got = key == "SHOW"                ? s.Show
                                  : key == "CLIENT_SILENCE_MS" ? s.ClientSilenceMs
                                                               : s.ClientStallMs;
        const std::uint32_t fallback = key == "SHOW"                ? d.Show
                                       : key == "CLIENT_SILENCE_MS" ? d.ClientSilenceMs
                                                                    : d.ClientStallMs;
        // The text is converted only when the value should be taken; "yes", which stoll would
        // throw on, never gets there.
        EXPECT_EQ(got, c.why.empty() ? static_cast<std::uint32_t>(std::stoll(c.value)) : fallback);
    }
}

// A bad address never lets the server listen where nobody meant: only an IP address's usual form
// is taken, and any other ends the start as a bad port does, named with what is allowed.
TEST_F(IniFixture, AnAddressIsTakenOnlyInItsUsualForm)
{
    // Each of these must come back exactly as written, the IPv6 forms included. The text has no
    // other keys, which is why AddrFault is checked here and not the list of faults.
    for (const char* addr : {"127.0.0.1", "0.0.0.0", "192.168.10.250", "::1", "::", "fe80::1"}) {
        SCOPED_TRACE(addr);
        const server::ServerConfig config = read(std::string("[SERVER]\nADDR=") + addr + "\n");
        EXPECT_EQ(config.AddrFault, "");
        EXPECT_EQ(config.Server.Addr, addr);
    }
    for (const char* addr : {"", "localhost", "127.1", "0x7f.0.0.1", "2130706433", "127.0.0.01", "256.0.0.1",
                             "127.0.0.1:61000", "*", "127.0.0.1 ; loopback", "1.2.3.4.5", "1.2.3.", "::g"}) {
        SCOPED_TRACE(addr);
        const server::ServerConfig config = read(std::string("[SERVER]\nADDR=") + addr + "\n");
        EXPECT_EQ(config.AddrFault, m_ini + ": [SERVER] ADDR=" + addr +
                                        ": не IP-адрес (IPv4 из четырёх чисел от 0 до 255: 127.0.0.1 — только этот "
                                        "компьютер, 0.0.0.0 — все его сети; или IPv6, например ::1; имя вроде "
                                        "localhost не берётся)");
        // The setting stays at loopback even though the value was refused, so AddrFault alone
        // tells this case from a file that asks for 127.0.0.1.
        EXPECT_EQ(config.Server.Addr, "127.0.0.1");
    }
}

// The channel is a decimal number of 8 bits that names one: any other is named, and the first USB
// channel taken, as the rule for a text that is no number gives.
TEST_F(IniFixture, APcanChannelOutsideItsRangeIsNamed)
{
    // Each pair is the text given and the text taken. A good value is kept as written, so "+83"
    // keeps its sign. 0 and 256 lie just outside the range, and 0x52 would be 82, within it, but
    // is not decimal.
    const std::pair<const char*, const char*> cases[] = {
        {"82", "82"}, {"+83", "+83"}, {"1", "1"},    {"255", "255"},  {"abc", "81"},
        {"-1", "81"}, {"0", "81"},    {"256", "81"}, {"99999", "81"}, {"0x52", "81"},
    };
    for (const auto& [port, taken] : cases) {
        SCOPED_TRACE(port);
        const server::ServerConfig config = read(kFullServer + "[SERVICE_2]\nDRIVER=PCAN_QEL\nPORT=" + port + "\n");
        ASSERT_EQ(config.Services.size(), 1u);
        EXPECT_EQ(config.Services[0].Port, taken);
        const std::vector<std::string> lines = told(config);
        // Equal texts mark a value that is taken, so a refused case must not itself be written as
        // 81.
        if (std::string(port) == taken)
            EXPECT_TRUE(lines.empty()) << testing::PrintToString(lines);
        else
            EXPECT_EQ(lines, std::vector<std::string>{"[SERVICE_2] PORT=" + std::string(port) +
                                                      ": не номер канала PCANBasic (десятичное число от 1 до 255); "
                                                      "взят 81"});
    }
}

// A NUL would end the line where it stands, and the reason with it: bytes that cannot be shown
// are shown as their numbers, the C1 controls that stand for bytes of the file among them.
TEST_F(IniFixture, BytesThatCannotBeShownAreEscaped)
{
    // The explicit length of 6 counts 8, NUL, 1, 0x1B, 0x98 and the line end; without it the
    // string would stop at the NUL. The literal is split after \0 because \01 would be read as a
    // single octal escape.
    const server::ServerConfig config = read(kFullServer + "[SERVICE_1]\nDRIVER=PCAN_QEL\nPORT=" +
                                             std::string("8\0"
                                                         "1\x1b\x98\n",
                                                         6));
    ASSERT_EQ(config.Faults.size(), 1u);
    // The escape has two digits, so "\x001" in the line is the NUL followed by the character 1.
    EXPECT_EQ(config.Faults[0], m_ini + ": [SERVICE_1] PORT=8\\x001\\x1B\\x98: не номер канала PCANBasic (десятичное "
                                        "число от 1 до 255); взят 81");
    // Ё is the bytes D0 81 in UTF-8, and the 81 must not be taken for a C1 control: whole letters
    // stay as they are, while the tab and DEL are escaped.
    EXPECT_EQ(platform::PrintableText("Ёж\t\x7f"), "Ёж\\x09\\x7F");
}

// The first text has no [SERVER] at all, so every setting is a default. The second gives all five
// keys values that differ from those defaults, so a key that was not read would show. Its PORT is
// hexadecimal: 0xEE49 is 61001, one more than the default, and unlike a PCAN channel a port may be
// written that way.
TEST_F(IniFixture, ServerSettingsAndTheirDefaults)
{
    const auto d = read("[OTHER]\nX=1\n").Server;
    EXPECT_EQ(d.Port, 61000);
    EXPECT_FALSE(d.Show);
    EXPECT_EQ(d.Addr, "127.0.0.1") << "the server listens on loopback unless told otherwise";
    EXPECT_EQ(d.ClientSilenceMs, 15000u);
    EXPECT_EQ(d.ClientStallMs, 30000u);

    const server::ServerConfig given =
        read("[SERVER]\nPORT=0xEE49\nSHOW=1\nADDR=0.0.0.0\nCLIENT_SILENCE_MS=40000\nCLIENT_STALL_MS=800\n");
    const auto& s = given.Server;
    EXPECT_EQ(s.Port, 0xEE49);
    EXPECT_TRUE(s.Show);
    EXPECT_EQ(s.Addr, "0.0.0.0");
    EXPECT_EQ(s.ClientSilenceMs, 40000u);
    EXPECT_EQ(s.ClientStallMs, 800u);
    EXPECT_EQ(given.PortFault, "");
    EXPECT_EQ(given.Faults.size(), 1u) << "only that no section makes a service";
}

// A port that cannot be listened on is no default: it is told, and no instance is checked for it.
TEST_F(IniFixture, APortThatIsNoPortNumberIsTold)
{
    // 0 fits 16 bits but is no port to listen on, and 99999 is above 65535. The last text shows a
    // trailing comment being read as part of the value.
    for (const char* port : {"abc", "99999", "-5", "0", "", "61000 ; data link"}) {
        SCOPED_TRACE(port);
        const server::ServerConfig config = read(std::string("[SERVER]\nPORT=") + port + "\n");
        EXPECT_EQ(config.PortFault, m_ini + ": [SERVER] PORT=" + port + ": не номер порта (от 1 до 65535)");
        // A new lock for each port, so that Held() cannot answer for an earlier round.
        server::InstanceLock lock;
        const server::InstanceCheck check = server::CheckSingleInstance(config, lock);
        EXPECT_EQ(check.result, server::InstanceCheck::Result::NoPort);
        // The instance check passes the configuration's own reason on and adds that the server was
        // not started; for a file fault the reason is passed on without that ending.
        EXPECT_EQ(check.fault, config.PortFault + "; сервер не запущен");
        EXPECT_FALSE(lock.Held());
    }
}

// A file that cannot be read starts no server, and says why as the system tells it; a folder in
// its place stands for every such file, also where the tests run with every right.
TEST_F(IniFixture, AFileThatCannotBeReadStartsNoServer)
{
    const server::ServerConfig missing = server::ReadServerConfig(m_dir + "/none.ini");
    EXPECT_EQ(missing.FileFault,
              "no INI file " + m_dir + "/none.ini (it is looked for beside the program, with its name)");
    // This test never calls write(), so the file's name is still free for a folder.
    std::filesystem::create_directory(m_ini);
    const server::ServerConfig folder = server::ReadServerConfig(m_ini);
    EXPECT_EQ(folder.FileFault, "the INI file " + m_ini + " cannot be read: Is a directory");
    // Even the line about having no services must be absent, though a readable file without
    // services would give it.
    EXPECT_TRUE(folder.Faults.empty()) << "nothing of it is told as read";
    server::InstanceLock lock;
    const server::InstanceCheck check = server::CheckSingleInstance(folder, lock);
    EXPECT_EQ(check.result, server::InstanceCheck::Result::NoIniFile);
    EXPECT_EQ(check.fault, folder.FileFault);
    EXPECT_FALSE(lock.Held());
}

// The first lock has to stay in scope while the twin tries the same port. Both belong to one
// process, so the lock must tell its holders apart by object: one held per process, as with fcntl,
// would let the twin through.
TEST_F(IniFixture, OneInstancePerPort)
{
    const server::ServerConfig a = read("[SERVER]\nPORT=61000\n");
    server::InstanceLock first;
    EXPECT_EQ(server::CheckSingleInstance(a, first).result, server::InstanceCheck::Result::Started);
    EXPECT_EQ(first.FilePath(), m_dir + "/QELСервер61000.lock");
    server::InstanceLock twin;
    EXPECT_EQ(server::CheckSingleInstance(a, twin).result, server::InstanceCheck::Result::AlreadyRunning);
    const server::ServerConfig other = read("[SERVER]\nPORT=61002\n");
    // A refusal leaves the lock object usable: the same twin now takes another port.
    EXPECT_EQ(server::CheckSingleInstance(other, twin).result, server::InstanceCheck::Result::Started);

    // A lock file that cannot be made is no other server.
    ::setenv("XDG_RUNTIME_DIR", (m_dir + "/no such folder").c_str(), 1);
    // The variable was changed within the test, and the next check already looks in the new
    // folder, so the value has to be read when the lock is taken and not kept from an earlier
    // call.
    server::InstanceLock unlocked;
    const auto check = server::CheckSingleInstance(read("[SERVER]\nPORT=61004\n"), unlocked);
    EXPECT_EQ(check.result, server::InstanceCheck::Result::LockFailed);
    EXPECT_EQ(check.fault, "cannot take the one-instance lock " + m_dir +
                               "/no such folder/QELСервер61004.lock: No such file or directory");
    ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1);
}

// A start on another port takes that port's lock and lets the old one go; a port another server
// holds leaves the lock as it was.
TEST_F(IniFixture, TheLockFollowsThePortOrStaysWhereItWas)
{
    // Two lock objects play two servers. The first moves from 61010 to 61012, the second picks up
    // the freed 61010, and then each asks for the port the other holds.
    server::InstanceLock lock;
    ASSERT_EQ(lock.Take(61010), server::InstanceLock::Result::Taken);
    EXPECT_EQ(lock.Take(61010), server::InstanceLock::Result::Taken) << "its own port is kept";
    ASSERT_EQ(lock.Take(61012), server::InstanceLock::Result::Taken);
    EXPECT_EQ(lock.Port(), 61012);
    server::InstanceLock other;
    EXPECT_EQ(other.Take(61010), server::InstanceLock::Result::Taken) << "the old port is free again";
    // The new port has to be won before the old one is released. In the reverse order this refusal
    // would leave the lock holding nothing, and the last check would find 61012 free.
    EXPECT_EQ(lock.Take(61010), server::InstanceLock::Result::AlreadyRunning);
    EXPECT_EQ(lock.Port(), 61012);
    EXPECT_EQ(other.Take(61012), server::InstanceLock::Result::AlreadyRunning) << "still held";
}

// A comment after a value becomes part of the value: the example would build a server without
// services that listens nowhere.
TEST_F(IniFixture, ReadmeExampleBuildsTheServerItDescribes)
{
    // The README is found through the source folder compiled into the test, so the test needs the
    // source tree at run time.
    std::ifstream readme(QEL_SOURCE_DIR "/server/README.md");
    const std::string text((std::istreambuf_iterator<char>(readme)), std::istreambuf_iterator<char>());
    const std::string open = "```ini\n";
    // Only the first ini block is used. A README that could not be opened gives an empty text and
    // stops at the assertion below.
    const std::size_t begin = text.find(open);
    ASSERT_NE(begin, std::string::npos);
    const std::size_t end = text.find("```", begin + open.size());
    // The text handed on begins after the opening fence and its line end, and stops just before
    // the closing fence.
    const server::ServerConfig config = read(text.substr(begin + open.size(), end - begin - open.size()));
    const auto& settings = config.Server;
    EXPECT_EQ(settings.Port, 61000);
    EXPECT_EQ(settings.Addr, "127.0.0.1");
    EXPECT_TRUE(settings.Show);
    // No faults also means that the example gives every [SERVER] key, since a missing one would be
    // told with its default.
    EXPECT_TRUE(config.Faults.empty()) << testing::PrintToString(config.Faults);
    EXPECT_EQ(config.Services, (std::vector<ServiceSection>{{1, ServiceKind::CanNetwork, "can0"},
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
            // The test for an empty line has to come first, because front() needs a character.
            // Section headers, comment lines and lines without an equals sign hold no value to
            // check.
            if (line.empty() || line.front() == ';' || line.front() == '[' || eq == std::string::npos)
                continue;
            EXPECT_EQ(line.find(';', eq), std::string::npos) << name << ": " << line;
        }
    }
    const platform::IniFile shipped(QEL_SOURCE_DIR "/config/QelServer.ini");
    // Asked of the file itself, because the address check below would also pass on the built-in
    // default.
    EXPECT_TRUE(shipped.valueExists("SERVER", "ADDR")) << "the file says where it listens";
    const server::ServerConfig config = server::ReadServerConfig(shipped);
    EXPECT_EQ(config.Server.Addr, "127.0.0.1");
    // This also requires at least one working service in the shipped file, as a configuration
    // without one is told as a fault.
    EXPECT_TRUE(config.Faults.empty()) << testing::PrintToString(config.Faults);
}

// Both calls must give the same path: .ini is appended to a name without an extension and takes
// the place of .exe.
TEST(ProgramIniPath, OwnFolderAndName)
{
    EXPECT_EQ(server::ProgramIniPath("/opt/qel/QelServer"), "/opt/qel/QelServer.ini");
    EXPECT_EQ(server::ProgramIniPath("/opt/qel/QelServer.exe"), "/opt/qel/QelServer.ini");
}

} // namespace
