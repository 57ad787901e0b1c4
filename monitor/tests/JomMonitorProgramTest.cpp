// The program itself, started as a user would start it: its options and exit codes.
#include "monitor/pages/PageTable.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/TestApp.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include "platform/ini/IniFile.h"

#include <QImage>
#include <QSet>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

namespace monitor {
namespace {

using testsupport::ChildProgram;
using testsupport::TempDir;

constexpr int kEndMs = 20000;

struct Ended {
    int code = -1;
    QString out;
    QString err;
};

struct JomMonitorProgram : ::testing::Test {
    // The event loop that waiting for the program's output needs.
    static void SetUpTestSuite() { test::testApp<QCoreApplication>(); }

    // A model of a few parameters whose server port nobody answers on, and a query port of its
    // own; the recordings stay in the test's folder.
    std::string writeIni(const std::string& name = "JomMonitor.ini", int parameters = 6)
    {
        return dir.writeWindows1251(
            name, "[PATHS]\r\nBASE_DIR=" + dir.file("base") +
                      "\r\n[SERVER_1]\r\nADDR=127.0.0.1\r\nPORT=" + std::to_string(testsupport::freePort()) +
                      "\r\n[JOM_SERVER]\r\nPORT=" + std::to_string(testsupport::freePort()) + "\r\n" +
                      test::floatParams(1, parameters, 1));
    }

    QProcessEnvironment environment() const { return testsupport::childEnvironment(dir.path().string()); }

    Ended runToEnd(const QStringList& args, const QProcessEnvironment& env)
    {
        ChildProgram program;
        Ended ended;
        if (!program.start(QStringLiteral(JOMMONITOR_BIN), args, env, QProcess::SeparateChannels))
            return ended;
        if (!program.process()->waitForFinished(kEndMs))
            return ended;
        if (program.process()->exitStatus() == QProcess::NormalExit)
            ended.code = program.process()->exitCode();
        ended.err = QString::fromLocal8Bit(program.process()->readAllStandardError());
        ended.out = QString::fromLocal8Bit(program.output());
        return ended;
    }

    // A run that goes on until its screenshot is written, then ends by SIGTERM; the code is -1
    // when the screenshot did not come.
    Ended runToScreenshot(const QStringList& args, const std::string& name)
    {
        const QString path = QString::fromStdString(dir.file(name));
        ChildProgram program;
        Ended ended;
        const QStringList shot{"--screenshot", path, "--screenshot-after", "500"};
        if (!program.start(QStringLiteral(JOMMONITOR_BIN), args + shot, environment(), QProcess::SeparateChannels))
            return ended;
        const bool shown = program.waitForOutput("screenshot " + path.toLocal8Bit(), kEndMs);
        program.process()->terminate();
        if (program.process()->waitForFinished(kEndMs) && shown &&
            program.process()->exitStatus() == QProcess::NormalExit)
            ended.code = program.process()->exitCode();
        ended.err = QString::fromLocal8Bit(program.process()->readAllStandardError());
        ended.out = QString::fromLocal8Bit(program.output());
        return ended;
    }

    // The window as the program shows it without any change after start-up.
    QImage screenshot(const QStringList& args, const std::string& name)
    {
        const QString path = QString::fromStdString(dir.file(name));
        ChildProgram program;
        const QStringList shot{"--screenshot", path, "--screenshot-after", "500"};
        if (!program.start(QStringLiteral(JOMMONITOR_BIN), args + shot, environment()))
            return {};
        if (!program.waitForOutput("screenshot " + path.toLocal8Bit(), kEndMs))
            return {};
        program.kill();
        return QImage(path);
    }

    TempDir dir{"monitor_program_test"};
};

TEST_F(JomMonitorProgram, MissingIniEndsWithOneAfterItsMessage)
{
    const Ended ended = runToEnd({"--ini", QString::fromStdString(dir.file("JomMonitor.ini"))}, environment());
    EXPECT_EQ(ended.code, 1);
    EXPECT_TRUE(
        ended.err.contains(QStringLiteral("Jom Монитор: Не найден файл инициализации.Приложение будет закрыто.")))
        << ended.err.toStdString();
    EXPECT_TRUE(ended.err.contains(QString::fromStdString(dir.file("JomMonitor.ini")))) << "the path looked for";
    EXPECT_TRUE(std::filesystem::exists(dir.file("JomMonitor.cfg"))) << "start-up still finished";
}

TEST_F(JomMonitorProgram, HelpPrintsTheOptionsAndEndsWithZero)
{
    QProcessEnvironment noDisplay = environment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        noDisplay.remove(QString::fromLatin1(name));
    struct Case {
        const char* name;
        QStringList args;
        QProcessEnvironment env;
    };
    const Case cases[] = {
        {"--help offscreen", {"--help"}, environment()},
        {"-h without any display", {"-h"}, noDisplay},
        {"--help after the toolkit's own options", {"-platform", "offscreen", "--help"}, noDisplay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Ended ended = runToEnd(c.args, c.env);
        EXPECT_EQ(ended.code, 0) << ended.err.toStdString();
        for (const char* option :
             {"--ini <path>", "--page <caption>", "--record", "--screenshot <path>", "--screenshot-after <ms>"})
            EXPECT_TRUE(ended.out.contains(QString::fromLatin1(option))) << option << "\n" << ended.out.toStdString();
        EXPECT_TRUE(ended.err.isEmpty()) << ended.err.toStdString();
    }
}

// Without a display the operator's screen says why it cannot start instead of aborting.
TEST_F(JomMonitorProgram, WithoutADisplayItEndsWithOneAndSaysSo)
{
    QProcessEnvironment noDisplay = environment();
    for (const char* name : {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"})
        noDisplay.remove(QString::fromLatin1(name));
    const Ended ended = runToEnd({"--ini", QString::fromStdString(writeIni())}, noDisplay);
    EXPECT_EQ(ended.code, 1) << ended.err.toStdString();
    EXPECT_TRUE(ended.err.startsWith(QStringLiteral("JomMonitor: no display"))) << ended.err.toStdString();
}

TEST_F(JomMonitorProgram, BadCommandLinesEndWithOneAndSayWhyOnStandardError)
{
    const QString ini = QString::fromStdString(writeIni());
    struct Case {
        QStringList args;
        QString error;
    };
    const Case cases[] = {
        {{"--ini", ini, "--page", "Нет такой"}, QStringLiteral("no page \"Нет такой\"; the pages: \"Сводка\"")},
        {{"--ini", ini, "--page", "сводка"}, QStringLiteral("no page \"сводка\"")},
        {{"--ini", ini, "--page", ""}, QStringLiteral("no page \"\"")},
        {{"--ini", ini, "--no-such-option"}, QStringLiteral("no-such-option")},
        {{"--ini", ini, "extra"}, QStringLiteral("'extra'")},
        {{"--ini", ini, "--screenshot-after", "soon"}, QStringLiteral("'soon'")},
        {{"--ini"}, QStringLiteral("--ini")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.join(' ').toStdString());
        const Ended ended = runToEnd(c.args, environment());
        EXPECT_EQ(ended.code, 1);
        EXPECT_TRUE(ended.err.contains(QStringLiteral("JomMonitor: "))) << ended.err.toStdString();
        EXPECT_TRUE(ended.err.contains(c.error)) << ended.err.toStdString();
        EXPECT_TRUE(ended.out.isEmpty()) << ended.out.toStdString();
    }
}

// The share of pixels in which two pictures of one size differ (1 when the sizes differ).
double differingShare(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return 1.0;
    long differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            differing += a.pixel(x, y) != b.pixel(x, y);
    return double(differing) / (double(a.width()) * a.height());
}

TEST_F(JomMonitorProgram, WithoutPageTheStartPageShows)
{
    const QString ini = QString::fromStdString(writeIni());
    const QImage plain = screenshot({"--ini", ini}, "plain.png");
    ASSERT_FALSE(plain.isNull());
    QSet<QRgb> colours;
    for (int y = 0; y < plain.height(); y += 4)
        for (int x = 0; x < plain.width(); x += 4)
            colours.insert(plain.pixel(x, y));
    EXPECT_GT(colours.size(), 3) << "the window shows a page, not its empty background";

    // The gauge's needle and trail move on their own timer, so two runs of one page differ in a few
    // pixels; another page differs in most of the window.
    const QImage asked = screenshot({"--ini", ini, "--page", QString::fromUtf8(kStartPage)}, "asked.png");
    const QImage other = screenshot({"--ini", ini, "--page", QStringLiteral("Сводка")}, "other.png");
    ASSERT_FALSE(asked.isNull());
    ASSERT_FALSE(other.isNull());
    EXPECT_LT(differingShare(plain, asked), 0.02) << "the start page is what --page " << kStartPage << " shows";
    EXPECT_GT(differingShare(plain, other), 0.1) << "another page looks otherwise";
}

// A guarded page asks for its password over the start page: the top bar goes on naming the start
// page while the password pad covers the page area.
TEST_F(JomMonitorProgram, AGuardedPageAsksForItsPasswordFirst)
{
    const QString ini = QString::fromStdString(writeIni());
    const QImage plain = screenshot({"--ini", ini}, "plain.png");
    const QImage guarded = screenshot({"--ini", ini, "--page", QStringLiteral("Система")}, "guarded.png");
    const QImage open = screenshot({"--ini", ini, "--page", QStringLiteral("Сводка")}, "open.png");
    ASSERT_FALSE(plain.isNull());
    ASSERT_FALSE(guarded.isNull());
    ASSERT_FALSE(open.isNull());
    // Between the three icons and the clock; the clock moves on between the runs.
    const QRect caption(264 + 2, 0, 1024 - 264 - 273 - 4, 48);
    const QRect pageArea(0, 48, 1024, 768 - 48 - 64);
    EXPECT_NE(plain.copy(caption), open.copy(caption)) << "an opened page names itself";
    EXPECT_EQ(plain.copy(caption), guarded.copy(caption)) << "the guarded page has not opened";
    EXPECT_GT(differingShare(plain.copy(pageArea), guarded.copy(pageArea)), 0.5) << "the password pad covers it";
}

// A screenshot that cannot be written is a failed run, not one that goes on as if it had worked.
TEST_F(JomMonitorProgram, AScreenshotThatCannotBeWrittenEndsWithOne)
{
    const QString ini = QString::fromStdString(writeIni());
    const QString path = QString::fromStdString(dir.file("no such folder/shot.png"));
    const Ended ended = runToEnd({"--ini", ini, "--screenshot", path, "--screenshot-after", "300"}, environment());
    EXPECT_EQ(ended.code, 1);
    EXPECT_TRUE(ended.err.contains(QStringLiteral("JomMonitor: screenshot failed: ") + path))
        << ended.err.toStdString();
    EXPECT_FALSE(ended.out.contains(QStringLiteral("screenshot "))) << ended.out.toStdString();
    EXPECT_FALSE(std::filesystem::exists(path.toStdString()));
}

// Another program on the query port: the monitor says so once, with the address, the port and
// the system's reason, and runs on without its query server.
TEST_F(JomMonitorProgram, AQueryPortThatIsTakenIsToldOnceAndTheMonitorRunsOn)
{
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost));
    const std::string ini = writeIni();
    platform::IniFile(ini).writeInteger("JOM_SERVER", "PORT", holder.serverPort());
    const Ended ended = runToScreenshot({"--ini", QString::fromStdString(ini)}, "taken.png");
    EXPECT_EQ(ended.code, 0) << "it ran on until asked to end\n" << ended.err.toStdString();
    const QString told =
        QStringLiteral("JomMonitor: сервер запросов не открыт на 127.0.0.1:%1: ").arg(holder.serverPort());
    EXPECT_EQ(ended.err.count(told), 1) << ended.err.toStdString();
    EXPECT_TRUE(ended.err.contains(QStringLiteral("address is already in use"), Qt::CaseInsensitive))
        << "the system's reason\n"
        << ended.err.toStdString();
}

// A model that names no parameter would show values from nothing: it ends the start as a
// missing INI file does, naming the file.
TEST_F(JomMonitorProgram, AMissingOrEmptyModelEndsWithOneAfterTheMissingIniMessage)
{
    struct Case {
        const char* name;
        std::string ini;  // the program's INI file
        std::string cfg;  // the operator settings file, when one is given
        std::string told; // the file named
    };
    const std::string nowhere = dir.file("nowhere/10.ini");
    const Case cases[] = {
        {"the model the settings name is missing", writeIni("named.ini"), "[INI]\r\nPATH=" + nowhere + "\r\n", nowhere},
        {"an empty INI", dir.write("empty.ini", ""), "", dir.file("empty.ini")},
        {"an INI without parameters", dir.write("bare.ini", "[SERVER_1]\r\nADDR=127.0.0.1\r\n[PARAM_2]\r\nNAME=x\r\n"),
         "", dir.file("bare.ini")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.cfg.empty())
            dir.writeWindows1251(std::filesystem::path(c.ini).filename().replace_extension(".cfg").string(), c.cfg);
        const Ended ended = runToEnd({"--ini", QString::fromStdString(c.ini)}, environment());
        EXPECT_EQ(ended.code, 1);
        EXPECT_TRUE(
            ended.err.contains(QStringLiteral("Jom Монитор: Не найден файл инициализации.Приложение будет закрыто.\n") +
                               QString::fromStdString(c.told)))
            << ended.err.toStdString();
    }
}

// Bytes that are no INI text: the file is named with the reason and left as it is, and the run
// takes the shipped choices of the main page's boxes.
TEST_F(JomMonitorProgram, AnUnreadableSettingsFileIsToldKeptAndTheShippedChoicesTaken)
{
    const QString ini = QString::fromStdString(writeIni("JomMonitor.ini", 20));
    std::string garbage;
    for (unsigned i = 0, x = 12345; i < 600; ++i, x = x * 1103515245u + 12345u)
        garbage.push_back(static_cast<char>(x >> 16));
    const std::string cfg = dir.write("JomMonitor.cfg", garbage);
    const Ended garbled = runToScreenshot({"--ini", ini}, "garbled.png");
    EXPECT_EQ(garbled.code, 0) << garbled.err.toStdString();
    EXPECT_TRUE(garbled.err.contains(QStringLiteral("JomMonitor: файл настроек оператора %1 не читается (в строке ")
                                         .arg(QString::fromStdString(cfg))))
        << garbled.err.toStdString();
    std::ifstream kept(cfg, std::ios::binary);
    EXPECT_TRUE(std::string(std::istreambuf_iterator<char>(kept), {}) == garbage) << "never written over";

    // The boxes' name strips as the shipped settings and a file without choices show them.
    std::filesystem::copy_file(QEL_CONFIG_DIR "/JomMonitor.cfg", cfg,
                               std::filesystem::copy_options::overwrite_existing);
    ASSERT_EQ(runToScreenshot({"--ini", ini}, "shipped.png").code, 0);
    dir.write("JomMonitor.cfg", "");
    ASSERT_EQ(runToScreenshot({"--ini", ini}, "unchosen.png").code, 0);
    const QImage shots[] = {QImage(QString::fromStdString(dir.file("garbled.png"))),
                            QImage(QString::fromStdString(dir.file("shipped.png"))),
                            QImage(QString::fromStdString(dir.file("unchosen.png")))};
    const auto strips = [](const QImage& shot) {
        QImage all(230, 48 * 8, QImage::Format_RGB32);
        int n = 0;
        for (const int x : {6, 790})
            for (const int y : {7, 170, 334, 498}) {
                for (int row = 0; row < 48; ++row)
                    for (int col = 0; col < 230; ++col)
                        all.setPixel(col, n * 48 + row, shot.pixel(x + col, 48 + y + row));
                ++n;
            }
        return all;
    };
    EXPECT_TRUE(strips(shots[0]) == strips(shots[1])) << "the shipped choices";
    EXPECT_FALSE(strips(shots[0]) == strips(shots[2])) << "not every box on one parameter";
}

// Two monitors on one INI file would record into the same files: the second ends with 2, also
// when it names the file otherwise or by another name of it; a monitor on another INI file starts.
TEST_F(JomMonitorProgram, ASecondMonitorOnTheSameIniEndsWithTwo)
{
    const QString ini = QString::fromStdString(writeIni());
    ChildProgram first;
    const QString shot = QString::fromStdString(dir.file("first.png"));
    ASSERT_TRUE(first.start(QStringLiteral(JOMMONITOR_BIN),
                            {"--ini", ini, "--screenshot", shot, "--screenshot-after", "0"}, environment()));
    ASSERT_TRUE(first.waitForOutput("screenshot " + shot.toLocal8Bit(), kEndMs)) << "the first one runs";
    std::filesystem::create_directory_symlink(dir.path(), dir.file("again"));
    const QString otherSpelling = QString::fromStdString(dir.file("again/./JomMonitor.ini"));
    const Ended second = runToEnd({"--ini", otherSpelling}, environment());
    EXPECT_EQ(second.code, 2);
    EXPECT_TRUE(second.err.contains(
        QStringLiteral("JomMonitor: монитор с файлом инициализации %1 уже запущен").arg(otherSpelling)))
        << second.err.toStdString();
    std::filesystem::create_directory(dir.file("linked"));
    std::filesystem::create_hard_link(ini.toStdString(), dir.file("linked/JomMonitor.ini"));
    EXPECT_EQ(runToEnd({"--ini", QString::fromStdString(dir.file("linked/JomMonitor.ini"))}, environment()).code, 2)
        << "a hard link of the file";
    EXPECT_EQ(runToScreenshot({"--ini", QString::fromStdString(writeIni("Other.ini"))}, "other.png").code, 0)
        << "another INI file, another monitor";
    first.stop();
}

} // namespace
} // namespace monitor
