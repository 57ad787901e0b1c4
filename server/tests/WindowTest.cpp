// The main form driven through its actions, offscreen and without a tray host.
#include "server/Formmain.h"
#include "server/QelMsgListModel.h"

#include "ProcessRig.h"

#include "testsupport/EventWait.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QSystemTrayIcon>
#include <QTableView>
#include <QTcpServer>

#include <array>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace servertest;
using testsupport::freePort;
using testsupport::waitFor;

// Gives a test its own temp folder, which holds the INI file and serves as XDG_RUNTIME_DIR. A test
// writes the INI text first and builds the form after it, because the form's constructor already
// starts the server: the start result and listening port are checked straight after construction.
// Later starts go through the form's actions.
class MainForm : public ::testing::Test {
protected:
    // What the form told the user, in place of message boxes.
    server::UserMessage recordMessages()
    {
        // The callback keeps a pointer to the fixture, so a form given it must end first; the
        // forms are locals of the test bodies, which sees to that.
        return [this](QMessageBox::Icon icon, const QString& text) { m_messages.emplace_back(icon, text); };
    }
    std::vector<std::pair<QMessageBox::Icon, QString>> m_messages;
    // The last argument replaces a value the environment already had. The variable belongs to the
    // whole process, so it is set anew for each test before a form is built.
    void SetUp() override { ::setenv("XDG_RUNTIME_DIR", m_dir.c_str(), 1); }
    void writeIni(const std::string& text) const { m_tempDir.write("QelServer.ini", text); }
    // Declared before the two paths below, which are initialised from it: members are built in
    // declaration order, so moving it down would read a folder object not yet made.
    testsupport::TempDir m_tempDir{"qelserver-form"};
    const std::string m_dir = m_tempDir.path().string();
    const std::string m_ini = m_tempDir.file("QelServer.ini");
};

TEST_F(MainForm, WithoutShowTheWindowCannotBeOpened)
{
    const quint16 port = freePort();
    writeIni(serverIni(port, {}));
    server::TfrmMain form(m_ini);
    ASSERT_EQ(form.StartResult(), server::InstanceCheck::Result::Started);
    EXPECT_FALSE(form.aStart->isEnabled());
    EXPECT_TRUE(form.aStop->isEnabled());
    EXPECT_FALSE(form.aShowMainForm->isEnabled());
    form.aShowMainForm->trigger();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Shown());
    EXPECT_EQ(form.windowTitle(), QStringLiteral("QELСервер"));
    EXPECT_EQ(form.Engine().ListeningAddress(), "127.0.0.1") << "only this computer reaches the devices by default";

    QStringList entries;
    for (QAction* a : form.TrayIcon()->contextMenu()->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries, (QStringList{"Открыть", "-", "Старт", "Стоп", "-", "О программе...", "-", "Выход"}));
}

// Separates hiding from ending: closing the window leaves the form and its actions alive, so the
// exit action can still be triggered afterwards, and that is what sets Exiting() and takes the
// tray icon away.
TEST_F(MainForm, WithShowClosingHidesAndExitEnds)
{
    writeIni("[SERVER]\r\nPORT=" + std::to_string(freePort()) + "\r\nSHOW=1\r\nADDR=0.0.0.0\r\n");
    server::TfrmMain form(m_ini);
    EXPECT_EQ(form.Engine().ListeningAddress(), "0.0.0.0");
    ASSERT_TRUE(form.aShowMainForm->isEnabled());
    form.aShowMainForm->trigger();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(form.Shown());
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_FALSE(form.Shown());
    form.aExit->trigger();
    EXPECT_TRUE(form.Exiting());
    EXPECT_FALSE(form.TrayIcon()->isVisible());
}

// Without a tray host "Выход" is in the window's File menu, the only way out but a signal; a
// stopped server says so in the bottom panel until it starts again.
TEST_F(MainForm, WithoutATrayTheFileMenuExitsAndAStopIsShown)
{
    // Precondition: the offscreen platform offers no tray. The test main sets it without
    // overwriting, so a QT_QPA_PLATFORM already in the environment wins, and on a desktop with a
    // tray the test stops here.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    writeIni("[SERVER]\r\nPORT=" + std::to_string(freePort()) + "\r\nSHOW=1\r\n");
    server::TfrmMain form(m_ini);
    form.aShowMainForm->trigger();
    QMenu* file = form.menuBar()->actions().front()->menu();
    ASSERT_EQ(file->title(), QStringLiteral("Файл"));
    QStringList entries;
    for (QAction* a : file->actions())
        entries << (a->isSeparator() ? QStringLiteral("-") : a->text());
    EXPECT_EQ(entries, (QStringList{"Старт", "Стоп", "-", "Выход"}));

    const QString stopped = QString::fromUtf8(server::kStoppedText);
    EXPECT_FALSE(form.lblStatus->text().contains(stopped));
    form.aStop->trigger();
    // The label is not read straight after the trigger, since its text follows with a later
    // refresh; the wait gives that a bounded time. The check before the stop shows that the text
    // was not there from the start.
    EXPECT_TRUE(waitFor([&] { return form.lblStatus->text().contains(stopped); }));
    const QString shot = QStringLiteral(QEL_SCREENSHOT_DIR "/qelserver_stopped.png");
    EXPECT_TRUE(form.grab().save(shot, "PNG"));
    std::printf("QelServer window, stopped: %s\n", shot.toLocal8Bit().constData());
    form.aStart->trigger();
    EXPECT_TRUE(waitFor([&] { return !form.lblStatus->text().contains(stopped); }));

    file->actions().back()->trigger();
    EXPECT_TRUE(form.Exiting());
}

// Both forms read one INI file and so one port. The first must stay alive while the second is
// built, for the lock it holds is what turns the second away. The refused form remains an object
// that marks itself exiting and leaves its engine stopped.
TEST_F(MainForm, SecondFormOnThePortEndsAndTheFirstKeepsItsLock)
{
    writeIni(serverIni(freePort(), {}));
    server::TfrmMain first(m_ini);
    ASSERT_EQ(first.StartResult(), server::InstanceCheck::Result::Started);
    server::TfrmMain second(m_ini);
    EXPECT_EQ(second.StartResult(), server::InstanceCheck::Result::AlreadyRunning);
    EXPECT_TRUE(second.Exiting());
    EXPECT_FALSE(second.Engine().Running());
    server::TfrmMain missing(m_dir + "/none.ini");
    EXPECT_EQ(missing.StartResult(), server::InstanceCheck::Result::NoIniFile);
}

// A second server on the port ends without a box, which would hold it up until a click (its line
// goes to standard error, which the program's tests read).
TEST_F(MainForm, SecondInstanceEndsWithoutABox)
{
    writeIni(serverIni(freePort(), {}));
    server::TfrmMain first(m_ini, server::DefaultServiceFactory(), recordMessages());
    server::TfrmMain second(m_ini, server::DefaultServiceFactory(), recordMessages());
    EXPECT_EQ(second.StartResult(), server::InstanceCheck::Result::AlreadyRunning);
    EXPECT_TRUE(m_messages.empty());
}

// A port that is taken or an address that is not this computer's is an error the user sees, with
// the address and port; the services run on, and "Стоп", "Старт" tries again.
TEST_F(MainForm, ListenFailureIsShownAndStopStartTriesAgain)
{
    // Port 0 lets the system choose a free port, which the blocker then holds from the start, with
    // no gap in which something else could take it. It listens on the loopback address, where the
    // server listens by default.
    auto blocker = std::make_unique<QTcpServer>();
    ASSERT_TRUE(blocker->listen(QHostAddress::LocalHost, 0));
    const quint16 port = blocker->serverPort();
    const std::string where = "127.0.0.1:" + std::to_string(port);
    writeIni(serverIni(port, {}));
    // The blocker holds the port but no instance lock, so the start passes the lock check and
    // fails at listening, which is reported as an error rather than as a second server.
    server::TfrmMain form(m_ini, server::DefaultServiceFactory(), recordMessages());
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].first, QMessageBox::Critical);
    EXPECT_TRUE(m_messages[0].second.contains(QString::fromStdString(where))) << m_messages[0].second.toStdString();
    EXPECT_EQ(form.Engine().ListeningPort(), 0);
    EXPECT_TRUE(form.Engine().Running());

    form.aStop->trigger();
    form.aStart->trigger();
    EXPECT_EQ(m_messages.size(), 2u) << "still taken: told again";
    blocker.reset();
    form.aStop->trigger();
    form.aStart->trigger();
    EXPECT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(form.Engine().ListeningPort(), port);
    EXPECT_TRUE(form.Engine().ListenError().empty());

    m_messages.clear();
    // Stopped first so that each start in the loop reads a newly written INI. The first address is
    // well formed but from the range kept for documentation, the second is no IP address at all.
    form.aStop->trigger();
    for (const char* addr : {"192.0.2.1", "no.such.address"}) {
        writeIni("[SERVER]\r\nPORT=" + std::to_string(port) + "\r\nADDR=" + addr + "\r\n");
        form.aStart->trigger();
        form.aStop->trigger();
    }
    ASSERT_EQ(m_messages.size(), 2u);
    // The two failures read differently: an address that cannot be bound is named with its port,
    // one that cannot be parsed by file, section and key.
    EXPECT_TRUE(m_messages[0].second.contains(QStringLiteral("192.0.2.1:%1").arg(port)));
    EXPECT_TRUE(m_messages[1].second.contains(
        QStringLiteral("%1: [SERVER] ADDR=no.such.address: не IP-адрес").arg(QString::fromStdString(m_ini))));
}

// The bottom panel names what of the INI file the server could not use, section, key and value, and
// a serial port that does not open; a [SERVER] PORT that is no port number, read by a later "Старт",
// is an error the user sees, the server listening nowhere.
TEST_F(MainForm, TheStatusNamesWhatOfTheIniItCannotUse)
{
    const std::string absent = m_tempDir.file("absent-tty");
    const std::string server = "[SERVER]\r\nPORT=" + std::to_string(freePort()) + "\r\nSHOW=1\r\n";
    writeIni(server + "[SERVICE_1]\r\nDRIVER=NOPE\r\nPORT=can0\r\n[SERVICE_2]\r\nDRIVER=SERIAL_JOM16\r\nPORT=" +
             absent + "\r\n");
    server::TfrmMain form(m_ini, server::DefaultServiceFactory(), recordMessages());
    form.aShowMainForm->trigger();
    EXPECT_TRUE(m_messages.empty());
    // Two kinds of fault: an unknown DRIVER in the INI, and a device fault known once the service
    // has tried to open its port. Neither goes to a message box. Service 2 keeps its section's
    // number although section 1 names no usable driver.
    for (const QString& line :
         {QStringLiteral("[SERVICE_1] DRIVER=NOPE: нет такого вида сервиса"),
          QStringLiteral("Сервис 2: последовательный порт «%1» не открывается: нет такого устройства")
              .arg(QString::fromStdString(absent))}) {
        EXPECT_TRUE(waitFor([&] { return form.lblStatus->text().contains(line); }))
            << line.toStdString() << "\n"
            << form.lblStatus->text().toStdString();
    }

    form.aStop->trigger();
    writeIni("[SERVER]\r\nPORT=abc\r\nSHOW=1\r\n");
    form.aStart->trigger();
    const QString noPort =
        QStringLiteral("Невозможно принимать соединения: %1: [SERVER] PORT=abc: не номер порта (от 1 "
                       "до 65535)")
            .arg(QString::fromStdString(m_ini));
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].first, QMessageBox::Critical);
    EXPECT_EQ(m_messages[0].second, noPort);
    EXPECT_EQ(form.Engine().ListeningPort(), 0);
    // Waiting for the new text comes first: once it is there the label has been rebuilt, and the
    // absence of the old DRIVER line means something.
    EXPECT_TRUE(waitFor([&] { return form.lblStatus->text().contains(noPort); }));
    EXPECT_FALSE(form.lblStatus->text().contains(QStringLiteral("DRIVER=NOPE"))) << "the file is read anew";
}

TEST_F(MainForm, StopClosesClientsAndStartReadsTheIniAgainKeepingQueuedWrites)
{
    const quint16 hubPort = freePort();
    Simulator sim(hubPort, {"--devices", "7", "--params", "2", "--rate", "200"});
    ASSERT_TRUE(sim.start());
    const quint16 firstPort = freePort();
    writeIni(serverIni(firstPort, {canService(1, hubPort)}));
    server::TfrmMain form(m_ini);
    ASSERT_EQ(form.Engine().ListeningPort(), firstPort);
    ASSERT_EQ(form.Engine().Services().size(), 1u);

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, firstPort);
    ASSERT_TRUE(client.waitForConnected(3000));
    ASSERT_TRUE(waitFor([&] { return form.Engine().Tables().Clients().size() == 1; }));
    // A write for service 2, which does not run yet, waits.
    const auto write = qel::encodeQelMsg({0x00010720u, 5});
    // The key 0x00010720 holds, from its low byte up, service 2, device 7 and parameter 1; four
    // bytes of key and four of value make the 8-byte record. write() merely queues the bytes,
    // which leave as the wait below runs events.
    client.write(reinterpret_cast<const char*>(write.data()), 8);
    ASSERT_TRUE(waitFor([&] { return form.Engine().Tables().SdoData().count(0x00010720u) == 1; }));
    // Values must have arrived before the stop, or the later check that the tables survive it
    // would have nothing to find.
    ASSERT_TRUE(waitFor([&] { return !form.Engine().Tables().PdoData().empty(); }));

    form.aStop->trigger();
    EXPECT_TRUE(form.aStart->isEnabled());
    EXPECT_TRUE(form.Engine().Services().empty());
    EXPECT_TRUE(form.Engine().Tables().Clients().empty());
    EXPECT_TRUE(waitFor([&] { return client.state() == QAbstractSocket::UnconnectedState; }))
        << "stopping closes the connections";
    EXPECT_FALSE(form.Engine().Tables().PdoData().empty()) << "the tables survive a stop";

    const quint16 secondPort = freePort();
    writeIni(serverIni(secondPort, {canService(1, hubPort), canService(2, hubPort)}));
    form.aStart->trigger();
    EXPECT_EQ(form.Engine().ListeningPort(), secondPort);
    EXPECT_EQ(form.Engine().Services().size(), 2u);
    // The queued key 0x00010720 with value 5 becomes message 407: 0x400 plus device 7, then
    // parameter 1 as 01 00 and the value as 05 00 00 00, both low byte first. The service digit 2
    // is not sent; it chose the service.
    EXPECT_TRUE(sim.waitForOutput("WRITE 407 01 00 05 00 00 00"))
        << "the write queued before the stop reached the service started after it";
    // Both services read the same devices; their own numbers keep their values apart.
    EXPECT_TRUE(waitFor([&] {
        const auto& pdo = form.Engine().Tables().PdoData();
        return pdo.count(qel::makeDataKey(0, 1, 7, 1)) && pdo.count(qel::makeDataKey(0, 2, 7, 1));
    }));

    form.aShowMainForm->trigger(); // SHOW is off: the window stays hidden
    EXPECT_FALSE(form.isVisible());
    form.aStop->trigger();
    EXPECT_EQ(form.Engine().StatusLines(), std::vector<std::string>{server::kStoppedText});
    form.aPdoClear->trigger();
    EXPECT_TRUE(form.Engine().Tables().PdoData().empty());
    form.aSdoClear->trigger();
    EXPECT_TRUE(form.Engine().Tables().SdoData().empty());
}

// The lock is of the port the server listens on: a start after PORT was edited takes the new
// port's lock and lets the old one go, or is refused while another server holds it.
TEST_F(MainForm, AStartOnAChangedPortTakesThatPortsLockOrIsRefused)
{
    const quint16 firstPort = freePort();
    writeIni(serverIni(firstPort, {}));
    server::TfrmMain form(m_ini, server::DefaultServiceFactory(), recordMessages());
    ASSERT_EQ(form.Engine().ListeningPort(), firstPort);
    EXPECT_EQ(form.Lock().Port(), firstPort);

    const quint16 secondPort = freePort();
    writeIni(serverIni(secondPort, {}));
    form.aStop->trigger();
    form.aStart->trigger();
    EXPECT_EQ(form.Engine().ListeningPort(), secondPort);
    EXPECT_EQ(form.Lock().Port(), secondPort);
    // A lock object of its own plays the other server. The form gave up the first port's lock on
    // moving, so this one can take it, while the second port's is refused although both objects
    // live in one process.
    server::InstanceLock other;
    EXPECT_EQ(other.Take(firstPort), server::InstanceLock::Result::Taken) << "the old port's lock went";
    EXPECT_EQ(other.Take(secondPort), server::InstanceLock::Result::AlreadyRunning);

    // Back to the first port, whose lock another server holds now: nothing starts.
    ASSERT_EQ(other.Take(firstPort), server::InstanceLock::Result::Taken);
    writeIni(serverIni(firstPort, {}));
    form.aStop->trigger();
    form.aStart->trigger();
    EXPECT_FALSE(form.Engine().Running());
    EXPECT_TRUE(form.aStart->isEnabled());
    EXPECT_EQ(form.Lock().Port(), secondPort) << "its own lock stays";
    ASSERT_EQ(m_messages.size(), 1u);
    EXPECT_EQ(m_messages[0].second, QStringLiteral("Сервер с таким номером порта уже запущен; сервер не запущен"));

    // A file that cannot be read starts nothing either, and says why.
    std::filesystem::remove(m_ini);
    // A folder in the INI's place exists yet cannot be read as a file, which fails the same way
    // for any user, root included, unlike a file whose permissions are taken away.
    std::filesystem::create_directory(m_ini);
    form.aStart->trigger();
    EXPECT_FALSE(form.Engine().Running());
    ASSERT_EQ(m_messages.size(), 2u);
    EXPECT_EQ(m_messages[1].second, QStringLiteral("the INI file %1 cannot be read: Is a directory; сервер не запущен")
                                        .arg(QString::fromStdString(m_ini)));
}

TEST_F(MainForm, ShownWindowRefreshesItsTablesEvery300ms)
{
    const quint16 hubPort = freePort();
    Simulator sim(hubPort, {"--rate", "300"});
    ASSERT_TRUE(sim.start());
    writeIni("[SERVER]\r\nPORT=" + std::to_string(freePort()) + "\r\nSHOW=1\r\n" + canService(1, hubPort));
    server::TfrmMain form(m_ini);
    ASSERT_TRUE(form.aShowMainForm->isEnabled());
    form.aShowMainForm->trigger();
    ASSERT_TRUE(waitFor([&] { return form.lvPdo->model()->rowCount() >= 11; }))
        << "the machine's eleven channels appear in the PDO list";
    EXPECT_EQ(form.lvPdo->model()->data(form.lvPdo->model()->index(0, 2)).toString(), QStringLiteral("1"));
    const QString shot = QStringLiteral(QEL_SCREENSHOT_DIR "/qelserver_window.png");
    EXPECT_TRUE(form.grab().save(shot, "PNG"));
    std::printf("QelServer window: %s\n", shot.toLocal8Bit().constData());
}

TEST_F(MainForm, RefreshesKeepTheSelectedRowAndTheScrollPosition)
{
    writeIni("[SERVER]\r\nPORT=" + std::to_string(freePort()) + "\r\nSHOW=1\r\n");
    server::TfrmMain form(m_ini);
    form.aShowMainForm->trigger();
    server::qel_msg_map cycle;
    // Keys of one parameter sort by device, so row r shows device r + 1: row 119 is device 120.
    // Two hundred rows overfill the list, giving it something to scroll.
    for (std::uint32_t device = 1; device <= 200; ++device)
        cycle[qel::makeDataKey(0, 1, device, 1)] = device;
    form.Engine().ExchangeWithService(1, cycle);
    const QAbstractItemModel& rows = *form.lvPdo->model();
    QScrollBar& bar = *form.lvPdo->verticalScrollBar();
    // The bar's maximum must be above 0, or half of it would be 0 and a lost scroll position would
    // pass unnoticed.
    ASSERT_TRUE(waitFor([&] { return rows.rowCount() == 200 && bar.maximum() > 0; }));
    form.lvPdo->selectRow(119);
    // Set after selectRow, which may itself scroll the list to the row.
    bar.setValue(bar.maximum() / 2);
    const int scrolled = bar.value();

    // A new value on the selected row and a new key after the last one.
    cycle = {{qel::makeDataKey(0, 1, 120, 1), 0xABCD}, {qel::makeDataKey(0, 1, 1, 2), 7}};
    // Parameter 2 lies in higher bits of the key than the device, so device 1's second parameter
    // sorts behind all of parameter 1 and becomes row 200. Row 119 therefore stays device 120, and
    // the kept selection can be checked by row number.
    form.Engine().ExchangeWithService(1, cycle);
    ASSERT_TRUE(waitFor([&] {
        return rows.rowCount() == 201 && rows.data(rows.index(119, 4)).toString() == QStringLiteral("0000ABCD");
    }));
    const QModelIndexList selected = form.lvPdo->selectionModel()->selectedRows();
    ASSERT_EQ(selected.size(), 1);
    EXPECT_EQ(selected.front().row(), 119);
    EXPECT_EQ(form.lvPdo->currentIndex().row(), 119);
    EXPECT_EQ(bar.value(), scrolled);
}

// A client that discards what it is sent. The tables know a client by its object's address, so a
// test can queue writes without a network connection.
class QuietSocket : public server::ClientSocket {
public:
    void sendBlock(std::span<const std::uint8_t>) override {}
};

// Every header's text fits its column; the bottom panel tells what the user is to know: a
// network that does not open, naming it, and the clients' writes given up.
// However many notices there are, each is shown whole: the bottom panel grows with them, and
// past a third of the window it scrolls.
TEST_F(MainForm, EveryNoticeOfTheBottomPanelIsWhole)
{
    for (const int sections : {7, 40}) {
        SCOPED_TRACE(sections);
        std::string ini = "[SERVER]\r\nPORT=" + std::to_string(freePort()) + "\r\nSHOW=1\r\n";
        for (int n = 1; n <= sections; ++n)
            ini += "[SERVICE_" + std::to_string(n) + "]\r\nDRIVER=NOPE\r\nPORT=can0\r\n";
        writeIni(ini);
        server::TfrmMain form(m_ini);
        form.aShowMainForm->trigger();
        ASSERT_TRUE(waitFor([&] { return form.lblStatus->text().count(QLatin1Char('\n')) >= 6; }))
            << form.lblStatus->text().toStdString();
        // Lets pending layout events resize the label and the panel to the new text before they
        // are measured.
        QCoreApplication::processEvents();
        const int whole = form.lblStatus->heightForWidth(form.lblStatus->width());
        EXPECT_GE(form.lblStatus->height(), whole) << "the label holds every line";
        // QScrollArea puts its widget inside a viewport, so the label's grandparent is the area. A
        // widget added between them would make the cast null and end the test here.
        auto* panel = qobject_cast<QScrollArea*>(form.lblStatus->parentWidget()->parentWidget());
        ASSERT_NE(panel, nullptr);
        if (whole <= form.height() / 3) {
            EXPECT_GE(panel->viewport()->height(), whole) << "every line in sight";
        } else {
            EXPECT_EQ(panel->height(), form.height() / 3);
            // The scroll range is the content's height less the visible part: with a 600-pixel
            // label and 200 in sight the maximum is 400, enough to bring the last line into view.
            EXPECT_EQ(panel->verticalScrollBar()->maximum(), whole - panel->viewport()->height())
                << "the rest a scroll away";
        }
        form.aExit->trigger();
    }
}

TEST_F(MainForm, HeadersFitAndTheStatusTellsFaultsAndDroppedWrites)
{
    const std::string bus = testsupport::unusedBusName();
    writeIni("[SERVER]\r\nPORT=" + std::to_string(freePort()) +
             "\r\nSHOW=1\r\n[SERVICE_1]\r\nDRIVER=CC_QEL\r\nPORT=" + bus + "\r\n");
    server::TfrmMain form(m_ini);
    form.aShowMainForm->trigger();
    for (QTableView* list : {form.lvPdo, form.lvSdo}) {
        const QHeaderView& header = *list->horizontalHeader();
        for (int c = 0; c + 1 < header.count(); ++c) {
            SCOPED_TRACE(list->model()->headerData(c, Qt::Horizontal).toString().toStdString());
            EXPECT_GE(header.sectionSize(c), header.sectionSizeHint(c));
        }
    }
    EXPECT_TRUE(waitFor([&] {
        return form.lblStatus->text().contains(
            QStringLiteral("Сервис 1: CAN-сеть «%1»").arg(QString::fromStdString(bus)));
    })) << form.lblStatus->text().toStdString();

    QuietSocket client;
    form.Engine().Tables().ServerClientConnect(&client);
    std::vector<std::uint8_t> writes;
    const std::size_t perClient = form.Engine().Tables().PendingSdos().Limits().PerClient;
    // The keys run 0x001, 0x101, 0x201 and on, so none replaces another in the queue, and exactly
    // the seven beyond the client's limit are dropped.
    for (std::uint32_t i = 0; i < perClient + 7; ++i)
        qel::appendQelMsg(writes, {(i << 8) | 0x01u, i});
    form.Engine().Tables().ServerClientRead(&client, writes);
    EXPECT_TRUE(waitFor([&] {
        return form.lblStatus->text().contains(QStringLiteral("Записей клиентов отброшено: 7"));
    })) << form.lblStatus->text().toStdString();
    // The client is declared after the form and so destroyed before it; without the disconnect the
    // tables would keep a pointer to a dead object.
    form.Engine().Tables().ServerClientDisconnect(&client);
}

// A refresh compares the map with the rows last announced and signals just the differences. The
// listeners are connected after the first refresh, so the initial filling is not recorded.
TEST(QelMsgListModel, RefreshAnnouncesOnlyTheRowsAndCellsThatChanged)
{
    server::qel_msg_map map{{0x10u, 1}, {0x20u, 2}, {0x30u, 3}};
    server::QelMsgListModel model(map);
    model.refresh();
    std::vector<std::array<int, 4>> changed;
    std::vector<std::string> events;
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] { events.push_back("reset"); });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted, [&](const QModelIndex&, int first, int last) {
        events.push_back("inserted " + std::to_string(first) + "-" + std::to_string(last));
    });
    QObject::connect(&model, &QAbstractItemModel::rowsRemoved, [&](const QModelIndex&, int first, int last) {
        events.push_back("removed " + std::to_string(first) + "-" + std::to_string(last));
    });
    QObject::connect(&model, &QAbstractItemModel::dataChanged, [&](const QModelIndex& from, const QModelIndex& to) {
        changed.push_back({from.row(), from.column(), to.row(), to.column()});
    });

    model.refresh();
    EXPECT_TRUE(events.empty() && changed.empty()) << "nothing changed, nothing to redraw";

    // Row 1 holds key 0x20, where the value alone changes, in column 4; the new key 0x40 sorts
    // last and is inserted as row 3.
    map[0x20u] = 9;
    map[0x40u] = 4;
    model.refresh();
    EXPECT_EQ(events, std::vector<std::string>{"inserted 3-3"});
    EXPECT_EQ(changed, (std::vector<std::array<int, 4>>{{1, 4, 1, 4}})) << "only the value cell of row 1";

    events.clear();
    changed.clear();
    // Rows are matched by position, not by key: 0x20, 0x30 and 0x40 now fill rows 0 to 2, so those
    // are announced as changed in all five columns and row 3 as removed.
    map.erase(0x10u); // every row after it moves up one
    model.refresh();
    EXPECT_EQ(events, std::vector<std::string>{"removed 3-3"});
    EXPECT_EQ(changed, (std::vector<std::array<int, 4>>{{0, 0, 0, 4}, {1, 0, 1, 4}, {2, 0, 2, 4}}));
    EXPECT_EQ(model.data(model.index(0, 4), Qt::DisplayRole).toString(), QStringLiteral("00000009"));
}

TEST(QelMsgListModel, RowsInKeyOrderWithTheirFields)
{
    server::qel_msg_map map{{0x00645A20u, 0xABCu}, {0x00010510u, 1}};
    server::QelMsgListModel model(map);
    EXPECT_EQ(model.rowCount(), 0) << "rows come with a refresh";
    model.refresh();
    ASSERT_EQ(model.rowCount(), 2);
    const auto text = [&](int row, int col) { return model.data(model.index(row, col), Qt::DisplayRole).toString(); };
    // The smaller key comes first although it was given second. 0x00010510 reads from its low byte
    // up as service 1, device 5, parameter 1.
    EXPECT_EQ((QStringList{text(0, 0), text(0, 1), text(0, 2), text(0, 3), text(0, 4)}),
              (QStringList{"0", "1", "5", "1", "00000001"}));
    // 0x5A is 90 and 0x64 is 100: the key's fields are shown in decimal, the value in hexadecimal
    // padded to eight digits.
    EXPECT_EQ((QStringList{text(1, 0), text(1, 1), text(1, 2), text(1, 3), text(1, 4)}),
              (QStringList{"0", "2", "90", "100", "00000ABC"}));
    EXPECT_EQ(model.headerData(2, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Устройство"));
}

} // namespace
