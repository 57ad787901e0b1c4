#include "monitor/DriveWatcher.h"
#include "monitor/Formmain.h"
#include "monitor/MonitorApplication.h"
#include "monitor/tests/ModelFiles.h"
#include "monitor/tests/TestApp.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>

namespace monitor {
namespace {

using test::TempDir;
using test::waitFor;

struct CountingFilePage : FileListPage {
    int drives = 0;
    void RefreshIfShowing() override {}
    void RebuildDriveList() override { ++drives; }
};

TEST(DriveWatcherTest, ReportsEachChangeOfTheMountTableOnce)
{
    test::testApp();
    TempDir dir;
    const std::string mounts = dir.file("mounts");
    std::ofstream(mounts) << "/dev/sda1 / ext4 rw 0 0\n";
    int changes = 0;
    DriveWatcher watcher([&] { ++changes; }, mounts);
    waitFor([] { return false; }, DriveWatcher::kPollMs + 200);
    EXPECT_EQ(changes, 0);
    std::ofstream(mounts, std::ios::app) << "/dev/sdb1 /media/usb vfat rw 0 0\n";
    ASSERT_TRUE(waitFor([&] { return changes == 1; }, 3 * DriveWatcher::kPollMs));
    waitFor([] { return false; }, DriveWatcher::kPollMs + 200);
    EXPECT_EQ(changes, 1);
}

TEST(MainFormServices, DriveChangesReachTheFilePageOnlyWhenItExists)
{
    test::testApp();
    TempDir dir;
    test::writeIni(dir.file("JomMonitor.ini"), "[A]\r\nB=1\r\n");
    TfrmMain main({dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")}, [](const QString&, const QString&) {});
    main.RefreshDrives(); // no file page yet: nothing happens
    CountingFilePage page;
    main.SetFilePage(&page);
    main.RefreshDrives();
    EXPECT_EQ(page.drives, 1);
    main.SetFilePage(nullptr);
}

TEST(MainFormServices, RunHiddenStartsTheScriptWithoutArguments)
{
    test::testApp();
    TempDir dir;
    test::writeIni(dir.file("JomMonitor.ini"), "[A]\r\nB=1\r\n");
    TfrmMain main({dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")}, [](const QString&, const QString&) {});
    const std::string script = dir.file("StartWLAN.bat");
    const std::string marker = dir.file("ran");
    std::ofstream(script) << "#!/bin/sh\necho \"$#\" > '" << marker << "'\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    main.RunHidden(QString::fromStdString(script));
    std::error_code ec;
    ASSERT_TRUE(waitFor([&] { return std::filesystem::file_size(marker, ec) > 0 && !ec; }, 5000));
    std::ifstream in(marker);
    int args = -1;
    in >> args;
    EXPECT_EQ(args, 0);
    main.RunHidden(QString::fromStdString(dir.file("missing.bat"))); // not reported
}

TEST(MonitorApplicationTest, EscapingExceptionIsShownAndTheLoopGoesOn)
{
    auto& app = static_cast<MonitorApplication&>(test::testApp());
    QString shown;
    app.setExceptionDisplay([&](const QString& m) { shown = m; });
    struct Thrower : QObject {
        bool event(QEvent* e) override
        {
            if (e->type() == QEvent::User)
                throw std::runtime_error("Ошибка записи");
            return QObject::event(e);
        }
    } thrower;
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    EXPECT_TRUE(waitFor([&] { return !shown.isEmpty(); }, 2000));
    EXPECT_EQ(shown, QStringLiteral("Ошибка записи"));
    app.setExceptionDisplay({});
}

} // namespace
} // namespace monitor

namespace monitor {
namespace {

TEST(JomMonitorProgram, EndsAtStartWithoutItsIniFile)
{
    test::testApp();
    test::TempDir dir;
    QProcess program;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("XDG_RUNTIME_DIR", QString::fromStdString(dir.path().string()));
    program.setProcessEnvironment(env);
    program.start(QStringLiteral(JOMMONITOR_BIN), {"--ini", QString::fromStdString(dir.file("JomMonitor.ini"))});
    ASSERT_TRUE(program.waitForFinished(20000));
    EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_TRUE(QString::fromLocal8Bit(program.readAllStandardError())
                    .contains(QStringLiteral("Jom Монитор: Не найден файл инициализации.Приложение будет закрыто.")));
    EXPECT_TRUE(std::filesystem::exists(dir.file("JomMonitor.cfg"))) << "start-up still finished";
}

} // namespace
} // namespace monitor
