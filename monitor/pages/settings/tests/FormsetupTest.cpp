/*
 * Drives the settings page through real panel presses and answered dialogs, against a model loaded
 * from a temporary ini file and a clock that moves only when a test moves it. start() loads the
 * model, makes the page and shows it. Tests then feed parameter values into the model, send a
 * refresh event so the page shows them, and check panel texts, the tick box or the queued writes.
 * Nothing the page shows is checked before such a refresh, except right after a press.
 */
#include "monitor/pages/settings/CheckPicture.h"
#include "monitor/pages/settings/Formsetup.h"
#include "monitor/pages/settings/tests/InputAnswers.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/LayoutCheck.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/ModelValues.h"
#include "monitor/testing/QueuedWrite.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <memory>

namespace monitor {
namespace {

using test::press;
using test::withAnswers;

// The interlock parameters 32 to 37 and 76 to 79 with VAL_MIN 0 and VAL_MAX 120, the control
// word 72 and the state 86; lastId cuts the model short.
std::string interlockModel(int lastId = 86)
{
    // Ids run from 1 without gaps, so a lastId of 70 keeps the limits 32 to 37 but drops 72, 76 to
    // 79 and 86.
    std::string ini;
    for (int id = 1; id <= lastId; ++id) {
        if (id == 72 || id == 86)
            ini += test::wordParam(id);
        else
            ini += test::floatParams(id, id, 0) + "VAL_MIN=0\r\nVAL_MAX=120\r\n";
    }
    return ini;
}

// Members are destroyed in reverse order, so the page goes first, while the form, clock and center
// widget it was made with still exist. The application reference comes first because a QWidget
// such as center can't be constructed before a QApplication exists.
struct SetupFixture : ::testing::Test {
    void start(int lastId = 86)
    {
        // The model must be loaded before the page is made, and the page is made at tick 5000,
        // from which its switch's hold-off counts.
        form.load(dir.writeWindows1251("model.ini", interlockModel(lastId)));
        center.setGeometry(0, 48, 1024, 656);
        page = std::make_unique<TfrmSetup>(form, QStringLiteral("Установки"), &center, clock);
        center.show();
        page->show();
    }
    qel::TQelManager& model() { return *form.qelManager(); }
    void refresh()
    {
        // sendEvent delivers synchronously, so the page has handled the refresh by the time this
        // returns.
        QEvent e(kRefreshEvent);
        QCoreApplication::sendEvent(page.get(), &e);
    }
    // Presses the panel; whether its dialog took text.
    bool enter(const char* panel, const char* text)
    {
        return test::enterInput([&] { press(page->panel(QString::fromUtf8(panel))); }, text);
    }

    QApplication& app = test::testApp();
    testsupport::TempDir dir{"monitor_setup_page"};
    platform::ManualClock clock{5000};
    test::FakeMainForm form;
    QWidget center;
    std::unique_ptr<TfrmSetup> page;
};

TEST_F(SetupFixture, TheTableMakesThePage)
{
    // start() is not called here: the page under test comes from the table, and the unique_ptr
    // deletes it before the fixture's center goes.
    form.load(dir.writeWindows1251("model.ini", interlockModel()));
    std::unique_ptr<TfrmSetup> fromTable(test::pageFromTable<TfrmSetup>(form, "Установки", &center));
    EXPECT_NE(fromTable, nullptr);
}

TEST_F(SetupFixture, ALoadMinimumStaysBelowTheCurrentMaximumAndIsSent)
{
    start();
    test::receiveFloat(model(), 32, 50.0f);
    EXPECT_TRUE(enter("QelPanel1", "0"));
    EXPECT_FALSE(enter("QelPanel1", "50"));
    // The accepted 0 has already queued a write. Reloading the model drops it, so that the single
    // write expected below can only come from 49.9. It also drops the value of 32, which has to be
    // received again before the pad will open.
    model().Clear();
    model().SetIniFile(dir.file("model.ini"));
    test::receiveFloat(model(), 32, 50.0f);
    EXPECT_TRUE(enter("QelPanel1", "49.9"));
    test::expectOneQueuedWrite(model(), 33, static_cast<std::int32_t>(qel::bitsFromFloat(49.9f)));
}

// The pad opens with the minimum in force, or empty while the controller has reported none.
TEST_F(SetupFixture, TheLimitsPadOpensWithTheLimitInForce)
{
    start();
    test::receiveFloat(model(), 32, 50.0f);
    QString opened;
    // Empty text leaves OK disabled, so the answer closes the dialog and returns false, yet the
    // opening text has been captured by then.
    EXPECT_FALSE(test::enterInput([&] { press(page->panel(QStringLiteral("QelPanel1"))); }, "", nullptr, &opened));
    EXPECT_EQ(opened, QString());
    test::receiveFloat(model(), 33, 12.5f);
    EXPECT_TRUE(test::enterInput([&] { press(page->panel(QStringLiteral("QelPanel1"))); }, "12.5", nullptr, &opened));
    EXPECT_EQ(opened, QStringLiteral("12.5"));
}

TEST_F(SetupFixture, EachPanelShowsItsParameterAndOpensOnlyWithAValidPartner)
{
    start();
    struct Case {
        const char* panel;
        std::uint32_t id;
        std::uint32_t partner; // 0: a plain edit
    };
    const Case cases[] = {{"QelPanel1", 33, 32},  {"QelPanel2", 32, 33}, {"QelPanel20", 78, 77}, {"QelPanel21", 77, 78},
                          {"QelPanel24", 76, 0},  {"QelPanel23", 79, 0}, {"QelPanel6", 35, 34},  {"QelPanel8", 34, 35},
                          {"QelPanel10", 37, 36}, {"QelPanel12", 36, 37}};
    // No value has been received at this point, so every panel with a partner must stay shut,
    // while the plain edits 76 and 79 open and take 120.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        ASSERT_NE(page->panel(c.panel), nullptr);
        EXPECT_EQ(page->panel(c.panel)->QelObjId(), c.id);
        if (c.partner != 0)
            withAnswers({}, [&] { press(page->panel(c.panel)); }); // no partner value: no dialog
        else
            EXPECT_TRUE(enter(c.panel, "120"));
    }
    // Several panels share one parameter: 33 appears on QelPanel1, pMinPlant and QelPanel27, for
    // example.
    for (const auto& [plant, id] : {std::pair{"pMinPlant", 33u},
                                    {"pMaxPlant", 32u},
                                    {"QelPanel27", 33u},
                                    {"QelPanel26", 32u},
                                    {"QelPanel14", 35u},
                                    {"QelPanel13", 34u},
                                    {"QelPanel16", 37u},
                                    {"QelPanel15", 36u}})
        EXPECT_EQ(page->panel(plant)->QelObjId(), id) << plant;
    test::receiveFloat(model(), 33, 2.5f);
    refresh();
    EXPECT_EQ(page->panel("QelPanel1")->Text(), QStringLiteral("2.50 бар"));
    // Nothing was received for 32 in this test, and its panel reads 120, the VAL_MAX of the model.
    EXPECT_EQ(page->panel("pMaxPlant")->Text(), QStringLiteral("120 бар"));
}

// On the 1024-pixel screen with every limit at its widest: each control inside the page, none
// over another, every text whole on one line.
TEST_F(SetupFixture, TheLayoutFitsThePageWithNothingOverlapping)
{
    start();
    // The control word 72 is skipped because it isn't a float. The text of -120 is the widest: a
    // sign, three digits and two decimals.
    for (int id = 32; id <= 79; ++id)
        if (model().GetObj(std::uint32_t(id)) && id != 72)
            test::receiveFloat(model(), std::uint32_t(id), -120.0f);
    refresh();
    // Makes sure the wide text is really shown; with shorter texts the layout check below would
    // prove little.
    ASSERT_EQ(page->panel("QelPanel12")->Text(), QStringLiteral("-120.00 бар"));
    EXPECT_EQ(test::layoutFaults(*page), std::vector<std::string>{});
}

TEST_F(SetupFixture, APanelWhoseParameterIsMissingOpensNothing)
{
    // Cutting the model at 70 leaves out 76 and 79, the parameters of the two panels pressed here.
    start(70);
    withAnswers({}, [&] { press(page->panel("QelPanel24")); });
    withAnswers({}, [&] { press(page->panel("QelPanel23")); });
}

TEST_F(SetupFixture, TheSwitchFollowsTheStateAfterTheHoldOffAndSendsTheControlWord)
{
    start();
    // Bit 17 is the one the switch changes in the control word, so clearing it from 0x00020000
    // leaves the 0 expected below.
    test::receiveRaw(model(), 72, 0x0002'0000u);
    test::receiveRaw(model(), 86, 1);
    refresh();
    EXPECT_FALSE(page->imMax->known()) << "held off";
    // The hold-off lasts 100 ms from the making of the page: at tick 5000 the state is ignored, at
    // 5100 it is taken.
    clock.advance(100);
    refresh();
    EXPECT_TRUE(page->imMax->known());
    EXPECT_TRUE(page->imMax->ticked());
    page->imMaxMouseUp();
    EXPECT_FALSE(page->imMax->ticked());
    test::expectOneQueuedWrite(model(), 72, 0);
    // Once the hold-off after the press is over, the state is still 1, the same as when last
    // shown. The box follows changes of the state, so it stays empty.
    clock.advance(100);
    refresh();
    EXPECT_FALSE(page->imMax->ticked()) << "the state still says on, as the box last showed";
}

TEST_F(SetupFixture, WhileTheLinkIsDownTheSwitchDoesNothing)
{
    start();
    // Waits out the hold-off, so that the missing state alone explains why the press does nothing.
    clock.advance(100);
    page->imMaxMouseUp();
    refresh();
    EXPECT_FALSE(page->imMax->known()) << "no state is shown as none, not as off";
    EXPECT_TRUE(model().Sdos().empty());
}

} // namespace
} // namespace monitor
