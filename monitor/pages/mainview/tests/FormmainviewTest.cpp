#include "monitor/dialogs/Formlist.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/dialogs/ListGrid.h"
#include "monitor/pages/PageTable.h"
#include "monitor/pages/base/MainForm.h"
#include "monitor/pages/mainview/Formmainview.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/QueuedWrite.h"
#include "monitor/testing/TestApp.h"
#include "platform/ini/IniFile.h"
#include "qel/controls/Qelgauge.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace monitor {
namespace {

using test::press;

// Objects 1..12 to choose from, then the rest of the machine's numbers up to the command word.
std::string model() { return test::floatParams(1, 12, qel::epSelectable) + test::floatParams(13, 60, 0); }

struct MainViewFixture : ::testing::Test {
    MainViewFixture()
    {
        form.load(dir.writeWindows1251("JomMonitor.ini", model()));
        form.files.settingsFile = dir.file("JomMonitor.cfg");
    }

    // The page from the page table, as the main form makes it.
    std::unique_ptr<TfrmMainView> makePage()
    {
        std::unique_ptr<TfrmMainView> page(test::pageFromTable<TfrmMainView>(form, "Главное", &center));
        center.show();
        page->show();
        return page;
    }

    void receive(std::uint32_t id, float value)
    {
        std::vector<std::uint8_t> block;
        qel::appendQelMsg(block, {form.qelManager()->GetObj(id)->DataKey, std::bit_cast<std::uint32_t>(value)});
        form.qelManager()->SetData(block);
    }

    static void refresh(TfrmMainView& page)
    {
        QEvent e(kRefreshEvent);
        QCoreApplication::sendEvent(&page, &e);
    }

    QApplication& app = test::testApp(); // before the widgets
    testsupport::TempDir dir{"monitor_mainview"};
    test::FakeMainForm form;
    QWidget center; // goes after the page, which may be freed first
};

const char* const kBoxChildren[8][3] = {
    {"QelPanel14", "QelPanel15", "QelPanel16"}, {"QelPanel10", "QelPanel11", "QelPanel12"},
    {"QelPanel2", "QelPanel3", "QelPanel4"},    {"QelPanel6", "QelPanel7", "QelPanel8"},
    {"QelPanel27", "QelPanel28", "QelPanel29"}, {"QelPanel19", "QelPanel20", "QelPanel21"},
    {"QelPanel23", "QelPanel24", "QelPanel25"}, {"QelPanel9", "QelPanel13", "QelPanel17"},
};

TEST_F(MainViewFixture, FirstStartShowsObjectSixInEveryBoxAndNoValues)
{
    center.resize(1024, 656);
    auto page = makePage();
    receive(6, 11.5f);
    refresh(*page);
    ASSERT_EQ(page->boxes.size(), 8u);
    for (std::size_t b = 0; b < 8; ++b) {
        SCOPED_TRACE(b + 1);
        EXPECT_EQ(page->boxes[b]->objectName(), QStringLiteral("Pan%1").arg(b + 1));
        EXPECT_EQ(page->panel(kBoxChildren[b][0])->parentWidget(), page->boxes[b]);
        EXPECT_EQ(page->panel(kBoxChildren[b][0])->Text(), QStringLiteral("Канал 6"));
        EXPECT_TRUE(page->panel(kBoxChildren[b][1])->Text().isEmpty());
        EXPECT_EQ(page->panel(kBoxChildren[b][2])->Text(), QStringLiteral("--")) << "no parameter, no value";
    }
    EXPECT_EQ(page->QelGauge1->geometry(), QRect(242, 4, 542, 484));
    EXPECT_EQ(page->panel("Pan7")->geometry(), QRect(790, 336, 230, 150));
    EXPECT_EQ(page->panel("QelPanel7")->height(), 30) << "Pan4's unit strip";
    EXPECT_EQ(page->panel("QelPanel3")->height(), 34) << "Pan3's unit strip";
}

TEST_F(MainViewFixture, SpeedArrowsFollowTheDirection)
{
    auto page = makePage();
    struct Case {
        float speed;
        bool valid;
        bool up;
        bool down;
    };
    for (const Case& c : {Case{-0.5f, true, true, false}, Case{0.5f, true, false, true}, Case{0.0f, true, false, false},
                          Case{-0.5f, true, true, false}, Case{0.5f, false, false, false}}) {
        SCOPED_TRACE(c.speed);
        receive(5, c.speed);
        if (!c.valid)
            form.qelManager()->DisablePdo();
        refresh(*page);
        EXPECT_EQ(page->imUp->isVisibleTo(page.get()), c.up);
        EXPECT_EQ(page->imDown->isVisibleTo(page.get()), c.down);
    }
}

TEST_F(MainViewFixture, ZeroingUpToFiftyMetres)
{
    auto page = makePage();
    EXPECT_FALSE(page->zeroButton().allowed()) << "nothing before the first refresh";
    struct Case {
        float depth;
        bool valid;
        bool allowed;
    };
    for (const Case& c :
         {Case{50.0f, true, true}, Case{50.01f, true, false}, Case{12.0f, true, true}, Case{12.0f, false, false}}) {
        SCOPED_TRACE(c.depth);
        receive(4, c.depth);
        if (!c.valid)
            form.qelManager()->DisablePdo();
        refresh(*page);
        EXPECT_EQ(page->zeroButton().allowed(), c.allowed);
        EXPECT_EQ(page->zeroButton().look(), c.allowed ? ZeroButton::Look::Normal : ZeroButton::Look::Unavailable);
    }
    page->imResetMouseDown();
    page->imResetMouseUp(); // not allowed: no question
    EXPECT_TRUE(form.qelManager()->Sdos().empty());
}

TEST_F(MainViewFixture, OnlyYesQueuesTheZeroCommand)
{
    auto page = makePage();
    receive(4, 30.0f);
    refresh(*page);
    qel::TQelPanel* TfrmMsg::*const answers[] = {&TfrmMsg::pNo, &TfrmMsg::pCancel, &TfrmMsg::pClose, &TfrmMsg::pOk};
    for (auto answer : answers) {
        page->imResetMouseDown();
        EXPECT_EQ(page->zeroButton().look(), ZeroButton::Look::Pressed);
        test::withAnswers({test::answerOf<TfrmMsg>([answer](TfrmMsg& box) {
                              EXPECT_EQ(box.pCaption->Text(), QStringLiteral("  Установка параметров"));
                              EXPECT_EQ(box.pBody->Text(),
                                        QStringLiteral("Установить нулевые значения для нагрузки и глубины?"));
                              EXPECT_EQ(box.geometry().size(), QSize(542, 482));
                              press(box.*answer);
                          })},
                          [&] { page->imResetMouseUp(); });
        EXPECT_EQ(page->zeroButton().look(), ZeroButton::Look::Normal);
        if (answer != &TfrmMsg::pOk) {
            EXPECT_TRUE(form.qelManager()->Sdos().empty());
        }
    }
    test::expectOneQueuedWrite(*form.qelManager(), 60u, 1);
}

TEST_F(MainViewFixture, ChoosingRebindsTheBoxAndSurvivesARestart)
{
    auto page = makePage();
    // The value field of Pan1: the whole box takes the parameter.
    test::withAnswers({test::answerOf<TfrmList>([](TfrmList& list) {
                          EXPECT_EQ(list.pCaption->Text(), QStringLiteral("  Выбор параметра для отображения"));
                          EXPECT_EQ(list.gList->rowCount(), 12);
                          EXPECT_EQ(list.gList->selectedRow(), 0);
                          EXPECT_EQ(list.size(), QSize(542, 484));
                          list.gList->setSelectedRow(11);
                          press(list.panOK);
                      })},
                      [&] { page->Pan1MouseUp(page->panel("QelPanel16")); });
    for (const char* name : {"QelPanel14", "QelPanel15", "QelPanel16"})
        EXPECT_EQ(page->panel(name)->QelObjId(), 12u) << name;
    EXPECT_EQ(page->panel("Pan1")->QelObjId(), 0u) << "the box itself keeps its id";
    EXPECT_EQ(page->panel("QelPanel10")->QelObjId(), 6u) << "other boxes stay";

    // A touch on a box itself rebinds only the box.
    test::withAnswers({test::answerOf<TfrmList>([](TfrmList& list) {
                          list.gList->setSelectedRow(2);
                          press(list.panOK);
                      })},
                      [&] { page->Pan1MouseUp(page->panel("Pan5")); });
    EXPECT_EQ(page->panel("Pan5")->QelObjId(), 3u);
    EXPECT_EQ(page->panel("QelPanel27")->QelObjId(), 6u);

    receive(12, 4.25f);
    refresh(*page);
    EXPECT_EQ(page->panel("QelPanel14")->Text(), QStringLiteral("Канал 12"));
    EXPECT_EQ(page->panel("QelPanel15")->Text(), QStringLiteral("бар"));
    EXPECT_EQ(page->panel("QelPanel16")->Text(), QStringLiteral("4.25"));

    page.reset();
    auto again = makePage();
    EXPECT_EQ(again->panel("QelPanel16")->QelObjId(), 12u);
    EXPECT_EQ(again->panel("Pan5")->QelObjId(), 3u);
    EXPECT_EQ(again->panel("pSpeedValue")->QelObjId(), 5u);
    EXPECT_EQ(platform::IniFile(form.files.settingsFile).readSection("MAIN_VIEW").size(), 8u + 24u + 4u + 1u);
}

// A box whose stored choice the model cannot hold shows no parameter at all, not one
// parameter's value under another's name; the other boxes keep theirs.
TEST_F(MainViewFixture, ABoxWithAChoiceOutsideTheModelShowsNoParameter)
{
    dir.writeWindows1251("JomMonitor.cfg", "[MAIN_VIEW]\r\nQelPanel6=9999\r\nQelPanel7=1\r\nQelPanel8=1\r\n"
                                           "QelPanel14=2\r\nQelPanel15=2\r\nQelPanel16=2\r\n");
    auto page = makePage();
    receive(1, 3.5f);
    receive(2, 4.5f);
    refresh(*page);
    for (const char* name : {"Pan4", "QelPanel6", "QelPanel7", "QelPanel8"})
        EXPECT_EQ(page->panel(name)->QelObjId(), 0u) << name;
    EXPECT_EQ(page->panel("QelPanel6")->Text(), QString());
    EXPECT_EQ(page->panel("QelPanel8")->Text(), QStringLiteral("--"));
    EXPECT_EQ(page->panel("QelPanel16")->Text(), QStringLiteral("4.50"));
}

// A model cut short is no reason to drop the operator's choices: they are kept, shown as "--"
// while the model lacks them, and written back as they were.
TEST_F(MainViewFixture, AModelCutShortKeepsTheChoices)
{
    form.load(dir.writeWindows1251("cut.ini", test::floatParams(1, 2, qel::epSelectable) +
                                                  test::floatParams(4, 9, qel::epSelectable)));
    ASSERT_TRUE(form.qelManager()->ParamsCutShort());
    dir.writeWindows1251("JomMonitor.cfg", "[MAIN_VIEW]\r\nQelPanel6=8\r\nQelPanel7=8\r\nQelPanel8=8\r\n");
    auto page = makePage();
    refresh(*page);
    EXPECT_EQ(page->panel("QelPanel8")->QelObjId(), 8u);
    EXPECT_EQ(page->panel("QelPanel8")->Text(), QStringLiteral("--"));
    page.reset();
    EXPECT_EQ(platform::IniFile(form.files.settingsFile).readInteger("MAIN_VIEW", "QelPanel8", 0), 8);
}

TEST_F(MainViewFixture, OfTwoParametersOfOneNameTheChosenRowIsTheOneBound)
{
    std::string twins = test::floatParams(12, 12, qel::epSelectable);
    twins.replace(twins.find("NAME=Канал 12"), std::string("NAME=Канал 12").size(), "NAME=Канал 11");
    form.qelManager()->SetIniFile(dir.writeWindows1251("twins.ini", test::floatParams(1, 11, qel::epSelectable) +
                                                                        twins + test::floatParams(13, 60, 0)));
    auto page = makePage();
    test::withAnswers({test::answerOf<TfrmList>([](TfrmList& list) {
                          list.gList->setSelectedRow(11); // the second "Канал 11"
                          press(list.panOK);
                      })},
                      [&] { page->Pan1MouseUp(page->panel("QelPanel16")); });
    EXPECT_EQ(page->panel("QelPanel16")->QelObjId(), 12u);
}

TEST_F(MainViewFixture, CancelOrAnUnknownNameChangesNothingButRewritesTheSection)
{
    auto page = makePage();
    {
        platform::IniFile ini(form.files.settingsFile);
        ini.eraseSection("MAIN_VIEW");
    }
    const auto closeList = test::answerOf<TfrmList>([](TfrmList& list) { press(list.btnClose); });
    test::withAnswers({closeList}, [&] { page->Pan1MouseUp(page->panel("QelPanel2")); });
    EXPECT_EQ(page->panel("QelPanel2")->QelObjId(), 6u);
    EXPECT_EQ(platform::IniFile(form.files.settingsFile).readInteger("MAIN_VIEW", "QelPanel2", -1), 6);

    test::withAnswers({test::answerOf<TfrmList>([](TfrmList& list) {
                          list.gList->setSelectedRow(-1);
                          press(list.panOK);
                      })},
                      [&] { page->Pan1MouseUp(page->panel("QelPanel2")); });
    EXPECT_EQ(page->panel("QelPanel2")->QelObjId(), 6u) << "OK with nothing chosen";
}

TEST_F(MainViewFixture, LiveValuesOnTheGaugeAndFields)
{
    center.resize(1024, 656);
    {
        platform::IniFile ini(form.files.settingsFile);
        for (int b = 0; b < 8; ++b)
            for (const char* child : kBoxChildren[b])
                ini.writeInteger("MAIN_VIEW", child, 7 + b % 5);
    }
    auto page = makePage();
    page->resize(1024, 656);
    for (std::uint32_t id = 7; id <= 11; ++id)
        receive(id, 10.0f * static_cast<float>(id) + 0.25f);
    receive(3, 120.0f);
    receive(4, 234.5f);
    receive(5, -12.5f);
    refresh(*page);
    for (int t = 0; t < 30; ++t)
        page->QelGauge1->TimerEvent(); // the trail fades
    EXPECT_EQ(page->QelGauge1->TargetPos(), 120.0);
    EXPECT_DOUBLE_EQ(page->QelGauge1->Motion().Angle(), -45.0 + 120.0 * 0.5);
    EXPECT_EQ(page->pDepthValue->Text(), QStringLiteral("234.50"));
    EXPECT_EQ(page->pSpeedUnit->Text(), QStringLiteral("бар"));
    EXPECT_TRUE(page->imUp->isVisibleTo(page.get()));
    EXPECT_EQ(page->zeroButton().look(), ZeroButton::Look::Unavailable);
    EXPECT_EQ(page->panel("QelPanel16")->Text(), QStringLiteral("70.25"));

    const QImage shot = page->grab().toImage();
    shot.save(QStringLiteral(QEL_SCREENSHOT_DIR "/main_page.png"));
    // The needle lies 15 degrees right of up from the pivot (271, 271) of the gauge, and not
    // where the value 0 would put it.
    const auto reddishAlong = [&](double degrees) {
        int count = 0;
        for (int r = 120; r <= 220; r += 10) {
            const double a = degrees * 3.14159265358979 / 180.0;
            const QColor c = shot.pixelColor(242 + 271 + static_cast<int>(std::lround(r * std::sin(a))),
                                             4 + 271 - static_cast<int>(std::lround(r * std::cos(a))));
            count += c.red() > 150 && c.green() < 120;
        }
        return count;
    };
    EXPECT_GE(reddishAlong(15.0), 10);
    EXPECT_EQ(reddishAlong(-45.0), 0);
}

} // namespace
} // namespace monitor
