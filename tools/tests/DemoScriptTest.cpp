#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The first cell of each row of the README's program table: `server/QelServer` and the like.
std::vector<std::string> readmePrograms()
{
    std::istringstream readme(readText(QEL_SOURCE_DIR "/README.md"));
    std::vector<std::string> programs;
    bool inTable = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| program |", 0) == 0) {
            inTable = true;
            continue;
        }
        if (inTable && line.rfind('|', 0) != 0)
            break;
        if (!inTable || line.rfind("| `", 0) != 0)
            continue;
        const std::size_t end = line.find('`', 3);
        programs.push_back(line.substr(3, end - 3));
    }
    return programs;
}

// The targets of the script's build command, continuation lines joined.
std::set<std::string> demoTargets()
{
    std::string script = readText(QEL_SOURCE_DIR "/tools/demo");
    for (std::size_t at; (at = script.find("\\\n")) != std::string::npos;)
        script.replace(at, 2, " ");
    std::istringstream lines(script);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t build = line.find("cmake --build ");
        const std::size_t target = line.find(" --target ");
        if (build == std::string::npos || target == std::string::npos || line.find('#') < build)
            continue;
        std::istringstream words(line.substr(target + 10));
        std::set<std::string> targets;
        for (std::string w; words >> w;)
            targets.insert(w);
        return targets;
    }
    return {};
}

TEST(DemoScript, BuildsEveryProgramTheReadmeNamesWhereItSays)
{
    const std::vector<std::string> programs = readmePrograms();
    ASSERT_GE(programs.size(), 7u);
    const std::set<std::string> targets = demoTargets();
    ASSERT_FALSE(targets.empty());
    for (const std::string& path : programs) {
        SCOPED_TRACE(path);
        EXPECT_TRUE(targets.count(std::filesystem::path(path).filename().string())) << "tools/demo does not build it";
        EXPECT_TRUE(std::filesystem::is_regular_file(QEL_BINARY_DIR "/" + path)) << "no program there";
    }
}

// The monitor writes into its INI and its operator settings file, so the README's example runs
// it on copies, never on the shipped files in config/.
TEST(DemoScript, TheReadmeRunsTheMonitorOnCopiesOfItsFiles)
{
    std::istringstream readme(readText(QEL_SOURCE_DIR "/README.md"));
    bool copied = false, ran = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.find("cp config/JomMonitor.ini config/JomMonitor.cfg ") != std::string::npos)
            copied = true;
        const std::size_t ini = line.find("JomMonitor --ini ");
        if (ini == std::string::npos || line.find('`') != std::string::npos)
            continue;
        ran = true;
        EXPECT_EQ(line.find("config/", ini), std::string::npos) << line;
    }
    EXPECT_TRUE(copied) << "the example copies both files";
    EXPECT_TRUE(ran) << "the example runs the monitor";
}

// Without a display the chain runs under Xvfb: the script says how it stops, ends the given
// seconds after the chain started (not after the screenshot's wait as well), and the monitor
// leaves its display before the display goes.
TEST(DemoScript, WithoutADisplayItSaysHowItStopsAndEndsOnTimeQuietly)
{
    constexpr int kSeconds = 14; // past the screenshot, which the monitor takes 8 s after its start
    const testsupport::TempDir dir("tools_demo");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("QEL_DEMO_BUILD_DIR", QEL_BINARY_DIR);
    env.insert("QEL_DEMO_SERVER_PORT", QString::number(testsupport::freePort()));
    env.insert("QEL_DEMO_HUB_PORT", QString::number(testsupport::freePort()));
    const quint16 queryPort = testsupport::freePort();
    env.insert("QEL_DEMO_QUERY_PORT", QString::number(queryPort));
    env.insert("CMAKE_BUILD_PARALLEL_LEVEL", "1");
    env.insert("TMPDIR", QString::fromStdString(dir.path()));
    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.start(QEL_SOURCE_DIR "/tools/demo", {"--seconds", QString::number(kSeconds)});
    ASSERT_TRUE(demo.waitForStarted(5000));
    QByteArray out;
    QElapsedTimer sinceChain;
    while (!out.contains("demo: bus simulator on") && demo.state() != QProcess::NotRunning) {
        demo.waitForReadyRead(1000);
        out += demo.readAllStandardOutput();
    }
    sinceChain.start();
    while (!out.contains("demo: screenshot") && demo.state() != QProcess::NotRunning) {
        demo.waitForReadyRead(1000);
        out += demo.readAllStandardOutput();
    }
    // Two demos side by side must not meet on the monitor's query port.
    QTcpSocket query;
    query.connectToHost(QHostAddress::LocalHost, queryPort);
    EXPECT_TRUE(query.waitForConnected(5000)) << "the monitor does not answer on port " << queryPort;
    query.abort();
    ASSERT_TRUE(demo.waitForFinished(120000));
    out += demo.readAllStandardOutput();
    const QByteArray err = demo.readAllStandardError();
    EXPECT_EQ(demo.exitCode(), 0) << err.constData();
    EXPECT_LT(sinceChain.elapsed(), (kSeconds + 4) * 1000) << out.constData();
    EXPECT_TRUE(out.contains("Ctrl-C")) << out.constData();
    EXPECT_TRUE(out.contains("demo: stopped")) << out.constData();
    EXPECT_FALSE(err.contains("X11") || err.contains("xcb")) << err.constData();
}

} // namespace
