// The top bar, the bottom bar and the menu page against a main form that records what they ask.
#include "monitor/core/settings/PagePasswords.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/dialogs/Formpass.h"
#include "monitor/pages/frame/Formbot.h"
#include "monitor/pages/frame/Formmainmenu.h"
#include "monitor/pages/frame/Formtop.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/HistoryEngine.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/TestApp.h"
#include "platform/ini/IniFile.h"
#include "qel/controls/Qelpanel.h"

#include <QLabel>
#include <QPlainTextEdit>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>

namespace monitor {
namespace {

struct BarsFixture : ::testing::Test {
    // The main form's three areas as the main form lays them out.
    BarsFixture()
    {
        // The heights 48, 656 and 64 add up to 768, so the areas fill the window without gaps. The
        // positions expected in the tests follow from these numbers.
        window.setGeometry(0, 0, 1024, 768);
        top.setGeometry(0, 0, 1024, 48);
        center.setGeometry(0, 48, 1024, 656);
        bottom.setGeometry(0, 704, 1024, 64);
        form.passwords = readPagePasswords(platform::IniFile("/nonexistent/JomMonitor.ini")); // the shipped ones
    }

    // Members are built in the order of their declaration, and Qt needs its application object
    // before the first widget, so this one stays above the widgets.
    QApplication& app = test::testApp();
    test::FakeMainForm form;
    QWidget window;
    // The three areas are children of window but also members. Declared after it, they are
    // destroyed first and take themselves off its child list, so window does not delete them a
    // second time.
    QWidget top{&window};
    QWidget center{&window};
    QWidget bottom{&window};
};

// isHidden() instead of isVisible(): a child of a window that was not shown is not visible even
// when its own picture is switched on.
bool shown(const QWidget* picture) { return !picture->isHidden(); }

// The icon follows the state of the engine the file page handed the form, not a copy of it, and
// stops blinking while the operation's records are lost.
TEST_F(BarsFixture, RecordIconFollowsTheRecordingEngine)
{
    TfrmTop bar(form, {}, &top);
    // From here the test calls the timer's handler itself; a tick of the running timer in between
    // would flip the blinking picture.
    bar.Timer1.stop();
    test::HistoryEngine history(*form.qelManager(), form.recorded);
    records::TFileStorage& engine = history.engine();
    const std::string operations = history.operationFolder();
    struct Step {
        std::function<void()> act;
        bool record;
        bool pause;
    };
    // Each step acts and then ticks the bar once. The expected pictures depend on the steps
    // before, so a step cannot be moved or dropped alone: after Record() the ticks give shown,
    // hidden, shown.
    const Step steps[] = {
        {[] {}, false, false}, // no engine on the form yet
        {[&] { form.SetStorage(&engine); }, false, false},
        {[&] { engine.NewOperation(); }, false, true},
        {[&] { ASSERT_TRUE(engine.Record()); }, true, false},
        {[] {}, false, false}, // blinking
        {[] {}, true, false},
        {[&] {
             // With its folder moved aside the engine loses its records at its next Tick(). The
             // picture was shown and now stays shown instead of going off.
             std::filesystem::rename(operations, operations + ".aside");
             engine.Tick();
         },
         true, false},
        {[] {}, true, false},
        {[&] { engine.Tick(); }, true, false}, // standing while the records are lost
        {[&] {
             // The folder is back and blinking resumes from a shown picture, which is why this
             // tick hides it.
             std::filesystem::rename(operations + ".aside", operations);
             engine.Tick();
         },
         false, false},
        {[] {}, true, false}, // blinking again
        {[&] { engine.Pause(); }, false, true},
        {[] {}, false, true},
        {[&] { engine.CloseOperation(false); }, false, false},
        {[&] { engine.NewOperation(); }, false, true},
        {[&] { form.SetStorage(nullptr); }, false, false},
    };
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        SCOPED_TRACE(i);
        // An ASSERT inside act leaves just the lambda; the loop still goes on to the tick and the
        // checks.
        steps[i].act();
        bar.Timer1Timer();
        EXPECT_EQ(shown(bar.imRecord), steps[i].record);
        EXPECT_EQ(shown(bar.imPause), steps[i].pause);
    }
}

TEST_F(BarsFixture, LinkAlarmCaptionAndClock)
{
    TfrmTop bar(form, {}, &top);
    bar.Timer1.stop();
    bar.Timer1Timer();
    EXPECT_TRUE(shown(bar.imDisconnect));
    EXPECT_FALSE(shown(bar.imConnect));
    EXPECT_FALSE(shown(bar.imAlarm));
    EXPECT_FALSE(bar.pTime->Text().isEmpty());
    // Day, month and year are parted by two blanks each, which makes two pairs.
    EXPECT_EQ(bar.pDate->Text().count(QStringLiteral("  ")), 2);

    // The bar reads the form at its tick, so the changed values show only after the next
    // Timer1Timer().
    form.connected = true;
    form.events = 3;
    bar.Timer1Timer();
    EXPECT_TRUE(shown(bar.imConnect));
    EXPECT_FALSE(shown(bar.imDisconnect));
    EXPECT_TRUE(shown(bar.imAlarm));

    window.setWindowTitle(QStringLiteral("Сообщения"));
    // The caption is taken from the window title at a refresh. sendEvent delivers the event before
    // it returns, so the text can be checked straight away.
    QEvent refresh(kRefreshEvent);
    QCoreApplication::sendEvent(&bar, &refresh);
    EXPECT_EQ(bar.pCaption->Text(), QStringLiteral("Сообщения"));
    EXPECT_EQ(bar.pCaption->x(), 3 * 89);
    EXPECT_EQ(bar.pDateTime->geometry(), QRect(1024 - 185, 0, 185, 48));
    // QRect::right() is the last pixel inside, here 837. The clock begins at 839, which leaves one
    // free pixel between the two.
    EXPECT_EQ(bar.QelPanel5->geometry().right(), 1024 - 185 - 2);
}

TEST_F(BarsFixture, PowerButtonAsksFirst)
{
    TfrmTop bar(form, {}, &top);
    // The counter of the form is not reset between the rounds, so "no" has to come first: it must
    // leave 0, and "yes" then makes it 1.
    for (const bool yes : {false, true}) {
        QString question;
        // The answer is handed over together with the press, as the question comes up during the
        // press and has to be answered there.
        test::withAnswers({test::answerOf<TfrmMsg>([&](TfrmMsg& box) {
                              question = box.pCaption->Text().trimmed() + "|" + box.pBody->Text();
                              test::press(yes ? box.pOk : box.pNo);
                          })},
                          [&] { test::press(bar.QelPanel1); });
        EXPECT_EQ(question, QStringLiteral("Выключение|Завершить работу ?"));
        EXPECT_EQ(form.powerOffs, yes ? 1 : 0);
    }
}

TEST_F(BarsFixture, BottomBarSharesItsWidthAndShowsThePageOfEachButton)
{
    TfrmBot bar(form, {}, &bottom);
    // Six buttons have seven gaps of 8, which is 56. (1024 - 56) / 6 gives 161 with 2 left over,
    // so the buttons start at 8, 177, 346 and so on, and the last one ends at 1014.
    const int w = (1024 - 56) / 6;
    QStringList texts;
    for (int i = 0; i < 6; ++i) {
        qel::TQelPanel* b = bar.buttons()[static_cast<std::size_t>(i)];
        EXPECT_EQ(b->geometry(), QRect(8 + i * (w + 8), 4, w, 56));
        texts << b->Text();
        test::press(b);
    }
    // The text of a button is also the name of the page it asks for, so one list serves both
    // checks.
    EXPECT_EQ(texts, QStringList({"Главное", "Сводка", "График", "Файл", "Сообщения", "Меню"}));
    EXPECT_EQ(form.shown, texts);
}

TEST_F(BarsFixture, MenuShowsPagesAndStartsTheWirelessNetwork)
{
    TfrmMainMenu menu(form, QStringLiteral("Меню"), &center);
    // A child shows only within a shown window, hence both calls.
    window.show();
    menu.show();
    EXPECT_TRUE(menu.pFile->isEnabled());
    QStringList lines;
    // The expected lines come from the page's own function, so the test holds whatever adapters
    // the machine has. The loopback address must be missing on each of them.
    TfrmMainMenu::ListAdapterAddresses(lines);
    EXPECT_EQ(menu.Memo1->toPlainText(), lines.join('\n'));
    EXPECT_FALSE(menu.Memo1->toPlainText().contains(QStringLiteral("127.0.0.1")));

    test::press(menu.button(QStringLiteral("Сводка")));
    test::press(menu.button(QStringLiteral("О программе")));
    test::press(menu.button(QStringLiteral("Включить WLAN")));
    // The wireless button asks for no page; it adds a start and nothing to the list of shown
    // pages.
    EXPECT_EQ(form.shown, QStringList({"Сводка", "О программе"}));
    EXPECT_EQ(form.wlanStarts, 1);
}

// The two guarded pages open with their own password only; "X" and the third "Сброс" leave the
// menu as it is.
TEST_F(BarsFixture, PasswordGateOfTheTwoGuardedPages)
{
    TfrmMainMenu menu(form, QStringLiteral("Меню"), &center);
    struct Case {
        const char* page;
        const char* digits;
        const char* ending; // "ok", "x" or "clear"
        bool opens;
    };
    // Besides the right password for each page, the rows try the password of the other page,
    // closing after the right digits, and clearing until the dialog gives up.
    const Case cases[] = {{"Система", "5821", "ok", true},
                          {"Инженерные настройки", "9164", "ok", true},
                          {"Инженерные настройки", "5821", "ok", false},
                          {"Система", "5821", "x", false},
                          {"Система", "1", "clear", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.page) + " " + c.digits + " " + c.ending);
        // One form serves all the rows, so the page opened by the row before is wiped here.
        form.shown.clear();
        int result = 0;
        QRect placed;
        const auto answer = test::answerOf<TfrmPass>([&](TfrmPass& pass) {
            placed = pass.geometry();
            // DigitClick takes the digit plus one: '0' is passed as 1 and '9' as 10.
            for (const char* d = c.digits; *d; ++d)
                pass.DigitClick(*d - '0' + 1);
            // When the digits leave the OK button disabled, an "ok" row falls through to the last
            // branch and closes the dialog with "X".
            if (std::string(c.ending) == "ok" && pass.pOK->isEnabled())
                test::press(pass.pOK);
            else if (std::string(c.ending) == "clear")
                for (int i = 0; i < 3 && pass.isVisible(); ++i)
                    pass.pClearClick();
            else
                test::press(pass.btnClose);
            // The result counts only once the dialog has closed. One that is still open gives 0,
            // which matches neither expected value, and is then closed so that the press that
            // opened it can return.
            result = pass.isVisible() ? 0 : pass.result();
            if (pass.isVisible())
                test::press(pass.btnClose);
        });
        test::withAnswers({answer}, [&] { test::press(menu.button(QString::fromUtf8(c.page))); });
        // The dialog covers the centre area exactly. It is placed in screen coordinates, so the
        // corner of the area is mapped to them first.
        EXPECT_EQ(placed, QRect(center.mapToGlobal(QPoint(0, 0)), center.size()));
        EXPECT_EQ(form.shown, c.opens ? QStringList{QString::fromUtf8(c.page)} : QStringList{});
        // 1 goes with an opened page, 8 with every other ending in the table.
        EXPECT_EQ(result, c.opens ? 1 : 8);
    }
}

} // namespace
} // namespace monitor
