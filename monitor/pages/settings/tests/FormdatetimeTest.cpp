/*
 * Drives the date and time page through its digit, field and save buttons, with a settable local
 * clock for what it shows and a fake system clock for what it saves. The fixture reads the page
 * back as one string of five texts and as the number of the highlighted field. The tests follow an
 * entry from typing, through the enabling of the save button, to the clock being set or refusing.
 */
#include "monitor/dialogs/Formmsg.h"
#include "monitor/pages/settings/Formdatetime.h"
#include "monitor/testing/FakeMainForm.h"
#include "monitor/testing/ModalAnswers.h"
#include "monitor/testing/RecordsFixture.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"

#include <gtest/gtest.h>

#include <memory>

namespace monitor {
namespace {

using test::answerOf;
using test::press;
using test::withAnswers;

struct DateTimeFixture : ::testing::Test {
    DateTimeFixture()
    {
        center.setGeometry(0, 48, 1024, 656);
        // The page is built from the form's table by its caption, as a child of center.
        page.reset(test::pageFromTable<TfrmDateTime>(form, "Дата и время", &center));
        // Set before the page is shown, since showing it fills the fields from this clock.
        page->setLocalClock(now);
        center.show();
        page->show();
    }
    void type(const char* keys)
    {
        // Keys must be '0' to '9': the character's distance from '0' is the index of the button.
        for (const char* k = keys; *k; ++k)
            press(page->digits[static_cast<std::size_t>(*k - '0')]);
    }
    QString texts() const
    {
        QStringList all;
        for (const qel::TQelPanel* f : page->fields)
            all << f->Text();
        return all.join(QLatin1Char(' '));
    }
    // Green with black text for the field typed into, black with white for the others.
    int highlighted() const
    {
        // Stays -1 when no field is green.
        int found = -1;
        for (int f = 0; f < DateTimeEntry::kFieldCount; ++f) {
            const qel::TQelPanel& p = *page->fields[static_cast<std::size_t>(f)];
            const bool green = p.ColorStart() == 0x00FF00 && p.Font().Color == 0x000000;
            const bool black = p.ColorStart() == 0x000000 && p.Font().Color == 0xFFFFFF;
            // A field must wear exactly one of the two colourings; a mix of them fails with the
            // field's number.
            EXPECT_TRUE(green != black) << f;
            if (green)
                found = f;
        }
        return found;
    }

    QApplication& app = test::testApp();
    records::test::DrivenLocalClock now{{2024, 2, 28, 9, 41, 7, 0}};
    test::FakeMainForm form;
    QWidget center;
    // Declared after center, so it is destroyed first; the other way round, center would delete
    // its child before this pointer did.
    std::unique_ptr<TfrmDateTime> page;
};

TEST_F(DateTimeFixture, ShowsTheTimeAndTypingMovesThroughTheFields)
{
    EXPECT_EQ(texts(), QStringLiteral("09 41 28 02 24"));
    EXPECT_EQ(highlighted(), 0);
    EXPECT_TRUE(page->pSave->isEnabled());
    type("1");
    EXPECT_EQ(texts(), QStringLiteral("19 41 28 02 24"));
    EXPECT_EQ(highlighted(), 0);
    // The 3 completes the hours as 13, and the remaining pairs run through minutes, day, month and
    // year.
    type("3"
         "05"
         "01"
         "03"
         "25");
    EXPECT_EQ(texts(), QStringLiteral("13 05 01 03 25"));
    EXPECT_EQ(highlighted(), 0) << "after the year, the hours";
    page->fieldMouseUp(2);
    EXPECT_EQ(highlighted(), 2);
    // One digit over "01" gives "21", and the day stays highlighted.
    type("2");
    EXPECT_EQ(texts(), QStringLiteral("13 05 21 03 25"));
}

TEST_F(DateTimeFixture, SaveFollowsTheTypedEntryOnly)
{
    type("35");
    EXPECT_FALSE(page->pSave->isEnabled()) << "35 hours";
    EXPECT_EQ(highlighted(), 1);
    // Showing again starts from the clock but leaves the button as the last digit left it.
    page->hide();
    page->show();
    EXPECT_EQ(texts(), QStringLiteral("09 41 28 02 24"));
    EXPECT_FALSE(page->pSave->isEnabled());

    // The month is still 02 from the clock, so the day alone decides between 30 and 29 February.
    page->fieldMouseUp(2);
    type("30");
    EXPECT_FALSE(page->pSave->isEnabled()) << "30 February";
    page->fieldMouseUp(2);
    type("29");
    EXPECT_TRUE(page->pSave->isEnabled()) << "2024 is a leap year";
    page->fieldMouseUp(4);
    type("23");
    EXPECT_FALSE(page->pSave->isEnabled()) << "2023 is not";
    page->fieldMouseUp(0);
    type("2400");
    page->fieldMouseUp(2);
    // Replaces the invalid 29.02.23 left by the steps above with 01.01.24, so that 24:00 alone is
    // judged.
    type("010124");
    EXPECT_TRUE(page->pSave->isEnabled()) << "24:00 passes the check";
}

TEST_F(DateTimeFixture, SaveSetsTheClockAndARefusalIsTold)
{
    type("1305"
         "0103"
         "25");
    press(page->pSave);
    ASSERT_EQ(form.clock.set.size(), 1u);
    EXPECT_EQ(form.clock.set[0], (platform::LocalMinute{2025, 3, 1, 13, 5}));

    // The system refuses 24:00: the operator hears of it.
    form.clock.failure = "no such local time";
    // After the year the typing is back at the hours, so these digits make 24:00 on the same date.
    type("2400");
    QString told;
    withAnswers({answerOf<TfrmMsg>([&](TfrmMsg& box) {
                    told = box.pCaption->Text().trimmed() + QStringLiteral("|") + box.pBody->Text();
                    press(box.pOk);
                })},
                [&] { press(page->pSave); });
    // The refused attempt reached the clock as well, making two.
    EXPECT_EQ(form.clock.set.size(), 2u);
    EXPECT_TRUE(told.startsWith(QStringLiteral("Дата и время|Не удалось установить дату и время")))
        << told.toStdString();
}

} // namespace
} // namespace monitor
