// The program itself, started as a user would start it: its options and exit codes.
#include "monitor/pages/PageTable.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/TestApp.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <QImage>
#include <QSet>

#include <gtest/gtest.h>

#include <filesystem>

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

    // A model of a few parameters whose server port nobody answers on; the recordings stay in the
    // test's folder.
    std::string writeIni()
    {
        return dir.writeWindows1251(
            "JomMonitor.ini", "[PATHS]\r\nBASE_DIR=" + dir.file("base") + "\r\n[SERVER_1]\r\nADDR=127.0.0.1\r\nPORT=" +
                                  std::to_string(testsupport::freePort()) + "\r\n" + test::floatParams(1, 6, 1));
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

} // namespace
} // namespace monitor
