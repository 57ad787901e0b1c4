/*
 * Exercises the password dialog TfrmPass, which compares the typed digits with a stored hash.
 * Digits arrive through DigitClick or the keyboard, and after each change the OK and Clear buttons
 * are expected to follow the entry. The results are 1 for OK and 8 for closing or for the third
 * Clear.
 */
#include "monitor/core/settings/PagePasswords.h"
#include "monitor/dialogs/Formpass.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace monitor {
namespace {

struct PassFixture : ::testing::Test {
    QApplication& app = test::testApp();

    static void press(qel::TQelPanel* button) { emit button->OnMouseUp(button, Qt::LeftButton, {}, 1, 1); }
    void digits(const char* keys)
    {
        // DigitClick counts from one: '0' becomes 1 and '7' becomes 8, while pDigits is indexed by
        // the digit itself.
        for (const char* k = keys; *k; ++k)
            dialog.DigitClick(*k - '0' + 1);
    }

    // Built after the application, as widgets need one; it starts with the system password's hash.
    TfrmPass dialog{nullptr, hashPagePassword(kDefaultSystemPassword)};
};

TEST_F(PassFixture, OkOnlyForExactlyThePassword)
{
    dialog.resize(1024, 656);
    dialog.show();
    EXPECT_FALSE(dialog.pOK->isEnabled());
    EXPECT_FALSE(dialog.pClear->isEnabled());
    EXPECT_EQ(dialog.pCaption->Text(), QStringLiteral(" Ввод пароля"));
    EXPECT_EQ(dialog.pDigits[7]->Text(), QStringLiteral("7"));

    digits("582");
    EXPECT_EQ(dialog.edValue->text(), QStringLiteral("***"));
    EXPECT_FALSE(dialog.pOK->isEnabled());
    EXPECT_TRUE(dialog.pClear->isEnabled());
    digits("1");
    EXPECT_TRUE(dialog.pOK->isEnabled());
    dialog.grab().save(QStringLiteral(QEL_SCREENSHOT_DIR "/dialog_password.png"));
    // A fifth digit after a full match turns OK off again, so the whole entry is compared and not
    // just its beginning.
    digits("1");
    EXPECT_FALSE(dialog.pOK->isEnabled()) << "one digit too many";
    EXPECT_EQ(dialog.edValue->text(), QStringLiteral("*****"));

    press(dialog.pClear);
    EXPECT_TRUE(dialog.edValue->text().isEmpty());
    EXPECT_FALSE(dialog.pClear->isEnabled());
    // A keyboard types too; its editing keys change nothing.
    QTest::keyClicks(dialog.edValue, QStringLiteral("58"));
    // Were Backspace obeyed, the two digits that follow would leave three stars instead of four
    // and OK would stay off.
    QTest::keyClick(dialog.edValue, Qt::Key_Backspace);
    QTest::keyClicks(dialog.edValue, QStringLiteral("21"));
    EXPECT_EQ(dialog.edValue->text(), QStringLiteral("****"));
    EXPECT_TRUE(dialog.pOK->isEnabled());
    press(dialog.pOK);
    EXPECT_EQ(dialog.result(), 1);
}

TEST_F(PassFixture, ThirdClearClosesWithEight)
{
    dialog.show();
    for (int i = 1; i <= 3; ++i) {
        // Gives each Clear something to delete; the dialog stays open after the first and second
        // and closes on the third.
        digits("9");
        press(dialog.pClear);
        EXPECT_EQ(dialog.isVisible(), i < 3) << i;
    }
    EXPECT_EQ(dialog.result(), 8);
}

TEST_F(PassFixture, CloseGivesEight)
{
    QTimer::singleShot(20, &dialog, [&] { press(dialog.btnClose); });
    EXPECT_EQ(dialog.ShowModal(), 8);
}

TEST_F(PassFixture, AnotherPasswordOrABlankOne)
{
    dialog.SetPassword("   ");
    dialog.show();
    digits("5821");
    EXPECT_TRUE(dialog.pOK->isEnabled()) << "a blank text keeps the system password";

    TfrmPass engineering(nullptr, hashPagePassword(kDefaultSystemPassword));
    engineering.SetPassword(hashPagePassword(kDefaultEngineeringPassword));
    engineering.show();
    // Typed by hand, because digits() feeds the fixture's dialog and not this one.
    for (const char* k = "5821"; *k; ++k)
        engineering.DigitClick(*k - '0' + 1);
    EXPECT_FALSE(engineering.pOK->isEnabled());
    // Without this the next four digits would be appended to the refused ones and could not match.
    press(engineering.pClear);
    for (const char* k = "9164"; *k; ++k)
        engineering.DigitClick(*k - '0' + 1);
    EXPECT_TRUE(engineering.pOK->isEnabled());
}

} // namespace
} // namespace monitor
