/*
 * Checks the main form as a whole: start-up from the INI files, the link cycle, the query server,
 * page switching with its passwords, refresh ticks and the order of destruction. A test writes its
 * files into a temporary folder first and then calls start(), because the form reads them while it
 * is built. Start-up errors land in two strings of the fixture instead of a box, and the system
 * services are fakes. What happens later comes from timers and sockets, so the tests wait on
 * conditions while events run, and modal boxes are answered by steps prepared before the call that
 * opens them.
 */
#include "monitor/Formmain.h"
#include "monitor/MonitorApplication.h"
#include "monitor/ScreenPicture.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/dialogs/Formpass.h"
#include "monitor/net/QueryServer.h"
#include "monitor/pages/PageTable.h"
#include "monitor/pages/frame/Formmsglist.h"
#include "monitor/pages/frame/Formtop.h"
#include "monitor/pages/grid/Formgeneralview.h"
#include "monitor/pages/mainview/Formmainview.h"
#include "monitor/testing/FakeSystem.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/OwnQueryPort.h"
#include "monitor/testing/RunAheadWhileDown.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"
#include "testsupport/TestPorts.h"

#include <QLabel>
#include <QSet>
#include <QTcpServer>
#include <QTcpSocket>

#include <gtest/gtest.h>

#include <bit>
#include <fstream>
#include <memory>

namespace monitor {
namespace {

using test::waitFor;
using testsupport::TempDir;
using testsupport::writeWindows1251File;

struct FormmainFixture : ::testing::Test {
    // Qt needs the application object before the first widget is built.
    void SetUp() override { test::testApp<MonitorApplication>(); }

    // Builds the form on whatever the test has written so far. A query port the test put under
    // [JOM_SERVER] stays in force, and a missing program INI stays missing. The error callback
    // writes into the fixture, which outlives the form held by the test body.
    std::unique_ptr<TfrmMain> start(LinkClock& clock = systemLinkClock())
    {
        test::giveOwnQueryPort(files);
        return std::make_unique<TfrmMain>(
            files, os.services(),
            [this](const QString& caption, const QString& text) {
                errorCaption = caption;
                errorText = text;
            },
            clock);
    }

    // Declared before files, whose initialiser asks it for both paths; members are initialised in
    // the order of their declaration.
    TempDir dir{"monitor_test"};
    test::FakeSystemServices os;
    MonitorFiles files{dir.file("JomMonitor.ini"), dir.file("JomMonitor.cfg")};
    QString errorCaption;
    QString errorText;
};

// Counts the refresh events a widget receives.
class RefreshCounter : public QWidget {
public:
    int count = 0;

protected:
    // Refresh events end here and are counted; the others take the usual QWidget way. Counting
    // does not depend on the widget being shown.
    bool event(QEvent* e) override
    {
        if (e->type() == kRefreshEvent) {
            ++count;
            return true;
        }
        return QWidget::event(e);
    }
};

TEST_F(FormmainFixture, MissingProgramIniIsReportedAndStartUpStillFinishes)
{
    auto main = start();
    EXPECT_TRUE(main->Terminated());
    EXPECT_EQ(errorCaption, QStringLiteral("Jom Монитор"));
    EXPECT_EQ(errorText, QStringLiteral("Не найден файл инициализации.Приложение будет закрыто.\n") +
                             QString::fromStdString(files.programIni) +
                             QStringLiteral("\nне открывается: No such file or directory"))
        << "names the file looked for and why";
    // Start-up goes on after the error: the pages are made and the form has its size although
    // Terminated() is already true.
    EXPECT_NE(main->page(QStringLiteral("Сводка")), nullptr);
    EXPECT_EQ(main->width(), 1024);
    EXPECT_EQ(main->height(), 768);
}

// The screenshot shows a message box open over the form, as the screen does.
TEST_F(FormmainFixture, TheScreenPictureHoldsTheBoxOpenOverTheForm)
{
    writeWindows1251File(files.programIni, test::floatParams(1, 1, 0));
    auto main = start();
    main->show();
    // A child of the form on the stack, declared after it: the box is destroyed first, so the form
    // does not try to delete it.
    TfrmMsg box(main.get());
    box.ShowMessage(QStringLiteral("Внимание"), QStringLiteral("Текст"), 0, 0);
    box.move(main->geometry().topLeft() + QPoint(200, 150));
    box.show();
    // The condition does not come true, so this spends the full 50 ms on events and lets both
    // windows paint.
    test::waitFor([] { return false; }, 50);
    const QImage picture = screenPicture(*main);
    ASSERT_EQ(picture.size(), main->size());
    // The box's corner is 200, 150 from the form's, so picture point 210, 250 lies 10 right and
    // 100 down inside the box.
    EXPECT_EQ(picture.pixelColor(200 + 10, 150 + 100), QColor(0x80, 0x00, 0x00)) << "the box's dark red body";
    // Point 100, 250 is left of the box, which begins at x = 200. There the picture must equal the
    // form grabbed alone.
    EXPECT_EQ(picture.pixelColor(100, 150 + 100), main->grab().toImage().pixelColor(100, 150 + 100))
        << "the form beside it";
}

TEST_F(FormmainFixture, FirstStartWritesThePathAndLoadsTheModelFromTheProgramIni)
{
    // Parameters 1 to 3 are recorded and 4 is not, which gives four objects but three recorded
    // ones. No settings file is written, so PATH has to come from the start itself.
    writeWindows1251File(files.programIni, "[TIMER_INTERVAL]\r\nTOTAL_RECORDS=43200\r\nREQUEST=700\r\n" +
                                               test::floatParams(1, 3, qel::epRecorded) + test::floatParams(4, 4, 0));
    auto main = start();
    EXPECT_FALSE(main->Terminated());
    EXPECT_TRUE(errorText.isEmpty());
    EXPECT_EQ(platform::IniFile(files.settingsFile).readString("INI", "PATH", ""), files.programIni);
    EXPECT_EQ(main->iniPath().toStdString(), files.programIni);
    EXPECT_EQ(main->qelManager()->Objects().size(), 4u);
    ASSERT_EQ(main->recordedObjects().size(), 3u);
    EXPECT_EQ(main->recordedObjects()[2]->Id, 3);
    EXPECT_EQ(main->linkSettings().requestMs, 700u);
    // The INI sets REQUEST but no refresh interval, so 150 is the default beside the 700 that was
    // read.
    EXPECT_EQ(main->linkSettings().refreshMs, 150u);
    EXPECT_EQ(main->linkStep(), LinkStep::Close);
}

TEST_F(FormmainFixture, ParametersOfOneNameAreEachRecordedAndWatchedOnce)
{
    writeWindows1251File(files.programIni,
                         "[PARAM_1]\r\nNAME=Давление\r\nEXTRA=12\r\n[PARAM_2]\r\nNAME=Давление\r\nEXTRA=12\r\n");
    auto main = start();
    // The Ids come from the section numbers. A lookup by the shared name would find the same
    // parameter twice, and the Ids below would not be 1 and 2.
    ASSERT_EQ(main->recordedObjects().size(), 2u);
    EXPECT_EQ(main->recordedObjects()[0]->Id, 1);
    EXPECT_EQ(main->recordedObjects()[1]->Id, 2);
    auto* events = dynamic_cast<TfrmMsgList*>(main->page(QStringLiteral("Сообщения")));
    ASSERT_NE(events, nullptr);
    ASSERT_EQ(events->watcher()->WatchList().size(), 2u);
    EXPECT_EQ(events->watcher()->WatchList()[0].Param->Id, 1);
    EXPECT_EQ(events->watcher()->WatchList()[1].Param->Id, 2);
}

// The link cycle stands in its check step while connection attempts fail: the top bar shows
// the socket, which is not connected, and shows it connected once a server takes it.
TEST_F(FormmainFixture, LinkIconShowsTheSocketNotTheStepOfTheCycle)
{
    // Nothing listens on this port at first, so connection attempts fail until the server below
    // takes the same number.
    const quint16 port = testsupport::freePort();
    writeWindows1251File(files.programIni,
                         "[SERVER_1]\r\nPORT=" + std::to_string(port) + "\r\n" + test::floatParams(1, 1, 0));
    // Its steps come one after another without their seconds on the wall.
    test::RunAheadWhileDown runAhead;
    // The clock is declared before the form and therefore outlives it.
    auto main = start(runAhead);
    TfrmTop* top = nullptr;
    for (MonitorPage* p : main->pages())
        if (auto* t = dynamic_cast<TfrmTop*>(p))
            top = t;
    ASSERT_NE(top, nullptr);
    ASSERT_TRUE(waitFor([&] { return main->linkStep() == LinkStep::Check; }, 5000));
    // Called by hand so that the icons follow the present state without waiting for the bar's own
    // timer.
    top->Timer1Timer();
    EXPECT_FALSE(main->linkConnected());
    // The form is not shown in this test, so isVisible() would be false for both icons; isHidden()
    // tells which one was hidden on purpose.
    EXPECT_TRUE(!top->imDisconnect->isHidden() && top->imConnect->isHidden());

    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, port));
    ASSERT_TRUE(waitFor([&] { return main->linkConnected(); }, 10000));
    top->Timer1Timer();
    EXPECT_TRUE(top->imDisconnect->isHidden() && !top->imConnect->isHidden());
}

// Without a data server every recorded value is "--"; the query server still answers, on this
// computer only unless the model names another address.
TEST_F(FormmainFixture, QueryServerAnswersWhileTheLinkIsDown)
{
    const quint16 port = testsupport::freePort();
    // Two different ports: the data server's has no listener, which keeps the link down, and the
    // other is for the query server. Parameters 1 and 2 are recorded, 3 is not and must not appear
    // in the answer.
    writeWindows1251File(files.programIni, "[SERVER_1]\r\nPORT=" + std::to_string(testsupport::freePort()) +
                                               "\r\n[JOM_SERVER]\r\nPORT=" + std::to_string(port) + "\r\n" +
                                               test::floatParams(1, 2, qel::epRecorded) + test::floatParams(3, 3, 0));
    auto main = start();
    // The cycle's close step, after its first attempt found no server, marks the values lost.
    ASSERT_TRUE(waitFor([&] { return main->recordedObjects()[1]->ValueText == "--"; }));
    ASSERT_TRUE(main->queryServer()->isListening());
    EXPECT_EQ(main->queryServer()->address(), QHostAddress(QHostAddress::LocalHost));
    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    ASSERT_TRUE(client.waitForConnected(5000));
    client.write("GetValues");
    // peek() leaves the bytes in the socket, so readAll() below still gets the answer from its
    // start.
    ASSERT_TRUE(waitFor([&] { return client.peek(64).endsWith(";"); }));
    const QList<QByteArray> fields = client.readAll().split(';');
    // A number, two values and the empty rest after the last semicolon: "n;--;--;" splits into
    // four fields, with nothing for parameter 3.
    ASSERT_EQ(fields.size(), 4);
    bool isNumber = false;
    // Text that is no number would give 0 here and set isNumber to false, so both checks would
    // fail.
    EXPECT_GT(fields[0].toULongLong(&isNumber) >> 32, 739'000u);
    EXPECT_TRUE(isNumber);
    EXPECT_EQ(fields[1], "--");
    EXPECT_EQ(fields[2], "--");
    EXPECT_EQ(fields[3], "");
}

// An address that is none never opens the query port wider than this computer; it is named.
TEST_F(FormmainFixture, ABadQueryAddressKeepsTheQueryServerOnThisComputer)
{
    const quint16 port = testsupport::freePort();
    writeWindows1251File(files.programIni, "[SERVER_1]\r\nPORT=" + std::to_string(testsupport::freePort()) +
                                               "\r\n[JOM_SERVER]\r\nADDR=abc\r\nPORT=" + std::to_string(port) + "\r\n" +
                                               test::floatParams(1, 2, qel::epRecorded));
    auto main = start();
    ASSERT_TRUE(main->queryServer()->isListening());
    EXPECT_EQ(main->queryServer()->address(), QHostAddress(QHostAddress::LocalHost));
    // The whole list is compared, so a second notice would fail as well as a missing one.
    EXPECT_EQ(main->startNotices(),
              qel::IniNotices{files.programIni +
                              ": [JOM_SERVER] ADDR=abc не принято (допустимо: адрес IPv4 или IPv6); взято 127.0.0.1"});
}

// A query port that cannot be taken is shown over the form, as a recording fault is.
TEST_F(FormmainFixture, AQueryPortThatCannotBeOpenedIsShown)
{
    QTcpServer holder;
    // Port 0 lets the system choose a free port. The holder keeps it for the whole test, so the
    // form cannot open its query server there.
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, 0));
    writeWindows1251File(files.programIni, "[SERVER_1]\r\nPORT=" + std::to_string(testsupport::freePort()) +
                                               "\r\n[JOM_SERVER]\r\nPORT=" + std::to_string(holder.serverPort()) +
                                               "\r\n" + test::floatParams(1, 2, qel::epRecorded));
    auto main = start();
    main->show();
    EXPECT_FALSE(main->queryServer()->isListening());
    TfrmMsg* box = nullptr;
    // The box comes some time after the form is shown, so it is looked up again at each poll and
    // is null until it is made.
    ASSERT_TRUE(waitFor([&] {
        box = main->findChild<TfrmMsg*>();
        return box && box->isVisible();
    }));
    // Only the beginning is compared; the reason after the colon is left open.
    EXPECT_TRUE(box->pBody->Text().startsWith(
        QStringLiteral("Сервер запросов не открыт на 127.0.0.1:%1: ").arg(holder.serverPort())))
        << box->pBody->Text().toStdString();
    box->close();
}

// A model that is missing, or names no parameter, ends the start as a missing INI file does: no
// display shows a value from nothing, and the query port is not taken.
TEST_F(FormmainFixture, AMissingOrEmptyModelEndsTheStartAsAMissingIniDoes)
{
    // The two INI texts are written as they stand; told is what must follow the fixed first
    // sentence of the error.
    struct Case {
        const char* name;
        std::string programIni;
        std::string settings;
        std::string told;
    };
    // Where the settings are empty, the path falls back to the program INI, so the error names
    // that file. A model with only [PARAM_2] counts as having no parameter. The box tells the
    // reasons apart, yet the outcome checked below is the same for all rows.
    const Case cases[] = {
        {"a missing model", test::floatParams(1, 3, qel::epSummary), "[INI]\r\nPATH=" + dir.file("ini/10.ini") + "\r\n",
         "\n" + dir.file("ini/10.ini")},
        {"an empty INI", "", "",
         "\n" + files.programIni + "\nфайл пуст\nпуть взят из " + files.settingsFile + ", [INI] PATH"},
        {"no PARAM_1", "[JOM_SERVER]\r\nPORT=1\r\n[PARAM_2]\r\nNAME=x\r\n", "",
         "\n" + files.programIni + "\nв файле нет ни одного параметра ([PARAM_1])\nпуть взят из " + files.settingsFile +
             ", [INI] PATH"},
        // The box names the real reason and the settings file and key that led to the file.
        {"an empty PATH", test::floatParams(1, 3, 0), "[INI]\r\nPATH=\r\n",
         "\nпуть к файлу пуст\nпуть взят из " + files.settingsFile + ", [INI] PATH"},
        {"a folder", test::floatParams(1, 3, 0), "[INI]\r\nPATH=" + dir.path().string() + "\r\n",
         "\n" + dir.path().string() + "\nэто папка, а не файл\nпуть взят из " + files.settingsFile + ", [INI] PATH"},
        {"a binary file", test::floatParams(1, 3, 0), "[INI]\r\nPATH=" + dir.file("model.bin") + "\r\n",
         "\n" + dir.file("model.bin") + "\nв строке 1 байт 0x00, это не текст"},
    };
    // The length is given because the first byte is zero, where a plain C string would end.
    std::ofstream(dir.file("model.bin"), std::ios::binary).write("\0\1\2", 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows share the fixture's string; without this, the text of the row before could pass
        // for a new error.
        errorText.clear();
        writeWindows1251File(files.programIni, c.programIni);
        // Written again for each row, since a start can store a PATH of its own here and the next
        // row would then read it.
        writeWindows1251File(files.settingsFile, c.settings);
        auto main = start();
        EXPECT_TRUE(main->Terminated());
        EXPECT_TRUE(errorText.startsWith(QStringLiteral("Не найден файл инициализации.Приложение будет закрыто.") +
                                         QString::fromStdString(c.told)))
            << errorText.toStdString();
        EXPECT_EQ(main->page(QStringLiteral("Сводка")) != nullptr, true) << "start-up still finishes";
        EXPECT_FALSE(main->queryServer()->isListening());
    }
}

TEST_F(FormmainFixture, ShowPageShowsOnlyTheCaptionedPageOfTheCentre)
{
    // No [PARAM_1], so there is no usable model. That is enough here, because the pages are made
    // all the same.
    writeWindows1251File(files.programIni, "[A]\r\nB=1\r\n");
    auto main = start();
    main->show();
    const QString startPage = QString::fromUtf8(kStartPage);
    MonitorPage* first = main->page(startPage);
    ASSERT_NE(first, nullptr) << "the start page is made";
    EXPECT_TRUE(first->isVisible()) << "the start page shows after start-up";
    EXPECT_EQ(main->windowTitle(), startPage);
    EXPECT_TRUE(main->PageCaptions().contains(startPage));

    MonitorPage* summary = main->page(QStringLiteral("Сводка"));
    ASSERT_NE(summary, nullptr);
    // Differs from the real caption only in the case of its first letter. It matches no page, so
    // the page and the title stay as they were.
    main->ShowPage(QStringLiteral("сводка"));
    EXPECT_FALSE(summary->isVisible()) << "captions compare exactly";
    EXPECT_EQ(main->windowTitle(), startPage) << "no page, no new caption";

    main->ShowPage(QStringLiteral("Сводка"));
    EXPECT_TRUE(summary->isVisible());
    EXPECT_EQ(main->windowTitle(), QStringLiteral("Сводка"));
}

// A page opened by its caption (the command line's --page) asks for the password that guards it
// wherever it is opened from; a wrong or a withdrawn one leaves the page that shows.
TEST_F(FormmainFixture, APageAskedForByCaptionAsksForItsPassword)
{
    writeWindows1251File(files.programIni, test::floatParams(1, 1, 0));
    auto main = start();
    main->show();
    const QString startPage = QString::fromUtf8(kStartPage);
    struct Case {
        const char* page;
        const char* digits; // nullptr: no password asked for
        bool closeWithX;
        bool opens;
    };
    // The system page and the engineering pages have different passwords. In the rows with wrong
    // digits, the digits are those of the other group, so a password that opened both would be
    // noticed. One row types the right digits and then closes the pad, which must not open the
    // page.
    const Case cases[] = {
        {"Система", "5821", false, true},
        {"Система", "9164", false, false},
        {"Инженерные настройки", "9164", false, true},
        {"Инженерные настройки", "9164", true, false},
        {"Аналоговые входы", "9164", false, true},
        {"Частотные входы", "5821", false, false},
        {"Настройка датчика глубины", "9164", false, true},
        {"Сводка", nullptr, false, true},
        {"О программе", nullptr, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Goes back without a question, so each row starts from the same page and a title left by
        // the row before cannot count as success.
        main->ShowPage(startPage);
        QRect placed;
        std::deque<test::ModalAnswers::Step> steps;
        // Rows without digits prepare no step: their pages have to open with no pad at all.
        if (c.digits)
            steps.push_back(test::answerOf<TfrmPass>([&](TfrmPass& pass) {
                placed = pass.geometry();
                // DigitClick() counts from 1 for the digit 0, so the character '5' becomes 6.
                for (const char* d = c.digits; *d; ++d)
                    pass.DigitClick(*d - '0' + 1);
                if (!c.closeWithX && pass.pOK->isEnabled())
                    test::press(pass.pOK);
                // The pad can still stand after a wrong password or when OK was not pressed. It is
                // modal, so it has to be closed for ShowPageAsked() to return.
                if (pass.isVisible())
                    test::press(pass.btnClose);
            }));
        test::withAnswers(std::move(steps), [&] { main->ShowPageAsked(QString::fromUtf8(c.page)); });
        EXPECT_EQ(main->windowTitle(), c.opens ? QString::fromUtf8(c.page) : startPage);
        // The pad's size was taken while it was open: 1024 by 768 - 48 - 64 = 656. Had no pad
        // come, placed would still be empty and the check would fail.
        if (c.digits) {
            EXPECT_EQ(placed.size(), QSize(1024, 768 - 48 - 64)) << "over the page area";
        }
    }
}

// Asked for at start-up (--page), before the first refresh tick, the password pad stands over the
// start page drawn as it is now, as it stands over the menu when the menu asks.
TEST_F(FormmainFixture, APasswordAskedAtStartUpStandsOverTheDrawnStartPage)
{
    // A minute between refresh ticks keeps them out of this test, so the start page must have been
    // drawn without one.
    writeWindows1251File(files.programIni, "[TIMER_INTERVAL]\r\nUPDATE=60000\r\n" + test::floatParams(1, 12, 0));
    auto main = start();
    main->show();
    const auto* top = main->findChild<TfrmTop*>();
    const auto* startPage = dynamic_cast<TfrmMainView*>(main->page(QString::fromUtf8(kStartPage)));
    ASSERT_TRUE(top && startPage);
    QString caption;
    bool startShown = false;
    QImage underThePad;
    // Runs while the pad is open and notes what stands under it. Closing the pad without a
    // password leaves the start page in place for the second picture.
    test::withAnswers({test::answerOf<TfrmPass>([&](TfrmPass& pass) {
                          caption = top->pCaption->Text();
                          startShown = startPage->isVisible();
                          underThePad = const_cast<TfrmMainView*>(startPage)->grab().toImage();
                          test::press(pass.btnClose);
                      })},
                      [&] { main->ShowPageAsked(QStringLiteral("Система")); });
    EXPECT_TRUE(startShown);
    EXPECT_EQ(caption.toStdString(), kStartPage) << "the top bar names the page under the pad";
    // The pad covers the page area opaquely, so only the page itself shows whether it was drawn:
    // as the operator finds it once the pad is closed (but for the gauge's trail, which moves on its
    // own timer), not an empty background.
    const QImage afterThePad = const_cast<TfrmMainView*>(startPage)->grab().toImage();
    // The loops below take their bounds from the first picture and read both, so the sizes have to
    // agree.
    ASSERT_EQ(underThePad.size(), afterThePad.size());
    QSet<QRgb> colours;
    qsizetype differing = 0;
    for (int y = 0; y < underThePad.height(); ++y)
        for (int x = 0; x < underThePad.width(); ++x) {
            // An undrawn page would be a plain surface with hardly any colours, while two equal
            // empty pictures would pass the comparison alone. Hence both measures.
            colours.insert(underThePad.pixel(x, y));
            differing += underThePad.pixel(x, y) != afterThePad.pixel(x, y);
        }
    EXPECT_GT(colours.size(), 3) << "the gauge and the boxes are drawn under the pad";
    // The share of differing pixels, in floating point because whole numbers would divide to 0. On
    // a page of 1000 by 600, 11,999 differing pixels would pass and 12,000 would not.
    EXPECT_LT(double(differing) / (double(underThePad.width()) * underThePad.height()), 0.02);
}

TEST_F(FormmainFixture, RefreshReachesShownPagesAndTheHiddenUnlockButton)
{
    writeWindows1251File(files.programIni, "[TIMER_INTERVAL]\r\nUPDATE=20\r\n");
    auto main = start();
    // Has no parent and is not shown, as the name of the test says: it must get the refresh
    // although it is hidden.
    RefreshCounter unlock;
    main->SetUnlockForm(&unlock);
    main->show();
    MonitorPage* summary = main->page(QStringLiteral("Сводка"));
    int summaryRefreshes = 0;
    struct Filter : QObject {
        int* n;
        explicit Filter(int* c) : n(c) {}
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == kRefreshEvent)
                ++*n;
            // False lets the event go on to the page, so counting does not stop its refresh.
            return false;
        }
    } filter(&summaryRefreshes);
    summary->installEventFilter(&filter);
    main->ShowPage(QStringLiteral("Главное"));

    // The button serves as the clock: after its three refreshes the ticks are known to run, so a
    // count of 0 for the summary means that it was passed over.
    ASSERT_TRUE(waitFor([&] { return unlock.count >= 3; }, 3000));
    EXPECT_FALSE(unlock.isVisible());
    EXPECT_EQ(summaryRefreshes, 0) << "a hidden page gets no refresh";

    main->ShowPage(QStringLiteral("Сводка"));
    EXPECT_TRUE(waitFor([&] { return summaryRefreshes >= 2; }, 3000));
    summary->removeEventFilter(&filter);
    // unlock is declared after the form and is destroyed before it, so the form must let go of the
    // pointer first.
    main->SetUnlockForm(nullptr);
}

TEST_F(FormmainFixture, ReceiveTimeOutsAreCheckedFromTheEventLoop)
{
    writeWindows1251File(files.programIni, "[SERVER_1]\r\nPORT=" + std::to_string(testsupport::freePort()) +
                                               "\r\n[COMMON]\r\nRECEIVE_TIMEOUT=1000\r\n" +
                                               test::floatParams(1, 50, 0));
    auto main = start();
    // The last of fifty parameters, so the check has to get as far as the end of the model.
    qel::TQelParam* last = main->qelManager()->GetObj(50u);
    ASSERT_NE(last, nullptr);
    // After the cycle's first close, which marks every value lost; the next comes seconds later.
    ASSERT_TRUE(waitFor([&] { return main->linkStep() == LinkStep::Connect; }, 3000));
    std::vector<std::uint8_t> block;
    // bit_cast carries the bit pattern of the float, 0x3FC00000 for 1.5; a plain conversion would
    // send the whole number 1.
    qel::appendQelMsg(block, {last->DataKey, std::bit_cast<std::uint32_t>(1.5f)});
    // Hands the block straight to the model, as no data server runs here.
    main->qelManager()->SetData(block);
    ASSERT_TRUE(last->Valid);
    ASSERT_EQ(last->ZoneIndex, 0);
    // The time-out is 1000 ms, which leaves 800 ms for the check to notice it. Nothing but waiting
    // happens here, so the zone can change only through the form's own events.
    EXPECT_TRUE(waitFor([&] { return last->ZoneIndex == -1; }, 1800));
    EXPECT_TRUE(last->Valid) << "a time-out clears only the zone";
}

// A page that still reads the model while it is destroyed, as bound controls may.
class ModelReadingPage final : public MonitorPage {
public:
    ModelReadingPage(TfrmMain& main, std::size_t* seen)
        : MonitorPage(QStringLiteral("Проба"), main.pCenter()), m_main(main), m_seen(seen)
    {
    }
    // Goes through the form to the model, so the form must still hold its manager when it destroys
    // its pages.
    ~ModelReadingPage() override { *m_seen = m_main.qelManager()->Objects().size(); }

protected:
    void refreshPage() override {}

private:
    const TfrmMain& m_main;
    // Points to a variable of the test that outlives the page, since it is written in the
    // destructor.
    std::size_t* m_seen;
};

TEST_F(FormmainFixture, PagesGoBeforeTheModelTheyPointInto)
{
    writeWindows1251File(files.programIni, test::floatParams(1, 7, 0));
    std::size_t seen = 0;
    {
        auto main = start();
        // The form takes ownership of the page, so leaving this block destroys the page together
        // with the form.
        main->addPage(std::make_unique<ModelReadingPage>(*main, &seen));
    }
    // Would still be 0 if the page's destructor had not run, and 7 only if the model was whole
    // when it did.
    EXPECT_EQ(seen, 7u);
}

TEST_F(FormmainFixture, StartsOnTheMainPageWhoseChoicesOutliveTheProgram)
{
    writeWindows1251File(files.programIni, test::floatParams(1, 12, qel::epSelectable));
    {
        auto main = start();
        auto* page = dynamic_cast<TfrmMainView*>(main->page(QStringLiteral("Главное")));
        ASSERT_NE(page, nullptr);
        // The form itself is not shown, so isVisible() would be false; this asks whether the page
        // would show along with it.
        EXPECT_TRUE(page->isVisibleTo(main.get()));
        EXPECT_EQ(page->parentWidget(), main->pCenter());
        // Object 9 exists, as the model runs from 1 to 12. The choice is not saved by hand: the
        // end of the block destroys the page, and the second start has to find it.
        page->panel(QStringLiteral("QelPanel16"))->SetQelObjId(9);
    }
    auto main = start();
    auto* page = dynamic_cast<TfrmMainView*>(main->page(QStringLiteral("Главное")));
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(page->panel(QStringLiteral("QelPanel16"))->QelObjId(), 9u) << "saved when the page went";
    // A panel left alone in the first run, to show that the saved choice changed only its own
    // panel.
    EXPECT_EQ(page->panel(QStringLiteral("QelPanel14"))->QelObjId(), 6u);
}

TEST_F(FormmainFixture, PagePasswordsComeFromTheProgramIni)
{
    writeWindows1251File(files.programIni, "[PASSWORDS]\r\n" + pagePasswordIniLine(PagePassword::System, "1111") +
                                               "\r\n" + test::floatParams(1, 1, 0));
    auto main = start();
    EXPECT_TRUE(pagePasswordMatches(main->pagePasswords().system, "1111"));
    // The setting replaces the default instead of adding a second password beside it.
    EXPECT_FALSE(pagePasswordMatches(main->pagePasswords().system, "5821"));
    EXPECT_TRUE(pagePasswordMatches(main->pagePasswords().engineering, "9164")) << "no setting: the default";
}

} // namespace
} // namespace monitor
