// The engineering menu and the system page against a main form that records what they ask.
#include "monitor/core/link/ControllerCommand.h"
#include "monitor/core/link/RefreshEvent.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/engineering/Formingmenu.h"
#include "monitor/pages/engineering/Formsystem.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/ModelValues.h"
#include "monitor/testing/QueuedWrite.h"
#include "monitor/testing/TestApp.h"
#include "platform/ini/IniFile.h"
#include "qel/controls/Qelpanel.h"
#include "testsupport/TempDir.h"

#include <QCoreApplication>
#include <QLabel>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>

namespace monitor {
namespace {

using test::answerOf;
using test::press;
using test::withAnswers;

// A panel installation in a temporary folder: program settings, operator settings and a base
// folder with the mode files 10.ini and 30.ini but no 20.ini. The fake main form counts sends,
// reboots and program ends instead of carrying them out.
struct EngineeringFixture : ::testing::Test {
    EngineeringFixture()
    {
        form.files = {dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")};
        // The program's settings file is also the model file here. It holds parameter 91 for the
        // controller's mode and names the base folder, whose blank in "base dir" takes the paths
        // through a name with a space.
        dir.writeWindows1251("JomMonitor.ini", test::commandAndControlWords() + test::floatParams(73, 90, 0) +
                                                   test::wordParam(91) + "[PATHS]\r\nBASE_DIR=" + base + "\r\n");
        form.load(form.files.programIni);
        std::filesystem::create_directories(base + "/ini");
        for (const char* present : {"10.ini", "30.ini"})
            dir.write("base dir/ini/" + std::string(present), "[COMMON]\r\n");
        // The panel starts in the test mode, as the path names JomMonitor.ini itself.
        platform::IniFile(form.files.settingsFile).writeString("INI", "PATH", form.files.programIni);
    }

    // The page is a child of center and also owned by the returned pointer. A test's local page is
    // freed before the fixture's members, which takes it out of center in time.
    template <class Page>
    std::unique_ptr<Page> makePage(const char* caption)
    {
        std::unique_ptr<Page> page(test::pageFromTable<Page>(form, caption, &center));
        center.show();
        page->show();
        return page;
    }
    std::unique_ptr<TfrmIngMenu> makeMenu() { return makePage<TfrmIngMenu>("Инженерные настройки"); }

    // Opens the file anew on each call, so it gives what the menu has really written to disk.
    std::string modelPath() const { return platform::IniFile(form.files.settingsFile).readString("INI", "PATH", ""); }

    QApplication& app = test::testApp(); // before the widgets
    testsupport::TempDir dir{"monitor_engineering"};
    // Built from dir, so it has to be declared after it; the constructor's body then finds both
    // ready.
    const std::string base = dir.file("base dir");
    test::FakeMainForm form;
    QWidget center; // goes after the page, which may be freed first
};

using Answer = qel::TQelPanel* TfrmMsg::*;

// With 20.ini absent, ing20 alone is disabled. The controller's label follows refreshes, while the
// panel's label is checked on a newly built menu after the settings file has changed.
TEST_F(EngineeringFixture, ModeButtonsFollowTheirFilesAndTheLabelsTheModes)
{
    auto menu = makeMenu();
    EXPECT_TRUE(menu->sert->isEnabled()) << "always";
    EXPECT_TRUE(menu->ing10->isEnabled());
    EXPECT_FALSE(menu->ing20->isEnabled());
    EXPECT_TRUE(menu->ing30->isEnabled());
    EXPECT_EQ(menu->ing20->Text(), QStringLiteral("Инжектор KR-4 "));
    EXPECT_EQ(menu->lblCurCfg->text(), QStringLiteral("Текущий режим панели: Тест"));

    // Delivers a refresh at once and returns the label as it stands afterwards.
    const auto refresh = [&] {
        QEvent e(kRefreshEvent);
        QCoreApplication::sendEvent(menu.get(), &e);
        return menu->lblControllerMode->text();
    };
    EXPECT_EQ(refresh(), QStringLiteral("--"));
    test::receiveRaw(*form.qelManager(), 91, 3);
    EXPECT_EQ(refresh(), QStringLiteral("Текущий режим контроллера: Инжектор KR-8"));
    test::receiveRaw(*form.qelManager(), 91, 4);
    EXPECT_EQ(refresh(), QStringLiteral("Режим контроллера не установлен"));

    platform::IniFile(form.files.settingsFile).writeString("INI", "PATH", base + "/ini/20.ini");
    EXPECT_EQ(makeMenu()->lblCurCfg->text(), QStringLiteral("Текущий режим панели: Инжектор KR-4"));
}

// Goes through the three outcomes in turn: the operator declines, the command cannot be sent, the
// command leaves. The path and the reboot count may change only in the last, otherwise panel and
// controller could end up in different modes.
TEST_F(EngineeringFixture, OnlyYesSwitchesTheModeAndOnlyOnceTheCommandHasLeft)
{
    auto menu = makeMenu();
    const std::string before = modelPath();
    const auto answerQuestion = [](Answer answer) {
        return answerOf<TfrmMsg>([answer](TfrmMsg& box) {
            EXPECT_EQ(box.pCaption->Text().trimmed(), QStringLiteral("Изменение конфигурации"));
            EXPECT_EQ(box.pBody->Text(), QStringLiteral("Изменения вступят в силу после перезагрузки. Продолжить?"));
            EXPECT_EQ(box.geometry().size(), QSize(542, 482));
            // The answer is a pointer to a member, so one step can press whichever button the case
            // names on the box that is open.
            press(box.*answer);
        });
    };
    // Closing the box counts as a refusal, just like its two refusing buttons. None of them may
    // queue or send anything.
    for (Answer answer : {&TfrmMsg::pNo, &TfrmMsg::pCancel, &TfrmMsg::pClose}) {
        withAnswers({answerQuestion(answer)}, [&] { press(menu->ing30); });
        EXPECT_TRUE(form.qelManager()->Sdos().empty());
        EXPECT_EQ(form.commandSends, 0);
    }
    EXPECT_EQ(modelPath(), before);
    EXPECT_EQ(form.reboots, 0);

    // The link cannot take the command: the operator is told, and the panel stays as it is.
    form.commandLeaves = false;
    // Two boxes come one after the other, the question and then the notice, so two answers are
    // needed.
    withAnswers({answerQuestion(&TfrmMsg::pOk), answerOf<TfrmMsg>([](TfrmMsg& box) {
                     EXPECT_EQ(box.pBody->Text(), QStringLiteral("Нет связи с контроллером: команда не отправлена."));
                     press(box.pOk);
                 })},
                [&] { press(menu->ing30); });
    // The attempt is counted although the command did not leave.
    EXPECT_EQ(form.commandSends, 1);
    EXPECT_EQ(modelPath(), before);
    EXPECT_EQ(form.reboots, 0);

    form.commandLeaves = true;
    withAnswers({answerQuestion(&TfrmMsg::pOk)}, [&] { press(menu->ing10); });
    // One write is expected, 256 to parameter 60 for ing10. The command of the failed attempt for
    // ing30 must not be waiting beside it.
    test::expectOneQueuedWrite(*form.qelManager(), 60u, 256);
    // One failed attempt and one successful one; the three refusals added none.
    EXPECT_EQ(form.commandSends, 2);
    EXPECT_EQ(modelPath(), base + "/ini/10.ini");
    EXPECT_EQ(form.reboots, 1);
}

// The same order as for a mode change: question, sending, then a notice that depends on whether
// the command left. Reporting success before that would mislead the operator about the
// controller's settings.
TEST_F(EngineeringFixture, FactoryResetTellsItIsDoneOnlyAfterTheCommandLeft)
{
    auto menu = makeMenu();
    const auto question = [](Answer answer) {
        return answerOf<TfrmMsg>([answer](TfrmMsg& box) {
            EXPECT_EQ(box.pCaption->Text().trimmed(), QStringLiteral("Сброс установок"));
            EXPECT_EQ(box.pBody->Text(), QStringLiteral("Восстановить заводские установки?"));
            press(box.*answer);
        });
    };
    const auto notice = [](const QString& text) {
        return answerOf<TfrmMsg>([text](TfrmMsg& box) {
            EXPECT_EQ(box.pBody->Text(), text);
            press(box.pOk);
        });
    };
    withAnswers({question(&TfrmMsg::pNo)}, [&] { press(menu->QelPanel2); });
    EXPECT_TRUE(form.qelManager()->Sdos().empty());

    // The reset was agreed to, yet the second box must report the lost link and not a finished
    // operation.
    form.commandLeaves = false;
    withAnswers({question(&TfrmMsg::pOk), notice(QStringLiteral("Нет связи с контроллером: команда не отправлена."))},
                [&] { press(menu->QelPanel2); });

    form.commandLeaves = true;
    withAnswers({question(&TfrmMsg::pOk), notice(QStringLiteral("Операция завершена."))},
                [&] { press(menu->QelPanel2); });
    // After the failed attempt and the good one a single write of 32 may be queued, so the failed
    // one leaves no second reset behind.
    test::expectOneQueuedWrite(*form.qelManager(), 60u, 32);
    EXPECT_EQ(form.commandSends, 2);
}

// The form records captions in the order of the presses, so this fixes the order of the buttons as
// well as their targets.
TEST_F(EngineeringFixture, PageButtonsShowTheirPages)
{
    auto menu = makeMenu();
    for (qel::TQelPanel* b : menu->pageButtons)
        press(b);
    EXPECT_EQ(form.shown, (QStringList{QStringLiteral("Аналоговые входы"), QStringLiteral("Частотные входы"),
                                       QStringLiteral("Настройка датчика глубины")}));
}

// Saving only queues its command: it neither sends at once with a notice, as the factory reset
// does, nor ends the program.
TEST_F(EngineeringFixture, SystemPageSavesOnlyOnOkAndEndsTheProgram)
{
    auto page = makePage<TfrmSystem>("Система");
    const auto answer = [](Answer button) {
        return answerOf<TfrmMsg>([button](TfrmMsg& box) {
            EXPECT_EQ(box.pCaption->Text().trimmed(), QStringLiteral("Сохранение установок"));
            EXPECT_EQ(box.pBody->Text(), QStringLiteral("Будет выполнена запись новых установок. Продолжить?"));
            EXPECT_FALSE(box.pNo->isVisible()) << "only OK";
            press(box.*button);
        });
    };
    // Closing the box has to leave the queue empty, as the next check expects exactly the one
    // write that OK causes.
    withAnswers({answer(&TfrmMsg::pClose)}, [&] { press(page->QelPanel9); });
    EXPECT_TRUE(form.qelManager()->Sdos().empty());
    withAnswers({answer(&TfrmMsg::pOk)}, [&] { press(page->QelPanel9); });
    test::expectOneQueuedWrite(*form.qelManager(), 60u, 4096);
    EXPECT_EQ(form.programEnds, 0);

    // No answers are lined up, since ending the program asks nothing.
    press(page->QelPanel3);
    EXPECT_EQ(form.programEnds, 1);
}

} // namespace
} // namespace monitor
