/*
 * Drives the number entry dialog by its key tags and checks the text, the caret, the OK state and
 * what reaches the model's write queue. The fixture loads three parameters of different types from
 * a temporary settings file into a real model, and test helpers play the device by delivering
 * values. A test has to deliver the value and choose the object before it shows the dialog, since
 * the field opens with the value in force. OK and "X" are triggered by emitting their signals,
 * without real mouse input.
 */
#include "monitor/dialogs/Forminput.h"
#include "monitor/testing/ModelValues.h"
#include "monitor/testing/QueuedWrite.h"
#include "monitor/testing/TestApp.h"
#include "qel/controls/Qelpanel.h"
#include "qel/model/Qelmanager.h"
#include "testsupport/TempDir.h"

#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

namespace monitor {
namespace {

// Tags of the keypad.
enum Tag { Left = 1, Right = 2, Bksp = 3, Del = 4, Digit0 = 5, Comma = 15, Sign = 16 };

// One section of the settings file. The limits are whole numbers here, and the name and unit are
// what the dialog's heading is checked against.
std::string param(int id, const char* type, int min, int max)
{
    return "[PARAM_" + std::to_string(id) + "]\r\nNAME=Подача " + std::to_string(id) +
           "\r\nUNIT_USER=м/мин\r\nPDO_SERVICE=1\r\nPDO_DEVICE=1\r\nPDO_PGN=" + std::to_string(id) +
           "\r\nVAL_TYPE=" + type + "\r\nVAL_DEC_POINT=1\r\nVAL_MIN=" + std::to_string(min) +
           "\r\nVAL_MAX=" + std::to_string(max) + "\r\n";
}

struct InputFixture : ::testing::Test {
    void SetUp() override
    {
        // The dialog already exists at this point but has no object yet; the tests fetch theirs
        // after the file is loaded.
        model.SetIniFile(dir.writeWindows1251("m.ini", param(1, "INT16", 0, 100) + param(2, "UINT32", 0, 100) +
                                                           param(3, "FLOAT", -50, 50)));
    }

    // Emits the signal directly, so it works whether or not the button is enabled; tests check
    // ok() separately.
    static void press(qel::TQelPanel* button) { emit button->OnMouseUp(button, Qt::LeftButton, {}, 1, 1); }
    void keys(std::initializer_list<int> tags)
    {
        for (int t : tags)
            dialog.KeyClick(t);
    }
    void type(const char* digits)
    {
        // Digit keys follow each other from Digit0, so '7' becomes tag 5 + 7 = 12.
        for (const char* d = digits; *d; ++d)
            dialog.KeyClick(*d == '.' ? Comma : Digit0 + (*d - '0'));
    }
    QString text() const { return dialog.edValue->text(); }
    bool ok() const { return dialog.panOK->isEnabled(); }

    // The order of the members matters: widgets need the application first, and the dialog keeps a
    // pointer to the model, which therefore has to be built before it and destroyed after it.
    QApplication& app = test::testApp();
    testsupport::TempDir dir{"monitor_input"};
    qel::TQelManager model;
    TfrmInput dialog{nullptr, &model};
};

TEST_F(InputFixture, OpensWithTheValueInForceAndEditsAtTheCaret)
{
    test::receiveRaw(model, 1u, 0);
    dialog.SetObject(model.GetObj(1u));
    dialog.show();
    EXPECT_EQ(text(), QStringLiteral("0"));
    EXPECT_TRUE(ok());
    EXPECT_EQ(dialog.pName->Text(), QStringLiteral("Подача 1, м/мин"));

    struct Step {
        std::initializer_list<int> tags;
        const char* text;
        int caret;
        bool ok;
    };
    // The steps build on each other, each starting from the text and caret the last one left. In
    // the second, two Lefts bring the caret to 0, where Bksp finds nothing to delete.
    const Step steps[] = {
        {{Digit0 + 9, Digit0 + 5}, "95", 2, true}, // the value it opens with is selected
        {{Left, Left, Bksp}, "95", 0, true},
        {{Del}, "5", 0, true},
        {{Digit0 + 1, Digit0 + 2}, "125", 2, false}, // past Max 100
        {{Right, Comma, Digit0 + 7}, "125.7", 5, false},
        {{Left, Left, Left, Bksp, Bksp}, "5.7", 0, true},
        {{Right, Sign}, "-5.7", 2, false}, // Min 0
        {{Right, Right, Right, Right, Right}, "-5.7", 4, false},
        {{0, 17, -1}, "-5.7", 4, false}, // no such keys
    };
    for (const Step& s : steps) {
        keys(s.tags);
        // Names the step by its expected text if a check below fails.
        SCOPED_TRACE(s.text);
        EXPECT_EQ(text(), QString::fromLatin1(s.text));
        EXPECT_EQ(dialog.edValue->cursorPosition(), s.caret);
        EXPECT_EQ(ok(), s.ok);
    }
    // Tags start at 1 and the array at 0, hence the - 1.
    EXPECT_FALSE(dialog.keys[Comma - 1]->isEnabled()) << "one point only";
    EXPECT_FALSE(dialog.keys[Sign - 1]->isEnabled()) << "the sign goes with Bksp, Del or a keyboard";

    // A keyboard's '-' still takes the sign away, and moves the caret with the text.
    QTest::keyClick(dialog.edValue, Qt::Key_Minus, Qt::NoModifier);
    EXPECT_EQ(text(), QStringLiteral("5.7"));
    // The caret stood at 4, behind the 7, and stays there: one character fewer in front of it
    // makes 3.
    EXPECT_EQ(dialog.edValue->cursorPosition(), 3);
    EXPECT_TRUE(ok());
    EXPECT_TRUE(dialog.keys[Sign - 1]->isEnabled());
    dialog.KeyClick(Sign);
    EXPECT_EQ(text(), QStringLiteral("-5.7"));
    EXPECT_EQ(dialog.edValue->cursorPosition(), 4);
}

// The pad opens with the value in force, so OK alone changes nothing; the sign key keeps it
// selected, so that the digits typed next replace it; an entry out of range names the range.
TEST_F(InputFixture, TheSignGoesBeforeTheDigitsTypedAndARefusalNamesTheRange)
{
    test::receiveFloat(model, 3u, 12.5f);
    dialog.SetObject(model.GetObj(3u));
    dialog.show();
    EXPECT_EQ(text(), QStringLiteral("12.5"));
    EXPECT_EQ(dialog.edValue->selectedText(), QStringLiteral("12.5"));
    EXPECT_TRUE(ok());
    EXPECT_EQ(dialog.pRange->Text(), QString());
    dialog.KeyClick(Sign);
    EXPECT_EQ(text(), QStringLiteral("-12.5"));
    // The sign key left the digits selected, so 2 replaces 12.5 and the minus stays: -2, -26,
    // -260.
    type("260");
    EXPECT_EQ(text(), QStringLiteral("-260"));
    EXPECT_FALSE(ok());
    EXPECT_EQ(dialog.pRange->Text(), QStringLiteral("не менее -50 и не более 50 м/мин"));
    // Back to -2, which lies within -50 and 50, so the range text goes away again.
    keys({Bksp, Bksp});
    EXPECT_EQ(text(), QStringLiteral("-2"));
    EXPECT_TRUE(ok());
    EXPECT_EQ(dialog.pRange->Text(), QString());
    dialog.grab().save(QStringLiteral(QEL_SCREENSHOT_DIR "/dialog_input_sign.png"));

    // A zero in force: the sign and 260 give -260, not -0260.
    TfrmInput zero(nullptr, &model);
    test::receiveRaw(model, 1u, 0);
    zero.SetObject(model.GetObj(1u));
    zero.show();
    // The int casts give the braced list one type; an enum value beside the int sums would not
    // compile.
    for (int t : {int(Sign), Digit0 + 2, Digit0 + 6, Digit0 + 0})
        zero.KeyClick(t);
    EXPECT_EQ(zero.edValue->text(), QStringLiteral("-260"));
    EXPECT_EQ(zero.pRange->Text(), QStringLiteral("не менее 0 и не более 100 м/мин"));
    zero.grab().save(QStringLiteral(QEL_SCREENSHOT_DIR "/dialog_input_refused.png"));

    // Without a valid value there is nothing to open with, and OK waits for digits.
    TfrmInput absent(nullptr, &model);
    // Parameter 2 has received no value in this test.
    absent.SetObject(model.GetObj(2u));
    absent.show();
    EXPECT_EQ(absent.edValue->text(), QString());
    EXPECT_FALSE(absent.panOK->isEnabled());
}

TEST_F(InputFixture, OkSendsTheRawValueOnce)
{
    dialog.SetObject(model.GetObj(1u));
    dialog.show();
    keys({Bksp});
    EXPECT_FALSE(ok()) << "an empty field";
    // The fraction is dropped before the limit is checked: 100.9 becomes 100, which is just within
    // the maximum.
    type("100.9");
    EXPECT_TRUE(ok());
    EXPECT_EQ(dialog.m_Raw, 100u);
    dialog.grab().save(QStringLiteral(QEL_SCREENSHOT_DIR "/dialog_input.png"));
    press(dialog.panOK);
    EXPECT_EQ(dialog.result(), 1);
    // Pressing OK leaves a single write in the queue, with the whole number and not the typed
    // text.
    test::expectOneQueuedWrite(model, 1u, 100);
}

TEST_F(InputFixture, WrappingEntriesAreRefused)
{
    dialog.SetObject(model.GetObj(2u));
    dialog.show();
    keys({Bksp});
    // Cut to 32 bits this would be 100 and pass the limits, so the check has to see the full
    // number.
    type("4294967396"); // 2^32 + 100
    EXPECT_FALSE(ok());
    dialog.KeyClick(Sign);
    EXPECT_FALSE(ok());
    // The caret is at the end, so Del does nothing and the ten Bksp remove the ten digits.
    keys({Del, Bksp, Bksp, Bksp, Bksp, Bksp, Bksp, Bksp, Bksp, Bksp, Bksp}); // all but the sign
    type("100");
    EXPECT_EQ(text(), QStringLiteral("-100"));
    EXPECT_FALSE(ok()) << "an unsigned type takes no sign";
    // Taking the sign away makes the same digits valid, so only the minus was in the way.
    QTest::keyClick(dialog.edValue, Qt::Key_Minus);
    EXPECT_TRUE(ok());
    EXPECT_EQ(dialog.m_Raw, 100u);
}

TEST_F(InputFixture, CloseQueuesNothingInAnyMode)
{
    // The modes are a plain parameter, a bounded one with sending switched on, and a free range.
    // They share one model, so a write from any of them would show in the queue.
    for (int mode = 0; mode < 3; ++mode) {
        SCOPED_TRACE(mode);
        TfrmInput d(nullptr, &model);
        if (mode == 0)
            d.SetObject(model.GetObj(1u));
        else if (mode == 1)
            d.SetBounded(model.GetObj(3u), QStringLiteral("Предел"), -10, 10, BoundMode::LowIncluded, true);
        else
            d.SetRange(model.GetObj(2u), QStringLiteral("Канал"), 0, 3);
        // ShowModal blocks, so the press is scheduled beforehand and fires inside its event loop.
        QTimer::singleShot(20, &d, [&] { press(d.btnClose); });
        EXPECT_EQ(d.ShowModal(), 8);
        EXPECT_TRUE(model.Sdos().empty());
    }
}

TEST_F(InputFixture, BoundedAndFreeRangeGiveTheirResultToTheCaller)
{
    dialog.SetBounded(model.GetObj(3u), QStringLiteral("Верхний предел"), 2, 8, BoundMode::HighIncluded, false);
    // Given after SetBounded and before show; a raw 0 is also the bit pattern of 0.0f, so the
    // field starts below the lower limit of 2.
    dialog.SetCurrent(0);
    dialog.show();
    EXPECT_EQ(dialog.pCaption->Text(), QStringLiteral("  Верхний предел"));
    EXPECT_EQ(dialog.pName->Text(), QStringLiteral("Подача 3, м/мин"));
    EXPECT_FALSE(ok()) << "0 is below";
    keys({Bksp});
    // Exactly the upper limit, which HighIncluded accepts.
    type("8");
    EXPECT_TRUE(ok());
    press(dialog.panOK);
    // For a float parameter the raw result is the bit pattern, 0x41000000 for 8.0, and not the
    // number 8.
    EXPECT_EQ(dialog.m_Raw, qel::bitsFromFloat(8.0f));
    EXPECT_TRUE(model.Sdos().empty()) << "not asked to send";

    TfrmInput range(nullptr, &model);
    range.SetRange(model.GetObj(2u), QStringLiteral("Номер канала"), 0, 3);
    range.SetCurrent(1);
    range.show();
    EXPECT_EQ(range.edValue->text(), QStringLiteral("1"));
    EXPECT_EQ(range.pName->QelObjId(), 2u) << "the pad names the parameter the number is for";
    range.KeyClick(Bksp);
    for (int t : {Digit0 + 2, int(Comma), Digit0 + 9})
        range.KeyClick(t);
    EXPECT_EQ(range.edValue->text(), QStringLiteral("2.9"));
    EXPECT_TRUE(range.panOK->isEnabled());
    press(range.panOK);
    // As with a parameter, the fraction is cut and not rounded: 2.9 gives 2. The caller reads it
    // from m_Raw, and nothing is queued.
    EXPECT_EQ(range.m_Raw, 2u);
    EXPECT_TRUE(model.Sdos().empty());
}

} // namespace
} // namespace monitor
