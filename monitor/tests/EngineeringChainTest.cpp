// The controller commands of the engineering menu and the system page on the whole chain: the
// machine bus simulator stands for the controller and tells every write it receives.
#include "monitor/core/link/ControllerCommand.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/engineering/Formingmenu.h"
#include "monitor/pages/engineering/Formsystem.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/tests/ChainFixture.h"
#include "qel/controls/Qelpanel.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace monitor {
namespace {

using test::answerOf;
using test::press;
using test::waitFor;
using test::withAnswers;

// Text the simulator's output must hold for one command: 256 gives "device=1 parameter=60
// value=256". The closing newline ends the number, so a search for 32 does not match a longer
// value that starts with 32.
QByteArray writeLine(std::uint32_t value) { return "device=1 parameter=60 value=" + QByteArray::number(value) + "\n"; }

struct CommandChainFixture : test::ChainFixture {
    void SetUp() override
    {
        ChainFixture::SetUp();
        // A fatal failure inside the base SetUp() leaves only that function, so it has to be
        // checked here before anything builds on the link.
        if (HasFatalFailure())
            return;
        std::filesystem::create_directories(dir.file("base/ini"));
        // The folder, the model and the MSGEN setting are on disk before makeMain() builds the
        // form. The mode switch test expects PATH to name this 10.ini after the switch.
        dir.write("base/ini/10.ini", "[COMMON]\r\n");
        // The events' pop-ups would come between a question and the test's answer to it.
        platform::IniFile(files.programIni).writeInteger("DEVICE", "MSGEN", 0);
        makeMain();
        main->show();
        ASSERT_TRUE(waitFor([&] { return allLive(true); }, 15000)) << "the link is up";
    }

    // Gives null when the caption has no page or the page is of another class, so callers assert
    // the result before using a button.
    template <class Page>
    Page* showPage(const char* caption)
    {
        main->ShowPage(QString::fromUtf8(caption));
        return dynamic_cast<Page*>(main->page(QString::fromUtf8(caption)));
    }

    // Opens the settings file anew at each call, so it tells what is on disk at that moment; ""
    // when PATH is missing.
    std::string modelPath() const { return platform::IniFile(files.settingsFile).readString("INI", "PATH", ""); }

    // The box does not exist yet when the step is written, so the button is passed as a member
    // pointer and looked up once the box stands.
    static test::ModalAnswers::Step pressOn(qel::TQelPanel* TfrmMsg::*button)
    {
        return answerOf<TfrmMsg>([button](TfrmMsg& box) { press(box.*button); });
    }
};

TEST_F(CommandChainFixture, ModeSwitchRestartsOnlyOnceTheControllerHasTheCommand)
{
    auto* menu = showPage<TfrmIngMenu>("Инженерные настройки");
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(menu->ing10->isEnabled());
    bool receivedFirst = false;
    std::string pathAtRestart;
    // The computer goes down at the restart: nothing the monitor has not sent by then arrives.
    os.system.whenAsked = [&] {
        receivedFirst = simulator->waitForOutputHere(writeLine(256), 10000);
        // Read inside the restart hook, because a look after the press could not tell whether PATH
        // was written before or after the restart.
        pathAtRestart = modelPath();
    };
    withAnswers({pressOn(&TfrmMsg::pOk)}, [&] { press(menu->ing10); });
    EXPECT_EQ(os.system.restarts, 1);
    EXPECT_TRUE(receivedFirst) << simulator->output().constData();
    EXPECT_EQ(pathAtRestart, dir.file("base") + "/ini/10.ini");
    // The form goes while the locals that the restart hook refers to still live.
    main.reset();
}

TEST_F(CommandChainFixture, FactoryResetIsDoneWhenTheControllerHasTheCommand)
{
    auto* menu = showPage<TfrmIngMenu>("Инженерные настройки");
    ASSERT_NE(menu, nullptr);
    bool receivedFirst = false;
    // Waits for the command while the closing message still stands, before its OK is pressed: the
    // message may claim success only when the write does not depend on that press.
    const auto done = answerOf<TfrmMsg>([&](TfrmMsg& box) {
        EXPECT_EQ(box.pBody->Text(), QStringLiteral("Операция завершена."));
        receivedFirst = simulator->waitForOutputHere(writeLine(32), 10000);
        press(box.pOk);
    });
    withAnswers({pressOn(&TfrmMsg::pOk), done}, [&] { press(menu->QelPanel2); });
    EXPECT_TRUE(receivedFirst) << simulator->output().constData();
    main.reset();
}

TEST_F(CommandChainFixture, EveryCommandReachesTheControllerWithItsValue)
{
    for (ControllerCommand command : kControllerCommands) {
        const auto value = static_cast<std::uint32_t>(command);
        SCOPED_TRACE(value);
        queueControllerCommand(*main->qelManager(), command);
        // Sent and awaited one at a time, so a failure belongs to the value in the trace.
        ASSERT_TRUE(main->SendCommandNow());
        EXPECT_TRUE(simulator->waitForOutputHere(writeLine(value), 10000)) << simulator->output().constData();
    }
    main.reset();
}

TEST_F(CommandChainFixture, SystemPageSavesTheSettingsOnlyOnOk)
{
    auto* page = showPage<TfrmSystem>("Система");
    ASSERT_NE(page, nullptr);
    withAnswers({pressOn(&TfrmMsg::pClose)}, [&] { press(page->QelPanel9); });
    EXPECT_FALSE(controllerCommandQueued(*main->qelManager()));
    withAnswers({pressOn(&TfrmMsg::pOk)}, [&] { press(page->QelPanel9); });
    EXPECT_TRUE(simulator->waitForOutput(writeLine(4096), 10000)) << simulator->output().constData();
    // The count covers the whole output, so a write caused by the first, closed question would
    // make it 2.
    EXPECT_EQ(simulator->output().count("parameter=60"), 1) << "nothing for the closed question";
    main.reset();
}

TEST_F(CommandChainFixture, WithoutTheServerTheModeStaysAndTheCommandIsWithdrawn)
{
    auto* menu = showPage<TfrmIngMenu>("Инженерные настройки");
    ASSERT_NE(menu, nullptr);
    const std::string before = modelPath();
    server->kill();
    ASSERT_TRUE(waitFor([&] { return !main->linkConnected(); }, 10000));
    const auto told = answerOf<TfrmMsg>([](TfrmMsg& box) {
        EXPECT_EQ(box.pBody->Text(), QStringLiteral("Нет связи с контроллером: команда не отправлена."));
        press(box.pOk);
    });
    // Two boxes in this order: the question, answered with OK, then the message that nothing was
    // sent.
    withAnswers({pressOn(&TfrmMsg::pOk), told}, [&] { press(menu->ing10); });
    EXPECT_EQ(os.system.restarts, 0);
    EXPECT_EQ(modelPath(), before);

    // Back again: the withdrawn command must not switch the controller behind the panel's back.
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(server->waitUntilListening(serverPort, 15000));
    ASSERT_TRUE(waitFor([&] { return allLive(true); }, 15000));
    // The reset serves as a marker. A missing 256 alone could mean that nothing had been sent yet;
    // once 32 has arrived, commands flow again and the absence of 256 counts.
    queueControllerCommand(*main->qelManager(), ControllerCommand::FactoryReset);
    ASSERT_TRUE(main->SendCommandNow());
    ASSERT_TRUE(simulator->waitForOutput(writeLine(32), 10000));
    EXPECT_FALSE(simulator->output().contains(writeLine(256))) << simulator->output().constData();
    main.reset();
}

} // namespace
} // namespace monitor
