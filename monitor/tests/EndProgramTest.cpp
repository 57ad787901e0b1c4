// The system page ends the program and starts the end script through the operating system
// itself: a script in a folder whose name has a blank, beside a program that a split path
// would start instead.
#include "monitor/Formmain.h"
#include "monitor/MonitorApplication.h"
#include "monitor/pages/engineering/Formsystem.h"
#include "monitor/testing/FakeSystem.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/OwnQueryPort.h"
#include "monitor/testing/TestApp.h"
#include "platform/system/HostSystem.h"
#include "testsupport/TempDir.h"

#include <QTimer>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

namespace monitor {
namespace {

namespace fs = std::filesystem;

struct EndProgramFixture : ::testing::Test {
    void SetUp() override
    {
        test::testApp<MonitorApplication>();
        fs::create_directories(base);
        std::ofstream(files.programIni) << "[PATHS]\r\nBASE_DIR=" << base << "\r\n";
        writeScript(dir.file("Qelvard"), "decoy");
    }

    // A script that leaves a file named after what it stands for when it runs.
    void writeScript(const std::string& path, const std::string& name) const
    {
        std::ofstream(path) << "#!/bin/sh\ntouch '" << dir.file(name) << "'\n";
        fs::permissions(path, fs::perms::owner_all);
    }

    // Presses the page's button while the program runs; its exit code, or 2 when it kept running.
    int endFromTheSystemPage()
    {
        platform::HostSystem host;
        test::FakeDrives drives;
        test::giveOwnQueryPort(files);
        TfrmMain main(files, {host, drives}, [](const QString&, const QString&) {});
        auto* page = dynamic_cast<TfrmSystem*>(main.page(QStringLiteral("Система")));
        EXPECT_NE(page, nullptr);
        if (!page)
            return 2;
        main.ShowPage(page->caption());
        QTimer::singleShot(0, page, [page] { test::press(page->QelPanel3); });
        QTimer keptRunning;
        keptRunning.setSingleShot(true);
        QObject::connect(&keptRunning, &QTimer::timeout, [] { QCoreApplication::exit(2); });
        keptRunning.start(30000);
        return QCoreApplication::exec();
    }

    testsupport::TempDir dir{"monitor_end_program"};
    const std::string base = dir.file("Qelvard base");
    MonitorFiles files{dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")};
};

TEST_F(EndProgramFixture, EndsAfterStartingTheEndScriptByItsPath)
{
    writeScript(base + "/StartWin.bat", "script");
    EXPECT_EQ(endFromTheSystemPage(), 0);
    EXPECT_TRUE(test::waitFor([&] { return fs::exists(dir.file("script")); }, 10000));
    EXPECT_FALSE(fs::exists(dir.file("decoy")));
}

TEST_F(EndProgramFixture, EndsWithoutTheEndScript) { EXPECT_EQ(endFromTheSystemPage(), 0); }

} // namespace
} // namespace monitor
