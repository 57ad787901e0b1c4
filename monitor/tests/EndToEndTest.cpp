// The whole chain with real programs: the machine bus simulator plays the devices, QelServer
// reads them, and the monitor's main form (here in the test process, so its model can be read)
// shows them; then the JomMonitor program itself on the same chain.
#include "monitor/Formmain.h"
#include "monitor/core/records/BlackBoxRing.h"
#include "monitor/core/records/format/DataFile.h"
#include "monitor/dialogs/Formlist.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/dialogs/ListGrid.h"
#include "monitor/pages/charts/Formgraph.h"
#include "monitor/pages/charts/Framegraph.h"
#include "monitor/pages/drawing/DrawGrid.h"
#include "monitor/pages/file/Formfile.h"
#include "monitor/pages/frame/Formmsglist.h"
#include "monitor/pages/frame/Formtop.h"
#include "monitor/pages/grid/Formgeneralview.h"
#include "monitor/pages/grid/Formledstate.h"
#include "monitor/pages/mainview/Formmainview.h"
#include "monitor/pages/settings/Formparams.h"
#include "monitor/testing/FakeSystem.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/OwnQueryPort.h"
#include "monitor/testing/TestApp.h"
#include "monitor/tests/ChainFixture.h"
#include "qel/controls/Qelgauge.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/ChildProgram.h"
#include "testsupport/TempDir.h"

#include <QElapsedTimer>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QTimer>

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

namespace monitor {
namespace {

namespace fs = std::filesystem;
using test::ChainFixture;
using test::kRequestMs;
using test::waitFor;

TEST_F(ChainFixture, ValuesWritesLossAndReturn)
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    test::giveOwnQueryPort(files);
    main = std::make_unique<TfrmMain>(files, os.services(), [](const QString&, const QString&) {});
    main->show();
    main->ShowPage(QStringLiteral("Сводка"));
    auto* summary = dynamic_cast<TfrmGeneralView*>(main->page(QStringLiteral("Сводка")));
    ASSERT_NE(summary, nullptr);
    ASSERT_EQ(summary->items().size(), 13u);

    // Values come with the answer to the first exchange, 2.5 s after start-up.
    ASSERT_TRUE(waitFor([&] { return allLive(true); }, 15000));
    EXPECT_GE(sinceStart.elapsed(), 2500);
    const qel::TQelParam* load = main->qelManager()->GetObj(3u);
    EXPECT_NEAR(qel::ScaledValue(*load), 120.0, 60.01);
    EXPECT_EQ(summary->describeCell(0, 3).text, QStringLiteral("Нагрузка"));
    EXPECT_TRUE(summary->describeCell(1, 3).text.endsWith(QStringLiteral(" кН")));

    // A command of the monitor reaches the device: object 60 is device 1, parameter 60.
    main->qelManager()->AddSdo(60u, 1, 2, 100);
    EXPECT_TRUE(simulator->waitForOutput("device=1 parameter=60 value=1", 10000)) << simulator->output().constData();

    // Let a few refreshes paint, then keep the summary page with live values.
    waitFor([] { return false; }, 4 * 150);
    const QString shot = QStringLiteral(QEL_SCREENSHOT_DIR "/summary_live.png");
    EXPECT_TRUE(main->grab().save(shot, "PNG"));
    std::printf("summary page with live values: %s\n", shot.toLocal8Bit().constData());

    // The server goes away: the next check sees it, the close one period later invalidates.
    server->kill();
    QElapsedTimer sinceLoss;
    sinceLoss.start();
    ASSERT_TRUE(waitFor([&] { return allLive(false); }, 10000));
    EXPECT_LE(sinceLoss.elapsed(), 2 * kRequestMs + 1000);
    for (int row = 1; row <= 10; ++row)
        EXPECT_EQ(summary->describeCell(1, row).text, QStringLiteral("--")) << row;

    // Back again: close, connect and check run one second apart until the link is up.
    ASSERT_TRUE(server->start());
    ASSERT_TRUE(server->waitUntilListening(serverPort, 15000));
    QElapsedTimer sinceReturn;
    sinceReturn.start();
    ASSERT_TRUE(waitFor([&] { return allLive(true); }, 15000));
    EXPECT_LE(sinceReturn.elapsed(), 3 * 3000 + kRequestMs) << "within three cycles";
    main.reset();
}

// The operator settings page resets each counter on the controller: the command word reaches
// the device with the counter's command.
TEST_F(ChainFixture, CounterResetsFromTheOperatorSettingsReachTheDevice)
{
    makeMain();
    main->show();
    main->ShowPage(QStringLiteral("Настройки оператора"));
    auto* page = dynamic_cast<TfrmParams*>(main->page(QStringLiteral("Настройки оператора")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(waitFor([&] { return allLive(true); }, 15000));
    const std::vector<qel::TQelParam*> selectable = main->qelManager()->GetExtraParams(qel::epSelectable);
    for (const auto& [id, command] : {std::pair{24, 8}, {25, 2}, {26, 4}, {27, 16}}) {
        SCOPED_TRACE(id);
        const auto row = std::find_if(selectable.begin(), selectable.end(), [id = id](auto* p) { return p->Id == id; });
        ASSERT_NE(row, selectable.end());
        // The live values may raise event pop-ups meanwhile: they are closed as an operator would.
        QTimer operatorHand;
        operatorHand.setInterval(5);
        QObject::connect(&operatorHand, &QTimer::timeout, [&] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<TfrmMsg*>(modal)) {
                test::press(box->pOk);
            } else if (auto* list = qobject_cast<TfrmList*>(modal)) {
                list->gList->setSelectedRow(static_cast<int>(row - selectable.begin()));
                test::press(list->panOK);
            }
        });
        operatorHand.start();
        page->pParamSelectMouseUp();
        operatorHand.stop();
        ASSERT_EQ(page->pParamSelect->QelObjId(), static_cast<std::uint32_t>(id));
        test::press(page->pAddBtn);
        const std::string line = "device=1 parameter=60 value=" + std::to_string(command) + "\n";
        EXPECT_TRUE(simulator->waitForOutput(QByteArray::fromStdString(line), 10000))
            << simulator->output().constData();
    }
    main.reset();
}

TEST_F(ChainFixture, JomMonitorProgramRunsTheChainAndEndsOnSignal)
{
    const QString shot = QStringLiteral(QEL_SCREENSHOT_DIR "/summary_program.png");
    fs::remove(shot.toStdString());
    QProcess monitor;
    monitor.setProcessEnvironment(test::childEnvironment(monitorDir));
    monitor.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    monitor.start(QStringLiteral(JOMMONITOR_BIN),
                  {"--ini", QString::fromStdString(files.programIni), "--page", QStringLiteral("Сводка"),
                   "--screenshot", shot, "--screenshot-after", "3500"});
    ASSERT_TRUE(monitor.waitForStarted(5000));
    QByteArray out;
    EXPECT_TRUE(waitFor([&] { return (out += monitor.readAllStandardOutput()).contains("screenshot"); }, 20000));
    EXPECT_TRUE(fs::exists(shot.toStdString()));
    ::kill(static_cast<pid_t>(monitor.processId()), SIGTERM);
    ASSERT_TRUE(monitor.waitForFinished(10000));
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor.exitCode(), 0);
    EXPECT_EQ(platform::IniFile(files.settingsFile).readString("INI", "PATH", ""), files.programIni);
}

// The program recording unattended on the chain while its recording folders go and come back, as
// a disk that is taken away and put back: the loss is told once a file with its reason on
// standard error, the records go on in the same files when the folders are back, and the program
// ends as usual.
TEST_F(ChainFixture, JomMonitorProgramTellsRecordingFoldersThatGoAndGoesOnWhenTheyAreBack)
{
    std::filesystem::copy_file(QEL_CONFIG_DIR "/JomMonitor.cfg", files.settingsFile);
    const fs::path folder = dir.file("base/JomMonitor");
    const std::string blackBox = records::BlackBoxFile((folder / "StorageData").string(), 0);
    testsupport::ChildProgram monitor;
    ASSERT_TRUE(monitor.start(QStringLiteral(JOMMONITOR_BIN),
                              {"--ini", QString::fromStdString(files.programIni), "--record"},
                              test::childEnvironment(monitorDir), QProcess::SeparateChannels));
    QByteArray err;
    const auto told = [&](const QByteArray& text) {
        return waitFor([&] { return (err += monitor.process()->readAllStandardError()).contains(text); }, 20000);
    };
    const auto recordsOf = [](const std::string& path) {
        const auto head = records::ReadDataFileHead(path);
        return head ? head->header.RecordCount : 0u;
    };
    const auto operation = [&] {
        for (const auto& entry : fs::directory_iterator(folder / "Operations"))
            if (entry.path().extension() == ".jom")
                return entry.path().string();
        return std::string();
    };
    ASSERT_TRUE(waitFor([&] { return fs::is_directory(folder / "Operations") && recordsOf(operation()) >= 2; }, 20000));
    const std::string operationFile = operation();

    fs::rename(folder, folder.string() + ".aside");
    const std::string reason = std::make_error_code(std::errc::no_such_file_or_directory).message();
    ASSERT_TRUE(told(QByteArray::fromStdString("JomMonitor: Не удаётся записать " + operationFile + ": " + reason +
                                               ". Записи теряются.\n")))
        << err.constData();
    EXPECT_TRUE(told(QByteArray::fromStdString("JomMonitor: Не удаётся записать " + blackBox + ": " + reason +
                                               ". Записи теряются.\n")))
        << err.constData();
    const std::uint32_t before =
        recordsOf(folder.string() + ".aside/Operations/" + fs::path(operationFile).filename().string());
    // A few more seconds of the same fault, which must not be told again.
    std::this_thread::sleep_for(std::chrono::milliseconds(2500));
    fs::rename(folder.string() + ".aside", folder);
    EXPECT_TRUE(told(QByteArray::fromStdString("JomMonitor: Запись снова идёт: " + operationFile + "\n")))
        << err.constData();
    EXPECT_TRUE(told(QByteArray::fromStdString("JomMonitor: Запись снова идёт: " + blackBox + "\n")))
        << err.constData();
    EXPECT_TRUE(waitFor([&] { return recordsOf(operationFile) > before; }, 10000));
    EXPECT_EQ(err.count("Не удаётся записать"), 2) << err.constData();
    for (const std::string& file : {operationFile, blackBox})
        EXPECT_TRUE(records::IsValidDataFile(file)) << file;

    ::kill(static_cast<pid_t>(monitor.process()->processId()), SIGTERM);
    ASSERT_TRUE(monitor.process()->waitForFinished(10000));
    EXPECT_EQ(monitor.process()->exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(monitor.process()->exitCode(), 0);
}

// The injector near the surface and pulling out: the main page may zero load and depth.
struct NearSurfaceFixture : ChainFixture {
    QStringList simulatorArgs() override
    {
        const std::string scenario =
            dir.write("near_surface.ini", "[CHANNEL_1]\r\nDEVICE=1\r\nPARAMETER=1\r\nWAVE=CONSTANT\r\nBASE=8.5\r\n"
                                          "[CHANNEL_2]\r\nDEVICE=1\r\nPARAMETER=2\r\nWAVE=CONSTANT\r\nBASE=32.5\r\n"
                                          "[CHANNEL_3]\r\nDEVICE=1\r\nPARAMETER=3\r\nWAVE=CONSTANT\r\nBASE=-12\r\n"
                                          "[CHANNEL_4]\r\nDEVICE=2\r\nPARAMETER=3\r\nWAVE=CONSTANT\r\nBASE=12.25\r\n");
        return {"--scenario", QString::fromStdString(scenario)};
    }
};

TEST_F(NearSurfaceFixture, ZeroCommandFromTheMainPageReachesTheDevice)
{
    makeMain();
    main->show();
    auto* page = dynamic_cast<TfrmMainView*>(main->page(QStringLiteral("Главное")));
    ASSERT_NE(page, nullptr);
    ASSERT_TRUE(page->isVisible()) << "the start page";
    ASSERT_TRUE(waitFor([&] { return page->zeroButton().allowed() && page->imUp->isVisible(); }, 15000));
    EXPECT_EQ(page->pDepthValue->Text(), QStringLiteral("32.5"));
    EXPECT_EQ(page->QelGauge1->TargetPos(), 8.5);

    waitFor([] { return false; }, 4 * 150);
    const QString shot = QStringLiteral(QEL_SCREENSHOT_DIR "/main_live.png");
    EXPECT_TRUE(main->grab().save(shot, "PNG"));
    std::printf("main page with live values: %s\n", shot.toLocal8Bit().constData());

    QTimer::singleShot(50, [] {
        auto* box = dynamic_cast<TfrmMsg*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        emit box->pOk->OnMouseUp(box->pOk, Qt::LeftButton, {}, 1, 1);
    });
    page->imResetMouseDown();
    page->imResetMouseUp();
    EXPECT_TRUE(simulator->waitForOutput("device=1 parameter=60 value=1", 10000)) << simulator->output().constData();
    main.reset();
}

// The load rises through its three zones and starts again: "в норме", "повышена" and "выше
// допустимой", the last with its pop-up.
struct ZoneCrossingFixture : ChainFixture {
    QStringList simulatorArgs() override
    {
        const std::string scenario = dir.write(
            "load_ramp.ini", "[CHANNEL_1]\r\nDEVICE=1\r\nPARAMETER=1\r\nWAVE=RAMP\r\nBASE=120\r\nAMPLITUDE=20\r\n"
                             "PERIOD=6\r\n");
        return {"--scenario", QString::fromStdString(scenario)};
    }
};

TEST_F(ZoneCrossingFixture, AValueCrossingAZoneGivesAnEventRowAPopupAndTheAlarmIcon)
{
    makeMain();
    main->show();
    main->ShowPage(QStringLiteral("Сообщения"));
    auto* events = dynamic_cast<TfrmMsgList*>(main->page(QStringLiteral("Сообщения")));
    ASSERT_NE(events, nullptr);
    TfrmTop* top = nullptr;
    for (MonitorPage* p : main->pages())
        if (auto* t = dynamic_cast<TfrmTop*>(p))
            top = t;
    ASSERT_NE(top, nullptr);

    const std::string alarm = "Нагрузка выше допустимой";
    const auto logged = [&](const std::string& text) {
        const auto& list = events->watcher()->events();
        return std::any_of(list.begin(), list.end(), [&](const stc_event& e) { return e.Text == text; });
    };
    // The ramp starts with the simulator: once a rise was seen whole, the pop-up of its top.
    ASSERT_TRUE(waitFor(
        [&] { return logged("Нагрузка повышена") && logged(alarm) && events->popup() && events->popup()->isVisible(); },
        25000));
    const QPointer<TfrmMsg> popup = events->popup();
    EXPECT_EQ(popup->pCaption->Text().trimmed(), QStringLiteral("Нагрузка"));
    EXPECT_EQ(popup->pBody->Text(), QString::fromStdString(alarm));
    const stc_event& newest = events->watcher()->events().front();
    EXPECT_EQ(newest.Name, "Нагрузка");
    EXPECT_EQ(newest.Color, 0x0000FFu);
    EXPECT_EQ(main->eventCount(), static_cast<int>(events->watcher()->events().size()));
    ASSERT_TRUE(waitFor([&] { return !top->imAlarm->isHidden() && !top->imConnect->isHidden(); }, 2000));
    EXPECT_EQ(top->pCaption->Text(), QStringLiteral("Сообщения"));

    // The pop-up is a window of its own over the main form: laid onto the form's picture.
    QPixmap withPopup = main->grab();
    {
        QPainter onto(&withPopup);
        onto.drawPixmap(popup->geometry().topLeft() - main->geometry().topLeft(), popup->grab());
    }
    const QString popupShot = QStringLiteral(QEL_SCREENSHOT_DIR "/events_popup_live.png");
    EXPECT_TRUE(withPopup.save(popupShot, "PNG"));
    std::printf("pop-up over the events page: %s\n", popupShot.toLocal8Bit().constData());

    // Once the pop-up has closed by itself: the rows and the alarm icon. Its countdown's seconds
    // come at once; a pop-up without a countdown would stay.
    ASSERT_TRUE(waitFor(
        [&] {
            if (popup && popup->tmrOk.isActive())
                popup->tmrOk.start(0);
            return !popup || !popup->isVisible();
        },
        5000));
    waitFor([] { return false; }, 4 * 150);
    const QString rowsShot = QStringLiteral(QEL_SCREENSHOT_DIR "/events_live.png");
    EXPECT_TRUE(main->grab().save(rowsShot, "PNG"));
    std::printf("events page with live events: %s\n", rowsShot.toLocal8Bit().constData());
    const QString alarmShot = QStringLiteral(QEL_SCREENSHOT_DIR "/top_bar_alarm_live.png");
    EXPECT_TRUE(top->grab().save(alarmShot, "PNG"));
    std::printf("top bar with the alarm icon: %s\n", alarmShot.toLocal8Bit().constData());
    main.reset();
}

// The shipped machine with the status words set: two sensors miswired, a controller too warm
// and the other in programming mode.
struct LiveStatesFixture : ChainFixture {
    QStringList simulatorArgs() override
    {
        const std::string scenario = dir.file("machine.ini");
        fs::copy_file(QEL_CONFIG_DIR "/machinebus.ini", scenario);
        platform::IniFile ini(scenario);
        for (const std::string& channel : ini.readSections()) {
            const int device = ini.readInteger(channel, "DEVICE", -1);
            const int parameter = ini.readInteger(channel, "PARAMETER", -1);
            if (device == 3 && parameter == 4) // object 59
                ini.writeString(channel, "BASE", std::to_string(0x6));
            if (device == 3 && parameter == 2) // object 57
                ini.writeString(channel, "BASE", std::to_string(0x1 | 0x10 | 0xC0 | 0x10000 | 0xC00000 | 0x100000));
        }
        return {"--scenario", QString::fromStdString(scenario)};
    }
};

TEST_F(LiveStatesFixture, StatePageAndChartsShowTheSimulatedMachine)
{
    {
        platform::IniFile settings(files.settingsFile);
        settings.writeString("GRAPH", "INTERVAL", "1");
        settings.writeString("GRAPH", "ITEM0", "3");
        settings.writeString("GRAPH", "ITEM1", "1");
        settings.writeString("GRAPH", "ITEM2", "6");
    }
    makeMain();
    auto* filePage = dynamic_cast<TfrmFile*>(main->page(QStringLiteral("Файл")));
    ASSERT_NE(filePage, nullptr);
    main->show();
    ASSERT_TRUE(waitFor([&] { return allLive(true) && main->qelManager()->GetObj(59u)->Valid; }, 15000));

    // The state page while the file page's engine is still to come.
    main->ShowPage(QStringLiteral("Состояние"));
    auto* states = dynamic_cast<TfrmLedState*>(main->page(QStringLiteral("Состояние")));
    ASSERT_NE(states, nullptr);
    const auto stateOf = [&](int i) {
        const int perPair = states->gList->rowCount() - 1;
        return states->describeCell(2 * (i / perPair) + 1, i % perPair + 1).text;
    };
    EXPECT_EQ(stateOf(0), QStringLiteral("Обрыв"));
    EXPECT_EQ(stateOf(1), QStringLiteral("Кз"));
    EXPECT_EQ(stateOf(2), QStringLiteral("Ок"));
    EXPECT_EQ(stateOf(20), QStringLiteral("Ошибка")) << "Контроллер1.Температура";
    EXPECT_EQ(stateOf(29), QStringLiteral("Ошибка")) << "Контроллер2.Температура";
    EXPECT_EQ(stateOf(24), QStringLiteral("Ок")) << "Контроллер1.Режим";
    waitFor([] { return false; }, 4 * 150);
    const QString stateShot = QStringLiteral(QEL_SCREENSHOT_DIR "/state_live.png");
    EXPECT_TRUE(main->grab().save(stateShot, "PNG"));
    std::printf("state page with live values: %s\n", stateShot.toLocal8Bit().constData());

    ASSERT_TRUE(waitFor([&] { return main->storage() != nullptr; }, 5000)) << "the file page makes the engine";
    records::TFileStorage& engine = *filePage->storage();
    // A history every 10 ms besides the file page's one a second, so a minute fills in well under
    // a second of the charts' own redraws.
    main->ShowPage(QStringLiteral("График"));
    auto* charts = dynamic_cast<TfrmGraph*>(main->page(QStringLiteral("График")));
    ASSERT_NE(charts, nullptr);
    ASSERT_EQ(charts->frames().size(), 3u);
    QTimer feed;
    QObject::connect(&feed, &QTimer::timeout, [&] { engine.PushHistories(); });
    feed.start(10);
    const auto coloured = [](const TfrGraph* f) {
        return std::count_if(f->points().begin(), f->points().end(), [](const ChartPoint& p) { return !p.padded; });
    };
    ASSERT_TRUE(waitFor([&] { return coloured(charts->frames()[0]) >= 45; }, 15000));
    feed.stop();
    // Until every chart has redrawn with them.
    const auto& frames = charts->frames();
    waitFor([&] { return std::all_of(frames.begin(), frames.end(), [&](auto* f) { return coloured(f) >= 45; }); },
            5000);
    for (const TfrGraph* f : charts->frames()) {
        SCOPED_TRACE(f->object()->Id);
        EXPECT_GE(coloured(f), 45);
        EXPECT_EQ(f->points().size(), 60u);
    }
    EXPECT_EQ(charts->frames()[2]->object()->Id, 3) << "ITEM0 is the lowest chart";
    const QString chartShot = QStringLiteral(QEL_SCREENSHOT_DIR "/chart_live.png");
    EXPECT_TRUE(main->grab().save(chartShot, "PNG"));
    std::printf("chart page with live values: %s\n", chartShot.toLocal8Bit().constData());
    main.reset();
}

} // namespace
} // namespace monitor
