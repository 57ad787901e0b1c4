/*
 * Runs the operator settings page against a small data-model file written to a temporary
 * directory. The fixture loads the file into a fake main form and shows the page; the tests then
 * press its controls and answer the list, input and message dialogs these open. Results are
 * checked in three places: the texts on the page, the parameter in memory, and the file loaded
 * again by a second manager. Sending the refresh event brings the limit texts up to date. The last
 * tests look at writes queued for the controller.
 */
#include "monitor/dialogs/Formlist.h"
#include "monitor/dialogs/Formmsg.h"
#include "monitor/dialogs/ListGrid.h"
#include "monitor/pages/settings/CheckPicture.h"
#include "monitor/pages/settings/Formparams.h"
#include "monitor/pages/settings/tests/InputAnswers.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/ModelValues.h"
#include "monitor/testing/QueuedWrite.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempDir.h"

#include <QLabel>

#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

namespace monitor {
namespace {

using test::answerOf;
using test::press;
using test::withAnswers;

// Starts a PARAM section whose PDO_PGN equals the id, so parameters don't share one; keys must
// bring its own line ends.
std::string param(int id, const std::string& keys)
{
    return "[PARAM_" + std::to_string(id) + "]\r\nPDO_SERVICE=1\r\nPDO_DEVICE=1\r\nPDO_PGN=" + std::to_string(id) +
           "\r\n" + keys;
}

// Selectable: 1 a FLOAT force with limits and units, 2 an INT16 count with limits and no unit,
// 3 without limits in a unit section the file lacks, 4 the depth, 24 to 27 the counters.
std::string settingsModel()
{
    // FORCE offers "кН" with factor 1 and "тс" with 0.1. NONE is listed but has no section, which
    // leaves an empty unit list for parameter 3. EXTRA=17 marks the parameters with operator
    // limits, EXTRA=1 a selectable one without. The fillers 5 to 23 and 28 to 59 are not
    // selectable, and word 60 receives the counters' reset commands.
    return "[UNIT_SECT]\r\nITEM0=FORCE\r\nITEM1=NONE\r\n[FORCE]\r\nNAME0=кН\r\nITEM0=1\r\nNAME1=тс\r\nITEM1=0.1\r\n" +
           param(1, "NAME=Нагрузка\r\nVAL_TYPE=FLOAT\r\nVAL_DEC_POINT=1\r\nEXTRA=17\r\nUNIT_SECTION=FORCE\r\n"
                    "UNIT_DEFAULT=кН\r\nUNIT_USER=кН\r\nVAL_MIN=0\r\nVAL_MAX=100\r\nZONE_LIM_0=20\r\nZONE_MSG_0=1\r\n"
                    "ZONE_LIM_1=80\r\nZONE_MSG_DEF=0\r\n") +
           param(2, "NAME=Ходы\r\nVAL_TYPE=INT16\r\nEXTRA=17\r\nUNIT_DEFAULT=NO\r\nVAL_MIN=0\r\nVAL_MAX=1000\r\n"
                    "ZONE_LIM_0=10\r\nZONE_LIM_1=500\r\nZONE_MSG_DEF=1\r\n") +
           param(3, "NAME=Скорость\r\nVAL_TYPE=FLOAT\r\nEXTRA=1\r\nUNIT_SECTION=NONE\r\nUNIT_DEFAULT=м/мин\r\n"
                    "UNIT_USER=м/мин\r\n") +
           param(4, "NAME=Глубина\r\nVAL_TYPE=FLOAT\r\nVAL_DEC_POINT=2\r\nEXTRA=1\r\nUNIT_DEFAULT=м\r\n") +
           test::floatParams(5, 23, 0) + test::floatParams(24, 27, qel::epSelectable) + test::floatParams(28, 59, 0) +
           test::wordParam(60);
}

// The rows of the parameter list, in the order of the model.
enum Row { Force, Count, Speed, Depth, Counter24 };

// The constructor writes the file, loads it into the form and then makes the page, so the page
// finds a filled model and starts on the first selectable parameter.
struct ParamsFixture : ::testing::Test {
    ParamsFixture()
    {
        path = dir.writeWindows1251("model.ini", settingsModel());
        form.load(path);
        center.setGeometry(0, 48, 1024, 656);
        page.reset(test::pageFromTable<TfrmParams>(form, "Настройки оператора", &center));
        center.show();
        page->show();
    }

    qel::TQelManager& model() { return *form.qelManager(); }
    // The id must be in the model: the pointer is dereferenced unchecked.
    qel::TQelObj& obj(std::uint32_t id) { return *model().GetObj(id); }

    // Picks a row through the list dialog as the operator would, so the page binds the parameter
    // by its own path.
    void choose(int row)
    {
        withAnswers({answerOf<TfrmList>([row](TfrmList& list) {
                        list.gList->setSelectedRow(row);
                        press(list.panOK);
                    })},
                    [&] { page->pParamSelectMouseUp(); });
    }
    void refresh()
    {
        QEvent e(kRefreshEvent);
        // sendEvent delivers before it returns, so the page is up to date when the next check
        // runs.
        QCoreApplication::sendEvent(page.get(), &e);
    }
    // What the data-model file holds now, loaded again.
    std::unique_ptr<qel::TQelManager> reloaded() const
    {
        // A fresh manager knows nothing of the changes in memory, so it shows what was really
        // written.
        auto m = std::make_unique<qel::TQelManager>();
        m->SetIniFile(path);
        return m;
    }

    QApplication& app = test::testApp();
    testsupport::TempDir dir{"monitor_params_page"};
    std::string path;
    test::FakeMainForm form;
    QWidget center;
    // Declared last and so destroyed first, ahead of its parent center and of the form it refers
    // to.
    std::unique_ptr<TfrmParams> page;
};

TEST_F(ParamsFixture, TheFirstParameterIsShownWithItsLimitsAndDecimals)
{
    refresh();
    EXPECT_EQ(page->pParamSelect->Text(), QStringLiteral("Нагрузка"));
    EXPECT_EQ(page->pUnitSelect->Text(), QStringLiteral("кН"));
    ASSERT_TRUE(page->Panel1->isVisible());
    EXPECT_EQ(page->pMin->Text(), QStringLiteral("20 кН"));
    EXPECT_EQ(page->pMax->Text(), QStringLiteral("80 кН"));
    EXPECT_EQ(page->pDecSelect->Text(), QStringLiteral("1"));
    // The tick follows zone 2, whose ZONE_MSG_DEF is 0, although zone 0 starts with its message
    // set.
    EXPECT_FALSE(page->imMax->ticked());
    EXPECT_FALSE(page->pAdd->isVisible());
}

TEST_F(ParamsFixture, ChoosingAParameterBindsTheRowsAndShowsWhatItHas)
{
    struct Case {
        Row row;
        std::uint32_t id;
        // True for Speed too, whose unit section is missing: its list opens empty. Count has
        // UNIT_DEFAULT=NO and a disabled panel.
        bool unitEnabled;
        bool limits;
        bool addShown;
        // The text beside the button goes with the depth; the counters show the button alone.
        bool addTextShown;
    };
    const Case cases[] = {
        {Count, 2, false, true, false, false}, {Speed, 3, true, false, false, false},
        {Depth, 4, true, false, true, true},   {Counter24, 24, false, false, true, false},
        {Force, 1, true, true, false, false},
    };
    // The cases run on one page, so each also checks that the rows of the choice before are hidden
    // again. Force comes last because the check after the loop expects it preselected.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        choose(c.row);
        EXPECT_EQ(page->m_LastIndex, c.row);
        for (qel::TQelPanel* p :
             {page->pParamSelect, page->pUnitSelect, page->pMin, page->pMax, page->pMinPlant, page->pMaxPlant})
            EXPECT_EQ(p->QelObjId(), c.id);
        EXPECT_EQ(page->pUnitSelect->isEnabled(), c.unitEnabled);
        EXPECT_EQ(page->Panel1->isVisible(), c.limits);
        EXPECT_EQ(page->pAdd->isVisible(), c.addShown);
        EXPECT_EQ(page->pAddText->isVisible(), c.addTextShown);
    }
    // The last choice is preselected next time; leaving the list changes nothing.
    withAnswers({answerOf<TfrmList>([](TfrmList& list) {
                    EXPECT_EQ(list.gList->selectedRow(), Force);
                    // Another row is selected but the dialog is closed without OK, so the page
                    // must stay on parameter 1.
                    list.gList->setSelectedRow(Count);
                    press(list.btnClose);
                })},
                [&] { page->pParamSelectMouseUp(); });
    EXPECT_EQ(page->pParamSelect->QelObjId(), 1u);
}

// An integer parameter's limits are its numbers: 50 stays 50 in the zones, in the file and on
// the page, and its zones follow.
TEST_F(ParamsFixture, IntegerLimitsAreStoredAsTheirValues)
{
    // The stored limits are 10 and 500 within 0 to 1000, so 50 fits below 500, and 700 then fits
    // above 50 and up to 1000.
    choose(Count);
    EXPECT_TRUE(test::enterInput([&] { page->pMinMouseUp(); }, "50"));
    EXPECT_DOUBLE_EQ(obj(2).Zones[0].Limit, 50.0);
    EXPECT_TRUE(test::enterInput([&] { page->pMaxMouseUp(); }, "700"));
    EXPECT_DOUBLE_EQ(obj(2).Zones[1].Limit, 700.0);
    refresh();
    // The trailing space stands before an empty unit.
    EXPECT_EQ(page->pMin->Text(), QStringLiteral("50 "));
    EXPECT_EQ(page->pMax->Text(), QStringLiteral("700 "));
    // The pad opens with the limit in force.
    QString opened;
    // Entering the limit in force again is accepted, as 50 is still below 700; opened receives the
    // text the pad started with.
    EXPECT_TRUE(test::enterInput([&] { page->pMinMouseUp(); }, "50", nullptr, &opened));
    EXPECT_EQ(opened, QStringLiteral("50"));
    EXPECT_TRUE(test::enterInput([&] { page->pMaxMouseUp(); }, "700", nullptr, &opened));
    EXPECT_EQ(opened, QStringLiteral("700"));

    // With limits 50 and 700, a value of 60 lies between them in zone 1 and 40 falls below into
    // zone 0.
    test::receiveRaw(model(), 2, 60);
    EXPECT_EQ(obj(2).ZoneIndex, 1);
    test::receiveRaw(model(), 2, 40);
    EXPECT_EQ(obj(2).ZoneIndex, 0);

    const auto again = reloaded();
    EXPECT_DOUBLE_EQ(again->GetObj(2u)->Zones[0].Limit, 50.0);
    EXPECT_DOUBLE_EQ(again->GetObj(2u)->Zones[1].Limit, 700.0);
}

TEST_F(ParamsFixture, LimitDialogsKeepTheirBounds)
{
    // The other limit is refused and the configured end accepted: 80 fails as a minimum where 79.5
    // passes, and 100 passes as a maximum where 101 fails.
    struct Case {
        bool minimum;
        const char* text;
        bool accepted;
    };
    // Min 0, Max 100, limits 20 and 80; the limits stay as they are between the cases.
    const Case cases[] = {
        {true, "0", true},    {true, "79.5", true},  {true, "80", false},  {true, "-1", false},
        {false, "20", false}, {false, "20.5", true}, {false, "100", true}, {false, "101", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // An accepted entry moves the limits, so they are put back first. With a minimum left at
        // 79.5, the maximum 20.5 would be refused.
        obj(1).Zones[0].Limit = 20;
        obj(1).Zones[1].Limit = 80;
        QString caption;
        const bool accepted =
            test::enterInput([&] { c.minimum ? page->pMinMouseUp() : page->pMaxMouseUp(); }, c.text, &caption);
        EXPECT_EQ(accepted, c.accepted);
        EXPECT_EQ(caption, c.minimum ? QStringLiteral("  Минимум оператора") : QStringLiteral("  Максимум оператора"));
    }
    // A parameter without limits opens no dialog.
    choose(Speed);
    // No answers are prepared, because no dialog may open.
    withAnswers({}, [&] { page->pMinMouseUp(); });
}

TEST_F(ParamsFixture, TheCheckBoxSetsAndClearsBothMessagesInTheFile)
{
    // Zone 0 starts set and zone 2 clear. The press goes by zone 2, so the first sets both and the
    // second clears both, rather than flipping each on its own.
    ASSERT_EQ(obj(1).Zones[0].Msg, 1);
    page->imMaxMouseUp();
    EXPECT_TRUE(page->imMax->ticked());
    EXPECT_EQ(obj(1).Zones[0].Msg, 1);
    EXPECT_EQ(obj(1).Zones[2].Msg, 1);
    page->imMaxMouseUp();
    EXPECT_FALSE(page->imMax->ticked());
    EXPECT_EQ(obj(1).Zones[0].Msg, 0);
    EXPECT_EQ(obj(1).Zones[2].Msg, 0);
    auto again = reloaded();
    EXPECT_EQ(again->GetObj(1u)->Zones[0].Msg, 0);
    EXPECT_EQ(again->GetObj(1u)->Zones[2].Msg, 0);

    // Shown as the chosen parameter has it.
    choose(Count);
    // Parameter 2 has ZONE_MSG_DEF=1 in the file.
    EXPECT_TRUE(page->imMax->ticked());
}

TEST_F(ParamsFixture, DecimalsZeroToTwoAreTakenAndKept)
{
    // The 3 is refused because the upper bound is excluded, so the 2 accepted before it remains in
    // force below.
    for (const auto& [text, accepted] : {std::pair{"0", true}, {"2", true}, {"3", false}}) {
        SCOPED_TRACE(text);
        EXPECT_EQ(test::enterInput([&] { page->pDecSelectMouseUp(); }, text), accepted);
    }
    EXPECT_EQ(obj(1).Format, "%.2f");
    EXPECT_EQ(page->pDecSelect->Text(), QStringLiteral("2"));
    test::receiveFloat(model(), 1, 12.345f);
    // The float nearest 12.345 lies slightly above it, so two decimals round up to 12.35.
    EXPECT_EQ(obj(1).ValueText, "12.35");
    EXPECT_EQ(reloaded()->GetObj(1u)->Format, "%.2f");

    // On an integer parameter the decimals go through the same formatter.
    choose(Count);
    EXPECT_TRUE(test::enterInput([&] { page->pDecSelectMouseUp(); }, "1"));
    // The low 16 bits, 0xFFF9, are -7 as an INT16; one decimal makes it "-7.0".
    test::receiveRaw(model(), 2, 0xFFFF'FFF9u);
    EXPECT_EQ(obj(2).ValueText, "-7.0");
    QString opened;
    EXPECT_TRUE(test::enterInput([&] { page->pDecSelectMouseUp(); }, "1", nullptr, &opened));
    EXPECT_EQ(opened, QStringLiteral("1")) << "the decimals in force";
}

// The decimals pad names the parameter whose decimals it sets, whichever is chosen.
TEST_F(ParamsFixture, TheDecimalsPadNamesTheChosenParameter)
{
    // The unit follows the name after a comma; Count has no unit and so no comma.
    const std::pair<Row, const char*> cases[] = {{Count, "Ходы"}, {Force, "Нагрузка, кН"}, {Speed, "Скорость, м/мин"}};
    for (const auto& [row, named] : cases) {
        SCOPED_TRACE(named);
        choose(row);
        QString shown;
        withAnswers({answerOf<TfrmInput>([&](TfrmInput& d) {
                        shown = d.pName->Text();
                        // Closed without OK, so no decimals change between the cases.
                        press(d.btnClose);
                    })},
                    [&] { page->pDecSelectMouseUp(); });
        EXPECT_EQ(shown.toStdString(), named);
    }
}

TEST_F(ParamsFixture, UnitChoiceSetsTheMultiplierAndIsKept)
{
    withAnswers({answerOf<TfrmList>([](TfrmList& list) {
                    EXPECT_EQ(list.pCaption->Text(), QStringLiteral("  Выбор единиц отображения параметра"));
                    EXPECT_EQ(list.gList->rowCount(), 2);
                    list.gList->setSelectedRow(1);
                    press(list.panOK);
                })},
                [&] { page->pUnitSelectMouseUp(); });
    EXPECT_EQ(obj(1).UnitUser, "тс");
    EXPECT_DOUBLE_EQ(obj(1).Multiplier, 0.1);
    refresh();
    EXPECT_EQ(page->pUnitSelect->Text(), QStringLiteral("тс"));
    // The stored limit stays 20 and just its display is scaled: 20 * 0.1 = 2.
    EXPECT_EQ(page->pMin->Text(), QStringLiteral("2 тс"));
    EXPECT_EQ(reloaded()->GetObj(1u)->UnitUser, "тс");

    // "X" changes nothing.
    withAnswers({answerOf<TfrmList>([](TfrmList& list) { press(list.btnClose); })},
                [&] { page->pUnitSelectMouseUp(); });
    EXPECT_EQ(obj(1).UnitUser, "тс");

    // An empty list and OK: no unit, multiplier 1, an empty UNIT_USER written.
    choose(Speed);
    withAnswers({answerOf<TfrmList>([](TfrmList& list) { press(list.panOK); })}, [&] { page->pUnitSelectMouseUp(); });
    EXPECT_EQ(obj(3).UnitUser, "");
    EXPECT_DOUBLE_EQ(obj(3).Multiplier, 1.0);
    EXPECT_EQ(reloaded()->GetObj(3u)->UnitUser, "");
    platform::IniFile file(path);
    // The key has to be present with an empty value, not left out of the file.
    EXPECT_TRUE(file.valueExists("PARAM_3", "UNIT_USER"));
}

// A change the data-model file cannot take (it may not grow by a byte here, as on a full disk)
// is told on the page, and holds for the run: the page shows it, the file keeps what it had.
TEST_F(ParamsFixture, AChangeThatCannotBeSavedIsToldOnThePageAndHoldsForTheRun)
{
    // Makes a dialog answer that types text and presses OK. The pointer is captured as it is, so
    // pass literals.
    const auto typed = [](const char* text) {
        return answerOf<TfrmInput>([text](TfrmInput& d) {
            d.edValue->setText(QString::fromUtf8(text));
            press(d.panOK);
        });
    };
    // One change made while the file cannot grow: the dialogs it opens, the action, and what page
    // and file must show afterwards.
    struct Case {
        const char* name;
        std::deque<test::ModalAnswers::Step> before; // the dialogs of the change itself
        std::function<void()> change;
        std::function<void()> shown; // the page with the change in force
    };
    // The cases build on each other in memory: the maximum of 70 is entered while the minimum is
    // already 30. The file keeps 20 and 80 throughout.
    const Case cases[] = {
        {"minimum",
         {typed("30")},
         [&] { page->pMinMouseUp(); },
         [&] {
             EXPECT_EQ(page->pMin->Text(), QStringLiteral("30 кН"));
             EXPECT_DOUBLE_EQ(reloaded()->GetObj(1u)->Zones[0].Limit, 20.0);
         }},
        {"maximum",
         {typed("70")},
         [&] { page->pMaxMouseUp(); },
         [&] {
             EXPECT_EQ(page->pMax->Text(), QStringLiteral("70 кН"));
             EXPECT_DOUBLE_EQ(reloaded()->GetObj(1u)->Zones[1].Limit, 80.0);
         }},
        {"messages",
         {},
         [&] { page->imMaxMouseUp(); },
         [&] {
             EXPECT_TRUE(page->imMax->ticked());
             EXPECT_EQ(reloaded()->GetObj(1u)->Zones[2].Msg, 0);
         }},
        {"decimals",
         {typed("2")},
         [&] { page->pDecSelectMouseUp(); },
         [&] {
             EXPECT_EQ(page->pDecSelect->Text(), QStringLiteral("2"));
             // The format from VAL_DEC_POINT=1, which the file still holds.
             EXPECT_EQ(reloaded()->GetObj(1u)->Format, "%.1f");
         }},
        // Last: the unit in force changes what the other cases type.
        {"unit",
         {answerOf<TfrmList>([](TfrmList& list) {
             list.gList->setSelectedRow(1);
             press(list.panOK);
         })},
         [&] { page->pUnitSelectMouseUp(); },
         [&] {
             EXPECT_EQ(page->pUnitSelect->Text(), QStringLiteral("тс"));
             EXPECT_EQ(reloaded()->GetObj(1u)->UnitUser, "кН");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Copied, since the case is const and the message box is added as the last dialog to
        // answer.
        std::deque<test::ModalAnswers::Step> steps = c.before;
        QString caption;
        QString told;
        steps.push_back(answerOf<TfrmMsg>([&](TfrmMsg& box) {
            caption = box.pCaption->Text();
            told = box.pBody->Text();
            press(box.pOk);
        }));
        {
            // The limit covers just this block, so it is lifted before the file is loaded again
            // and before the next case.
            const testsupport::FileSizeLimit full(16);
            ASSERT_TRUE(full.ok());
            withAnswers(steps, c.change);
        }
        EXPECT_EQ(caption, QStringLiteral("  Настройки оператора"));
        // The told text names the file and the system's reason; startsWith leaves open whatever
        // follows.
        EXPECT_TRUE(told.startsWith(QStringLiteral("Изменение не сохранено и действует до завершения программы:\n") +
                                    QString::fromStdString(path) + QStringLiteral(": File too large")))
            << told.toStdString();
        refresh();
        c.shown();
    }
    // Once the file can grow again, the next change is kept without a word.
    withAnswers({typed("4")}, [&] { page->pMinMouseUp(); });
    // Typed in "тс", whose multiplier is 0.1, so 4 is stored as 4 / 0.1 = 40.
    EXPECT_DOUBLE_EQ(reloaded()->GetObj(1u)->Zones[0].Limit, 40.0) << "4 тс";
}

TEST_F(ParamsFixture, CounterButtonsSendTheirResetCommands)
{
    // Counter id and the command its reset writes to the control word.
    const std::pair<int, std::int32_t> counters[] = {{24, 8}, {25, 2}, {26, 4}, {27, 16}};
    for (const auto& [id, command] : counters) {
        SCOPED_TRACE(id);
        // The model is emptied and loaded anew for each counter, because the check below expects a
        // single queued write.
        model().Clear();
        model().SetIniFile(path);
        // The counters follow one another in the list: 27 is row 4 + 3 = 7.
        choose(Counter24 + (id - 24));
        EXPECT_EQ(page->pAddBtn->Text(), QStringLiteral("Сброс"));
        press(page->pAddBtn);
        test::expectOneQueuedWrite(model(), 60u, command);
    }
}

TEST_F(ParamsFixture, TheDepthButtonShowsTheDepthAndSendsANewOne)
{
    choose(Depth);
    // VAL_DEC_POINT=2 turns the received 12.5 into "12.50" on the button.
    test::receiveFloat(model(), 4, 12.5f);
    refresh();
    EXPECT_EQ(page->pAddBtn->Text(), QStringLiteral("12.50"));
    EXPECT_TRUE(test::enterInput([&] { press(page->pAddBtn); }, "30"));
    // The new depth goes to the depth parameter itself, not to a command word, as the bits of the
    // float: 30 is 0x41F00000.
    test::expectOneQueuedWrite(model(), 4u, static_cast<std::int32_t>(qel::bitsFromFloat(30.0f)));
}

} // namespace
} // namespace monitor
