/*
 * Drives the real main form, its file page and its dialogs with the operating system replaced by a
 * fake that supplies volumes, reports drive changes and records started programs and power
 * requests. One fixture builds the bare form, to which tests attach a counting page; the other
 * uses the form's own file page with prepared files and a password. Touches are sent to the actual
 * buttons, and the answers to modal dialogs are queued before the touch that opens them. The last
 * test leaves the form aside and checks how the application handles an exception thrown in an
 * event handler.
 */
#include "monitor/Formmain.h"
#include "monitor/MonitorApplication.h"
#include "monitor/core/dialogs/MsgBoxModel.h"
#include "monitor/core/settings/PagePasswords.h"
#include "monitor/dialogs/Formlist.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/dialogs/Formpass.h"
#include "monitor/dialogs/ListGrid.h"
#include "monitor/pages/file/Formfile.h"
#include "monitor/testing/FakeSystem.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/OwnQueryPort.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"
#include "testsupport/TempDir.h"

#include <QEnterEvent>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace monitor {
namespace {

using test::waitFor;
using testsupport::TempDir;

// Stands in for the file page and only counts the calls the form passes on, so a test can tell one
// notification from none or two.
struct CountingFilePage : FileListPage {
    int drives = 0;
    int refreshes = 0;
    void RefreshIfShowing() override { ++refreshes; }
    void RebuildDriveList() override { ++drives; }
};

struct MainFormServices : ::testing::Test {
    void SetUp() override
    {
        // The application object has to exist before any widget is created, so this comes first.
        test::testApp<MonitorApplication>();
        dir.writeWindows1251("JomMonitor.ini", "[A]\r\nB=1\r\n");
        test::giveOwnQueryPort({dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")});
        main = std::make_unique<TfrmMain>(MonitorFiles{dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")},
                                          os.services(), [](const QString&, const QString&) {});
    }

    // Members are destroyed in reverse order: the form goes first, while the fake services it was
    // given and the folder with its files still exist.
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
    // Destroying the form here, not at the end of the fixture, lets the test see that its
    // subscription to drive changes ends with it.
    main.reset();
    EXPECT_FALSE(os.drives.listened()) << "a form that is gone hears of no change";
}

// A finger on a touch button: it comes over the button, presses and lifts.
void tap(QWidget* button)
{
    // The middle of the button; the enter event is sent by hand because mouseClick sends only the
    // press and the release.
    const QPointF at(button->width() / 2.0, button->height() / 2.0);
    QEnterEvent enter(at, at, button->mapToGlobal(at));
    QCoreApplication::sendEvent(button, &enter);
    QTest::mouseClick(button, Qt::LeftButton);
}

// The file page inside the main form, past its first second, with an engineering password of
// its own and two operation files.
struct MainFormFilePage : ::testing::Test {
    void SetUp() override
    {
        test::testApp<MonitorApplication>();
        dir.writeWindows1251("JomMonitor.ini", "[PATHS]\r\nBASE_DIR=" + dir.file("base") + "\r\n[PASSWORDS]\r\n" +
                                                   pagePasswordIniLine(PagePassword::Engineering, "4711") + "\r\n");
        // Set before the form is built, so the page already finds both volumes when it starts;
        // "card" comes first and is the one shown.
        os.drives.volumes = {dir.file("card"), dir.file("stick")};
        test::giveOwnQueryPort({dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")});
        main = std::make_unique<TfrmMain>(MonitorFiles{dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")},
                                          os.services(), [](const QString&, const QString&) {});
        page = dynamic_cast<TfrmFile*>(main->page(QStringLiteral("Файл")));
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(main->storage(), nullptr) << "until the page's first second";
        // The tick is called directly instead of waiting for the timer; after it the storage
        // engine exists.
        page->tmrSaveTimer();
        // std::ofstream creates no folders, so the Operations folder has to exist by now. Each
        // file contains its own name.
        for (const char* name : {"a.jom", "b.jom"})
            std::ofstream(ops() + "/" + name) << name;
        main->show();
        main->ShowPage(QStringLiteral("Файл"));
    }

    // Follows from BASE_DIR in the ini file written by SetUp; the two have to change together.
    std::string ops() const { return dir.file("base/JomMonitor/Operations"); }

    // The question before deleting, answered "Да".
    static void agree(QDialog& box) { box.done(int(MsgResult::Ok)); }
    // Turns each character into an index of the pad's buttons: "4711" taps pDigits 4, 7, 1 and 1.
    // Only the characters 0 to 9 are valid here.
    static void type(const TfrmPass& pass, const char* digits)
    {
        for (const char* d = digits; *d; ++d)
            tap(pass.pDigits[std::size_t(*d - '0')]);
    }
    // Runs steps on the dialogs that the delete button opens, one each.
    void deleteWith(std::deque<test::ModalAnswers::Step> steps)
    {
        // The answers must be in place before the tap, because the dialogs are modal and open
        // while the tap is still being handled. A step left over means that an expected dialog
        // never came.
        test::ModalAnswers answers(std::move(steps));
        tap(page->pOpDel);
        EXPECT_EQ(answers.left(), 0u);
    }

    TempDir dir{"monitor_test"};
    test::FakeSystemServices os;
    std::unique_ptr<TfrmMain> main;
    TfrmFile* page = nullptr;
};

TEST_F(MainFormFilePage, HearsOfTheVolumesAndHandsItsEngineToTheForm)
{
    ASSERT_NE(page->storage(), nullptr);
    EXPECT_EQ(main->storage(), page->storage());
    EXPECT_EQ(page->pDrive->Text().toStdString(), dir.file("card"));

    // The list changes first and the notification follows, so the page has to look at the volumes
    // again to show that none is left.
    os.drives.volumes.clear();
    os.drives.change();
    EXPECT_EQ(page->pDrive->Text(), QStringLiteral("Пусто"));
}

TEST_F(MainFormFilePage, DeletesOnlyAfterTheEngineeringPasswordTypedOnThePad)
{
    // front() needs a match, so this relies on the page already listing b.jom.
    page->ListBox1->findItems(QStringLiteral("b.jom"), Qt::MatchExactly).front()->setSelected(true);
    const auto wrong = [this](QDialog& dialog) {
        auto* pass = qobject_cast<TfrmPass*>(&dialog);
        ASSERT_NE(pass, nullptr);
        EXPECT_EQ(pass->geometry(), QRect(main->pCenter()->mapToGlobal(QPoint(0, 0)), main->pCenter()->size()))
            << "over the page area";
        // After each refused password the pad stays open, and Clear empties it so that the next
        // digits do not follow the old ones.
        for (const char* other : {"9164", "5821"}) { // the default and the system password
            type(*pass, other);
            tap(pass->pOK);
            EXPECT_TRUE(pass->isVisible()) << other;
            tap(pass->pClear);
        }
        tap(pass->btnClose);
    };
    // Two dialogs only: the question and the pad. Closing the pad ends the deletion, and b.jom
    // stays.
    deleteWith({agree, wrong});
    EXPECT_TRUE(std::filesystem::exists(ops() + "/b.jom"));

    const auto right = [](QDialog& dialog) {
        auto* pass = qobject_cast<TfrmPass*>(&dialog);
        ASSERT_NE(pass, nullptr);
        type(*pass, "4711");
        tap(pass->pOK);
    };
    // The right password leads to one more dialog, which is also agreed to, before the file goes.
    // a.jom was not selected and must remain.
    deleteWith({agree, right, agree});
    EXPECT_FALSE(std::filesystem::exists(ops() + "/b.jom"));
    EXPECT_TRUE(std::filesystem::exists(ops() + "/a.jom"));
}

TEST_F(MainFormFilePage, TheVolumeIsChosenInTheTouchList)
{
    enum class Touch { SecondRow, Close, Ok };
    // Builds the step for one kind of touch; the checks before the switch run on every opening of
    // the list.
    const auto answer = [this](Touch touch) {
        return [this, touch](QDialog& dialog) {
            auto* list = qobject_cast<TfrmList*>(&dialog);
            ASSERT_NE(list, nullptr);
            EXPECT_EQ(list->size(), QSize(400, 400));
            EXPECT_EQ(list->geometry().center(), main->mapToGlobal(main->rect().center()));
            EXPECT_EQ(list->pCaption->Text().trimmed(), QStringLiteral("Доступные носители"));
            EXPECT_EQ(list->gList->selectedRow(), 0) << "the first volume preselected";
            switch (touch) {
            case Touch::SecondRow:
                // One and a half row heights down is the middle of the second row: with rows of 40
                // pixels, y is 60, between 40 and 80.
                QTest::mouseClick(list->gList, Qt::LeftButton, {}, QPoint(100, list->gList->rowHeight() * 3 / 2));
                break;
            case Touch::Close: tap(list->btnClose); break;
            case Touch::Ok: tap(list->panOK); break;
            }
        };
    };
    // The cases build on each other: the second row picks "stick", Close keeps it, and OK takes
    // the preselected first row, which brings back "card".
    for (const auto& [touch, shown] :
         {std::pair{Touch::SecondRow, "stick"}, std::pair{Touch::Close, "stick"}, std::pair{Touch::Ok, "card"}}) {
        test::ModalAnswers answers({answer(touch)});
        tap(page->pDrive);
        EXPECT_EQ(answers.left(), 0u);
        EXPECT_EQ(page->pDrive->Text().toStdString(), dir.file(shown)) << int(touch);
    }
}

TEST_F(MainFormServices, MessageBoxTicksRefreshTheFilePage)
{
    CountingFilePage page;
    main->SetFilePage(&page);
    static_cast<MsgBoxOwner&>(*main).RefreshFilePage();
    EXPECT_EQ(page.refreshes, 1);
    // The page is local and dies before the fixture's form, so the form must let go of it here.
    main->SetFilePage(nullptr);
}

TEST_F(MainFormServices, RunHiddenStartsTheScriptWithoutArguments)
{
    const std::string script = "/srv/Квельвард/StartWLAN.bat";
    main->RunHidden(QString::fromStdString(script));
    ASSERT_EQ(os.system.starts.size(), 1u);
    EXPECT_EQ(os.system.starts[0].path, script);
    EXPECT_TRUE(os.system.starts[0].args.empty());
    // From here the fake refuses. The attempt is still recorded, hence two starts, and no dialog
    // is expected.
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
        // The answer copies the caption and text while the box is open, then presses OK so that
        // the modal call can return.
        test::withAnswers({test::answerOf<TfrmMsg>([&](TfrmMsg& box) {
                              caption = box.pCaption->Text().trimmed();
                              text = box.pBody->Text();
                              test::press(box.pOk);
                          })},
                          [&] { EXPECT_FALSE(((*main).*c.request)()); });
        EXPECT_EQ(caption, QString::fromUtf8(c.caption));
        EXPECT_TRUE(text.contains(QStringLiteral("systemctl: No such file or directory"))) << text.toStdString();
    }
    // Refused requests are counted too: one accepted and one refused make 2.
    EXPECT_EQ(os.system.powerOffs, 2);
    EXPECT_EQ(os.system.restarts, 2);
}

TEST_F(MainFormServices, WlanScriptIsStartedFromTheBaseFolderByPath)
{
    // Written after the form was built, so the test passes only if StartWlan uses the setting as
    // it stands at the call.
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
            // Only the posted user event throws; other events take the normal path through
            // QObject.
            if (e->type() == QEvent::User)
                throw std::runtime_error("Ошибка записи");
            return QObject::event(e);
        }
    } thrower;
    // Posted, not sent, so the exception arises inside the application's event delivery and not in
    // this call. The queue takes ownership of the event, which must therefore be on the heap.
    QCoreApplication::postEvent(&thrower, new QEvent(QEvent::User));
    EXPECT_TRUE(waitFor([&] { return !shown.isEmpty(); }, 2000));
    EXPECT_EQ(shown, QStringLiteral("Ошибка записи"));
    // The display callback refers to the local string, so it is removed before that string goes
    // out of scope.
    app.setExceptionDisplay({});
}

} // namespace
} // namespace monitor
