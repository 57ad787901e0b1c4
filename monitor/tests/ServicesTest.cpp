#include "monitor/Formmain.h"
#include "monitor/MonitorApplication.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/testing/ModalAnswer.h"
#include "monitor/testing/TestApp.h"
#include "monitor/tests/FakeSystem.h"
#include "qel/controls/Qelpanel.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace monitor {
namespace {

using test::waitFor;
using testsupport::TempDir;

struct CountingFilePage : FileListPage {
    int drives = 0;
    int refreshes = 0;
    void RefreshIfShowing() override { ++refreshes; }
    void RebuildDriveList() override { ++drives; }
};

struct MainFormServices : ::testing::Test {
    void SetUp() override
    {
        test::testApp<MonitorApplication>();
        dir.writeWindows1251("JomMonitor.ini", "[A]\r\nB=1\r\n");
        main = std::make_unique<TfrmMain>(MonitorFiles{dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")},
                                          os.services(), [](const QString&, const QString&) {});
    }

    TempDir dir{"monitor_test"};
    test::FakeSystemServices os;
    std::unique_ptr<TfrmMain> main;
};

TEST_F(MainFormServices, DriveChangesReachTheFilePageOnlyWhenItExists)
{
    ASSERT_TRUE(os.drives.listened());
    os.drives.change(); // no file page yet: nothing happens
    CountingFilePage page;
    main->SetFilePage(&page);
    os.drives.change();
    EXPECT_EQ(page.drives, 1);
    main->SetFilePage(nullptr);
    main.reset();
    EXPECT_FALSE(os.drives.listened()) << "a form that is gone hears of no change";
}

TEST_F(MainFormServices, MessageBoxTicksRefreshTheFilePage)
{
    CountingFilePage page;
    main->SetFilePage(&page);
    static_cast<MsgBoxOwner&>(*main).RefreshFilePage();
    EXPECT_EQ(page.refreshes, 1);
    main->SetFilePage(nullptr);
}

TEST_F(MainFormServices, RunHiddenStartsTheScriptWithoutArguments)
{
    const std::string script = "/srv/Квельвард/StartWLAN.bat";
    main->RunHidden(QString::fromStdString(script));
    ASSERT_EQ(os.system.starts.size(), 1u);
    EXPECT_EQ(os.system.starts[0].path, script);
    EXPECT_TRUE(os.system.starts[0].args.empty());
    os.system.failure = "missing.bat: No such file or directory";
    main->RunHidden(QString::fromStdString(dir.file("missing.bat"))); // not reported
    EXPECT_EQ(os.system.starts.size(), 2u);
}

TEST_F(MainFormServices, PowerOffAndRebootTellTheOperatorWhenRefused)
{
    EXPECT_TRUE(main->PowerOff());
    EXPECT_TRUE(main->Reboot());
    EXPECT_EQ(os.system.powerOffs, 1);
    EXPECT_EQ(os.system.restarts, 1);

    os.system.failure = "systemctl: No such file or directory";
    struct Case {
        bool (TfrmMain::*request)();
        const char* caption;
    };
    for (const Case& c : {Case{&TfrmMain::PowerOff, "Выключение"}, Case{&TfrmMain::Reboot, "Перезагрузка"}}) {
        SCOPED_TRACE(c.caption);
        QString caption;
        QString text;
        test::answerNextModal<TfrmMsg>([&](TfrmMsg& box) {
            caption = box.pCaption->Text().trimmed();
            text = box.pBody->Text();
            emit box.pOk->OnMouseUp(box.pOk, Qt::LeftButton, {}, 1, 1);
        });
        EXPECT_FALSE(((*main).*c.request)());
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_TRUE(text.contains(QStringLiteral("systemctl: No such file or directory"))) << text.toStdString();
    }
    EXPECT_EQ(os.system.powerOffs, 2);
    EXPECT_EQ(os.system.restarts, 2);
}

TEST_F(MainFormServices, WlanScriptIsStartedFromTheBaseFolderByPath)
{
    platform::IniFile(dir.file("JomMonitor.ini")).writeString("PATHS", "BASE_DIR", "/srv/Квельвард");
    main->StartWlan();
    ASSERT_EQ(os.system.starts.size(), 1u);
    EXPECT_EQ(os.system.starts[0].path, "/srv/Квельвард/StartWLAN.bat");
    EXPECT_TRUE(os.system.starts[0].args.empty());
}

TEST(MonitorApplicationTest, EscapingExceptionIsShownAndTheLoopGoesOn)
{
    auto& app = test::testApp<MonitorApplication>();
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
