/*
 * Runs the analogue and frequency input pages through the same tests, and the depth sensor page
 * through its own. A table gives each input page's parameter numbers, channel count and list
 * title, and each pass builds the page on a freshly loaded model. Values are fed in as if the
 * controller had reported them, then a refresh makes the page show them. Choices go through the
 * real list and input dialogs, and the result is read from the model's queue of writes.
 */
#include "monitor/dialogs/Forminput.h"
#include "monitor/dialogs/Formlist.h"
#include "monitor/dialogs/ListGrid.h"
#include "monitor/pages/engineering/Formdepthsensor.h"
#include "monitor/pages/engineering/Forminputchannels.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/ModelIni.h"
#include "monitor/testing/ModelValues.h"
#include "monitor/testing/QueuedWrite.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"
#include "testsupport/TempDir.h"

#include <QLineEdit>

#include <gtest/gtest.h>

#include <memory>

namespace monitor {
namespace {

using test::answerOf;
using test::press;
using test::withAnswers;

// Parameters 1 to lastId, the channel selects and types as words, the rest FLOAT within 0..100;
// two analogue channels and one frequency input.
std::string inputModel(int lastId = 74)
{
    // Two analogue channels make 0 and 1 valid there, one frequency input only 0. The channel
    // counts in kPages have to follow these lists.
    std::string ini = "[ADC_LIST]\r\nITEM0=Датчик веса\r\nUNIT0=кН\r\nITEM1=Датчик давления\r\nUNIT1=МПа\r\n"
                      "[FREQIN_LIST]\r\nITEM0=Энкодер\r\nUNIT0=имп\r\n";
    for (int id = 1; id <= lastId; ++id) {
        if (id == 38 || id == 45 || id == 47 || id == 54)
            ini += test::wordParam(id);
        else
            ini += test::floatParams(id, id, 0) + "VAL_MIN=0\r\nVAL_MAX=100\r\n";
    }
    return ini;
}

// What differs between the two pages. The title is the dialog's caption, which has two blanks
// before the layout's text.
struct InputPageCase {
    const char* caption;
    std::uint32_t select;
    std::uint32_t type;
    std::uint32_t firstEditable;
    std::size_t channelCount;
    const char* title;
};

const InputPageCase kPages[] = {
    {"Аналоговые входы", 38, 45, 39, 2, "  Выбор канала АЦП для настройки"},
    {"Частотные входы", 47, 54, 48, 1, "  Выбор частотного входа для настройки"},
};

// Tests may build several pages in turn. Each make() writes and loads the model file again, so
// values and queued writes of the page before do not reach the next.
struct InputPagesFixture : ::testing::Test {
    // The default is the common base of both input pages, so a loop over kPages needs no page
    // type; the depth sensor page names its own.
    template <class Page = TfrmInputChannels>
    std::unique_ptr<Page> make(const char* caption, int lastId = 74)
    {
        form.load(dir.writeWindows1251("model.ini", inputModel(lastId)));
        center.setGeometry(0, 48, 1024, 656);
        std::unique_ptr<Page> page(test::pageFromTable<Page>(form, caption, &center));
        center.show();
        page->show();
        return page;
    }
    qel::TQelManager& model() { return *form.qelManager(); }
    static void refresh(QWidget& page)
    {
        QEvent e(kRefreshEvent);
        QCoreApplication::sendEvent(&page, &e);
    }
    // Answers the list that act opens: picks row (none: leaves with "X"); returns what it offered.
    struct Offered {
        QString title;
        int rows = 0;
        // Neither a row nor the -1 for no selection, so a list that never opened cannot pass for
        // one that did.
        int preselected = -2;
    };
    Offered pick(const std::function<void()>& act, std::optional<int> row)
    {
        Offered seen;
        withAnswers({answerOf<TfrmList>([&](TfrmList& list) {
                        // Read before a row is selected, so it is the selection the list opened
                        // with and not the one the test makes.
                        seen = {list.pCaption->Text(), list.gList->rowCount(), list.m_ItemIndex};
                        if (!row) {
                            press(list.btnClose);
                            return;
                        }
                        // Selecting a row alone writes nothing; the choice takes effect with OK.
                        list.gList->setSelectedRow(*row);
                        press(list.panOK);
                    })},
                    act);
        return seen;
    }

    QApplication& app = test::testApp();
    testsupport::TempDir dir{"monitor_input_pages"};
    test::FakeMainForm form;
    QWidget center;
};

TEST_F(InputPagesFixture, TheChannelShownIsTheControllersWhileItLiesInTheList)
{
    for (const InputPageCase& c : kPages) {
        SCOPED_TRACE(c.caption);
        auto page = make(c.caption);
        refresh(*page);
        EXPECT_EQ(page->pChannelSelect->Text(), QStringLiteral("???")) << "no value yet";
        test::receiveRaw(model(), c.select, 0);
        refresh(*page);
        EXPECT_NE(page->pChannelSelect->Text(), QStringLiteral("???"));
        EXPECT_FALSE(page->pUnit1->Text().isEmpty());
        // Both panels show the unit of the one selected channel.
        EXPECT_EQ(page->pUnit1->Text(), page->pUnit2->Text());
        // The count itself is the first index outside: 2 for the analogue inputs, 1 for the
        // frequency inputs.
        test::receiveRaw(model(), c.select, static_cast<std::uint32_t>(c.channelCount));
        refresh(*page);
        EXPECT_EQ(page->pChannelSelect->Text(), QStringLiteral("???"));
        EXPECT_TRUE(page->pUnit1->Text().isEmpty());
        EXPECT_TRUE(page->pUnit2->Text().isEmpty());
    }
    auto adc = make("Аналоговые входы");
    // Index 1 is the second channel, which proves that name and unit are taken from the same entry
    // and not from the first.
    test::receiveRaw(model(), 38, 1);
    refresh(*adc);
    EXPECT_EQ(adc->pChannelSelect->Text(), QStringLiteral("Датчик давления"));
    EXPECT_EQ(adc->pUnit2->Text(), QStringLiteral("МПа"));
}

// No value opens the list on row 0, a value past the list on no row at all, so that a channel the
// controller did not report is not offered as its own.
TEST_F(InputPagesFixture, TheChannelListPreselectsOnlyAChannelOfTheList)
{
    for (const InputPageCase& c : kPages) {
        SCOPED_TRACE(c.caption);
        auto page = make(c.caption);
        const Offered first = pick([&] { page->pChannelSelectMouseUp(); }, std::nullopt);
        EXPECT_EQ(first.title, QString::fromUtf8(c.title));
        EXPECT_EQ(first.preselected, 0) << "no value: the first";
        EXPECT_TRUE(model().Sdos().empty()) << "left without OK";

        // 7 lies past both lists.
        test::receiveRaw(model(), c.select, 7);
        EXPECT_EQ(pick([&] { page->pChannelSelectMouseUp(); }, std::nullopt).preselected, -1) << "past the list";

        // Picks the last row, 1 for the analogue page and 0 for the frequency page. The row number
        // itself is the value written.
        pick([&] { page->pChannelSelectMouseUp(); }, static_cast<int>(c.channelCount) - 1);
        test::expectOneQueuedWrite(model(), c.select, static_cast<std::int32_t>(c.channelCount) - 1);
        // The panel waits for the controller's report.
        refresh(*page);
        // The parameter still holds 7, as the queued write does not touch the value shown.
        EXPECT_EQ(page->pChannelSelect->Text(), QStringLiteral("???"));
    }
}

// Reading is wider than writing: 0, 1 and 3 all show as unused, but the two rows write only 0 and
// 2.
TEST_F(InputPagesFixture, TheTypeShowsMultiplierForTwoAndWritesZeroOrTwo)
{
    for (const InputPageCase& c : kPages) {
        SCOPED_TRACE(c.caption);
        auto page = make(c.caption);
        refresh(*page);
        EXPECT_EQ(page->pTypeInfo->Text(), QString()) << "no value";
        // The multiplier comes first, so the values after it also show that the text goes back.
        for (const auto& [value, text] :
             {std::pair{2u, "Множитель"}, {1u, "Не используется"}, {3u, "Не используется"}, {0u, "Не используется"}}) {
            test::receiveRaw(model(), c.type, value);
            refresh(*page);
            EXPECT_EQ(page->pTypeInfo->Text(), QString::fromUtf8(text)) << value;
        }
        for (const auto& [row, written] : {std::pair{0, 0}, {1, 2}}) {
            // Emptying and reloading the model drops the write of the row before, so that each row
            // is checked for a single write.
            model().Clear();
            model().SetIniFile(dir.file("model.ini"));
            // The controller reports the multiplier, which is row 1, yet the list is expected to
            // open on row 0. A list that followed the value would be noticed here.
            test::receiveRaw(model(), c.type, 2);
            const Offered offered = pick([&] { page->pTypeInfoMouseUp(); }, row);
            EXPECT_EQ(offered.title, QStringLiteral("  Тип дополнительного параметра"));
            EXPECT_EQ(offered.preselected, 0) << "always the first";
            test::expectOneQueuedWrite(model(), c.type, written);
        }
    }
}

// Panel 1 is the first row the operator can edit, parameter 39 or 48. Panel 0 is disabled, as a
// measurement cannot be set.
TEST_F(InputPagesFixture, ValuePanelsOpenTheInputForTheirParameterAndBackGoesToTheMenu)
{
    for (const InputPageCase& c : kPages) {
        SCOPED_TRACE(c.caption);
        auto page = make(c.caption);
        EXPECT_FALSE(page->valuePanels[0]->isEnabled()) << "the measured value";
        bool opened = false;
        withAnswers({answerOf<TfrmInput>([&](TfrmInput& d) {
                        opened = true;
                        // 42 lies within the limits 0 to 100 of the test model, so OK is enabled.
                        d.edValue->setText(QStringLiteral("42"));
                        EXPECT_TRUE(d.panOK->isEnabled());
                        press(d.panOK);
                    })},
                    [&] { press(page->valuePanels[1]); });
        EXPECT_TRUE(opened);
        // The number is queued as the bits of a float, not as the integer 42; 42.0 in single
        // precision is 0x42280000.
        test::expectOneQueuedWrite(model(), c.firstEditable, static_cast<std::int32_t>(qel::bitsFromFloat(42.0f)));
        press(page->pBack);
        EXPECT_EQ(form.shown.back(), QStringLiteral("Инженерные настройки"));
    }
}

// This page has no channel to choose, so its panels are tied to fixed parameters. The test checks
// that tie, the display of a value, the upper limit and the way back.
TEST_F(InputPagesFixture, TheDepthSensorPageEditsItsFourParameters)
{
    auto page = make<TfrmDepthSensor>("Настройка датчика глубины");
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(page->valuePanels[i]->QelObjId(), TfrmDepthSensor::kObjects[i]);
    // Parameter 73 belongs to the third panel, so the value has to appear there.
    test::receiveFloat(model(), 73, 1.5f);
    refresh(*page);
    EXPECT_EQ(page->valuePanels[2]->Text(), QStringLiteral("1.50 бар")) << "the value with its unit";
    withAnswers({answerOf<TfrmInput>([&](TfrmInput& d) {
                    d.edValue->setText(QStringLiteral("101"));
                    // 101 is just above the limit of 100. OK is disabled, and leaving with the
                    // close button queues nothing.
                    EXPECT_FALSE(d.panOK->isEnabled()) << "past VAL_MAX";
                    press(d.btnClose);
                })},
                [&] { press(page->valuePanels[3]); });
    EXPECT_TRUE(model().Sdos().empty());
    press(page->pBack);
    EXPECT_EQ(form.shown.back(), QStringLiteral("Инженерные настройки"));

    // Without the parameters in the model, no dialog.
    auto missing = make<TfrmDepthSensor>("Настройка датчика глубины", 29);
    // The model ends at parameter 29, below the one this panel edits. No answer is lined up,
    // because the press must pass without a dialog.
    withAnswers({}, [&] { press(missing->valuePanels[0]); });
}

} // namespace
} // namespace monitor
