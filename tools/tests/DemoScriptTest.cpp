#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <QElapsedTimer>
#include <QHostAddress>
#include <QProcess>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

std::string readText(const std::string& path)
{
    std::ifstream in(path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The rows of the README's program table.
std::vector<std::string> readmeTableRows()
{
    std::istringstream readme(readText(QEL_SOURCE_DIR "/README.md"));
    std::vector<std::string> rows;
    bool inTable = false;
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("| program |", 0) == 0)
            inTable = true;
        else if (inTable && line.rfind('|', 0) != 0)
            break;
        else if (inTable && line.rfind("| `", 0) == 0)
            rows.push_back(line);
    }
    return rows;
}

// The first cell of each row of the README's program table: `server/QelServer` and the like.
std::vector<std::string> readmePrograms()
{
    std::vector<std::string> programs;
    for (const std::string& row : readmeTableRows())
        programs.push_back(row.substr(3, row.find('`', 3) - 3));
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

// Every program's exit codes are in the table, its success first, and in the README it links.
TEST(DemoScript, TheReadmesGiveEveryProgramsExitCodes)
{
    for (const std::string& row : readmeTableRows()) {
        const std::string program = row.substr(3, row.find('`', 3) - 3);
        SCOPED_TRACE(program);
        const std::string codes = row.substr(row.rfind('|', row.size() - 2));
        EXPECT_EQ(codes.rfind("| 0 ", 0), 0u) << codes;
        const std::size_t link = row.find("](") + 2;
        std::string readme = readText(QEL_SOURCE_DIR "/" + row.substr(link, row.find(')', link) - link));
        ASSERT_FALSE(readme.empty());
        std::replace(readme.begin(), readme.end(), '\n', ' ');
        std::transform(readme.begin(), readme.end(), readme.begin(),
                       [](char c) { return static_cast<char>(std::tolower(static_cast<unsigned char>(c))); });
        EXPECT_NE(readme.find("exit code"), std::string::npos) << "its README names no exit codes";
    }
}

// The section and key of every value of INI text, and the value, as the text spells them.
std::map<std::string, std::string> iniValues(const std::string& text)
{
    std::map<std::string, std::string> values;
    std::istringstream lines(text);
    std::string section;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.starts_with("["))
            section = line;
        else if (const std::size_t equals = line.find('='); !line.starts_with(";") && equals != std::string::npos)
            values[section + " " + line.substr(0, equals)] = line.substr(equals + 1);
    }
    return values;
}

// A newcomer copies the server README's INI sample: every value the shipped file holds stands there
// as shipped.
TEST(DemoScript, TheServerReadmesIniSampleHoldsTheShippedValues)
{
    const std::string readme = readText(QEL_SOURCE_DIR "/server/README.md");
    const std::size_t start = readme.find("```ini\n");
    ASSERT_NE(start, std::string::npos) << "no INI sample";
    const auto sample = iniValues(readme.substr(start, readme.find("```", start + 7) - start));
    const auto shipped = iniValues(readText(QEL_SOURCE_DIR "/config/QelServer.ini"));
    ASSERT_FALSE(shipped.empty());
    for (const auto& [key, value] : shipped) {
        SCOPED_TRACE(key);
        ASSERT_TRUE(sample.contains(key)) << "the sample lacks it";
        EXPECT_EQ(sample.at(key), value);
    }
}

// The monitor writes into its INI and its operator settings file, and QelServer reads the INI
// beside its program, so the README's example runs both on copies in a fresh folder, never on
// the shipped files in config/ or in a fixed folder that another user's run shares.
TEST(DemoScript, TheReadmeRunsTheProgramsOnCopiesOfTheirFiles)
{
    std::istringstream readme(readText(QEL_SOURCE_DIR "/README.md"));
    bool copied = false, ran = false, serverCopied = false, fresh = false;
    for (std::string line; std::getline(readme, line);) {
        EXPECT_EQ(line.find("next to `config/"), std::string::npos) << line;
        EXPECT_EQ(line.find("/tmp/jom"), std::string::npos) << line;
        if (line.find("=$(mktemp -d)") != std::string::npos)
            fresh = true;
        if (line.find("cp config/QelServer.ini build/demo/server/QelServer ") != std::string::npos)
            serverCopied = true;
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
    EXPECT_TRUE(serverCopied) << "the example copies QelServer with its INI";
    EXPECT_TRUE(fresh) << "into a fresh folder";
}

// The lines of the README's chain by hand, continuation lines joined.
std::vector<std::string> readmeChainLines()
{
    std::string readme = readText(QEL_SOURCE_DIR "/README.md");
    const std::size_t chain = readme.find("A typical chain by hand");
    const std::size_t start = readme.find("```\n", chain);
    const std::size_t end = readme.find("```", start + 4);
    if (chain == std::string::npos || start == std::string::npos || end == std::string::npos)
        return {};
    std::string block = readme.substr(start + 4, end - start - 4);
    for (std::size_t at; (at = block.find("\\\n")) != std::string::npos;)
        block.replace(at, 2, " ");
    std::istringstream lines(block);
    std::vector<std::string> chainLines;
    for (std::string line; std::getline(lines, line);)
        chainLines.push_back(line);
    return chainLines;
}

// Without a display Qt aborts a program that has no platform set, and the monitor's data folder
// defaults to the user's own: the chain sets the one before its first program, and keeps the other
// in its fresh folder.
TEST(DemoScript, TheReadmesChainRunsWithoutADisplayAndKeepsTheMonitorsFilesInItsFolder)
{
    const std::vector<std::string> lines = readmeChainLines();
    ASSERT_FALSE(lines.empty()) << "no chain by hand in the README";
    bool headless = false, monitorRan = false;
    for (const std::string& line : lines) {
        if (line.find("export QT_QPA_PLATFORM=offscreen") != std::string::npos &&
            line.find("DISPLAY") != std::string::npos)
            headless = true;
        // A line that starts a program: in the background, or the monitor last.
        if (line.ends_with(" &") || line.find("JomMonitor --ini") != std::string::npos) {
            EXPECT_TRUE(headless) << "runs before the platform is set without a display: " << line;
        }
        if (line.find("JomMonitor --ini") != std::string::npos) {
            monitorRan = true;
            EXPECT_EQ(line.find("XDG_DATA_HOME=\"$run/"), 0u) << line;
        }
    }
    EXPECT_TRUE(monitorRan);
}

// The demo's exit codes and the logs it leaves in its run folder, as the script has them, are in the
// README.
TEST(DemoScript, TheReadmeGivesTheDemosExitCodesAndLogs)
{
    const std::string script = readText(QEL_SOURCE_DIR "/tools/demo");
    const std::string readme = readText(QEL_SOURCE_DIR "/README.md");
    const std::size_t demo = readme.find("`tools/demo` starts");
    ASSERT_NE(demo, std::string::npos);
    const std::string about = readme.substr(demo, readme.find("\n\n", demo) - demo);
    std::set<std::string> codes{"0"};
    std::set<std::string> logs;
    std::istringstream words(script);
    const auto unquoted = [](std::string word) {
        std::erase_if(word, [](char c) { return c == '\'' || c == ';'; });
        return word;
    };
    for (std::string word, last; words >> word; last = unquoted(word)) {
        const std::string bare = unquoted(word);
        if (last == "exit" && !bare.empty() &&
            std::all_of(bare.begin(), bare.end(), [](char c) { return c >= '0' && c <= '9'; }))
            codes.insert(bare);
        for (std::size_t at = word.find("$run/"); at != std::string::npos; at = word.find("$run/", at + 1)) {
            const std::size_t end = word.find(".log", at);
            if (end != std::string::npos)
                logs.insert(word.substr(at + 5, end + 4 - at - 5));
        }
    }
    for (const char* code : {"1", "2", "130"})
        EXPECT_TRUE(codes.contains(code)) << "the script has no exit " << code;
    for (const std::string& code : codes)
        EXPECT_NE(about.find(code), std::string::npos) << "the README does not give exit code " << code;
    EXPECT_GE(logs.size(), 4u);
    for (const std::string& log : logs)
        EXPECT_NE(about.find("`" + log + "`"), std::string::npos) << "the README does not name " << log;
}

// The demo without a display, on ports of its own, its run folder under dir, this build tree.
QProcessEnvironment demoEnvironment(const testsupport::TempDir& dir, quint16 queryPort)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("DISPLAY");
    env.remove("WAYLAND_DISPLAY");
    env.remove("QT_QPA_PLATFORM");
    env.insert("QEL_DEMO_BUILD_DIR", QEL_BINARY_DIR);
    env.insert("QEL_DEMO_SERVER_PORT", QString::number(testsupport::freePort()));
    env.insert("QEL_DEMO_HUB_PORT", QString::number(testsupport::freePort()));
    env.insert("QEL_DEMO_QUERY_PORT", QString::number(queryPort));
    env.insert("CMAKE_BUILD_PARALLEL_LEVEL", "1");
    env.insert("TMPDIR", QString::fromStdString(dir.path()));
    return env;
}

// Without a display the chain runs under Xvfb: the script says how it stops, ends the given
// seconds after the chain started (not after the screenshot's wait as well), and the monitor
// leaves its display before the display goes. The build says nothing but where its log is.
TEST(DemoScript, WithoutADisplayItSaysHowItStopsAndEndsOnTimeQuietly)
{
    constexpr int kSeconds = 14; // past the screenshot, which the monitor takes 8 s after its start
    const testsupport::TempDir dir("tools_demo");
    const quint16 queryPort = testsupport::freePort();
    QProcess demo;
    demo.setProcessEnvironment(demoEnvironment(dir, queryPort));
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
    EXPECT_FALSE(out.contains("ninja") || err.contains("ninja")) << out.constData() << err.constData();
    EXPECT_TRUE(out.contains("build.log")) << out.constData();
    // The programs' own lines are in their logs, not among the demo's.
    EXPECT_FALSE(err.contains("QelServer:")) << err.constData();
    const qsizetype at = out.indexOf("files in ");
    ASSERT_GE(at, 0) << out.constData();
    const std::string run = out.mid(at + 9).split('\n').front().toStdString();
    for (const char* log : {"simulator.log", "server.log", "monitor.log"})
        EXPECT_TRUE(std::filesystem::exists(run + "/" + log)) << run << "/" << log;
    EXPECT_NE(readText(run + "/monitor.log").find("screenshot "), std::string::npos);
    // Offscreen nobody could open the server's window: its log holds no word of a tray.
    const std::string serverLog = readText(run + "/server.log");
    EXPECT_EQ(serverLog.find("нет области уведомлений"), std::string::npos) << serverLog;
}

// The X display of its own that a display number n names, if anything holds it.
bool displayTaken(int n)
{
    const std::string number = std::to_string(n);
    return std::filesystem::exists("/tmp/.X" + number + "-lock") ||
           std::filesystem::exists("/tmp/.X11-unix/X" + number);
}

// A run shorter than the screenshot's wait says that it ends without one; it runs Xvfb on the
// display QEL_DEMO_DISPLAY chooses, and its folder lies in $TMPDIR.
TEST(DemoScript, ARunShorterThanTheScreenshotsWaitSaysSo)
{
    const testsupport::TempDir dir("tools_demo_short");
    int display = 150 + static_cast<int>(::getpid() % 500);
    while (displayTaken(display))
        ++display;
    QProcessEnvironment env = demoEnvironment(dir, testsupport::freePort());
    env.insert("QEL_DEMO_DISPLAY", QStringLiteral(":%1").arg(display));
    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.start(QEL_SOURCE_DIR "/tools/demo", {"--seconds", "2"});
    ASSERT_TRUE(demo.waitForFinished(120000));
    const QByteArray err = demo.readAllStandardError();
    const QByteArray out = demo.readAllStandardOutput();
    EXPECT_EQ(demo.exitCode(), 0) << err.constData();
    EXPECT_TRUE(err.contains("demo: no screenshot: the monitor takes it 8 s after its start, and --seconds 2"))
        << err.constData();
    EXPECT_TRUE(out.contains(QStringLiteral("JomMonitor runs under Xvfb on :%1\n").arg(display).toUtf8()))
        << out.constData();
    EXPECT_TRUE(out.contains(QByteArray::fromStdString("files in " + dir.path().string() + "/qelvard-demo.")))
        << out.constData();
}

// A display that QEL_DEMO_DISPLAY chooses is no guess: one that is held ends the demo with 1, one
// that is no display number with 2, each saying why.
TEST(DemoScript, AChosenDisplayThatIsHeldOrNoNumberIsTold)
{
    QProcess xvfb;
    xvfb.start("Xvfb", {"-displayfd", "1", "-nolisten", "tcp"});
    ASSERT_TRUE(xvfb.waitForStarted(5000)) << "Xvfb (tools/setup installs it)";
    QByteArray number;
    while (!number.endsWith('\n') && xvfb.waitForReadyRead(10000))
        number += xvfb.readAllStandardOutput();
    ASSERT_FALSE(number.trimmed().isEmpty());
    struct Case {
        QString display;
        int exitCode;
        QByteArray told;
    };
    const Case cases[] = {
        {":" + QString::fromLatin1(number.trimmed()), 1,
         "demo: X display :" + number.trimmed() + " is in use; set QEL_DEMO_DISPLAY to a free one"},
        {"screen1", 2, "demo: QEL_DEMO_DISPLAY takes a display number (:N or N), not 'screen1'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display.toStdString());
        const testsupport::TempDir dir("tools_demo_display");
        QProcessEnvironment env = demoEnvironment(dir, testsupport::freePort());
        env.insert("QEL_DEMO_DISPLAY", c.display);
        QProcess demo;
        demo.setProcessEnvironment(env);
        demo.start(QEL_SOURCE_DIR "/tools/demo", {"--seconds", "2"});
        ASSERT_TRUE(demo.waitForFinished(120000));
        const QByteArray err = demo.readAllStandardError();
        EXPECT_EQ(demo.exitCode(), c.exitCode) << err.constData();
        EXPECT_TRUE(err.contains(c.told)) << err.constData();
    }
    xvfb.terminate();
    xvfb.waitForFinished(5000);
}

// A build that fails names its log, which holds what the build said, and the demo ends with 1.
TEST(DemoScript, AFailedBuildNamesItsLog)
{
    const testsupport::TempDir dir("tools_demo_build");
    const testsupport::TempDir build("tools_demo_broken");
    build.write("build.ninja", "not a build file\n");
    QProcessEnvironment env = demoEnvironment(dir, testsupport::freePort());
    env.insert("QEL_DEMO_BUILD_DIR", QString::fromStdString(build.path()));
    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.start(QEL_SOURCE_DIR "/tools/demo", {"--seconds", "1"});
    ASSERT_TRUE(demo.waitForFinished(60000));
    const QString err = QString::fromUtf8(demo.readAllStandardError());
    EXPECT_EQ(demo.exitCode(), 1) << err.toStdString();
    const qsizetype at = err.indexOf("demo: the build failed; its log: ");
    ASSERT_GE(at, 0) << err.toStdString();
    const QString log = err.mid(at).section(": ", 2, 2).section('\n', 0, 0);
    EXPECT_FALSE(readText(log.toStdString()).empty()) << log.toStdString();
}

} // namespace
