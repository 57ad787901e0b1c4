/*
 * Drives the settings dialogs through their widgets, found by object name, and checks what reaches
 * the global state. Dialogs pick up that state when they are constructed, so each test sets it
 * first and builds a second dialog where it needs a fresh start. Input is sent as key, clipboard
 * and input method events, or as button clicks. Closing follows two patterns: OK and Apply write
 * values back, while a running operation can keep a dialog open and raise the cancel request
 * instead.
 */
#include "plclink/dialogs/frmFiOp.h"
#include "plclink/dialogs/frmMemorySettings.h"
#include "plclink/dialogs/frmPass.h"
#include "plclink/dialogs/frmProt.h"
#include "plclink/dialogs/frmSer.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/lifecycle/MainState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/FakeMainWindow.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/TestSerialPorts.h"
#include "plclink/testing/UsbDeviceList.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace plclink {
namespace {

// Reports a missing child by its name. EXPECT is used because ASSERT works only in functions that
// return void.
template <typename Widget>
Widget* child(QWidget& dialog, const char* name)
{
    Widget* widget = dialog.findChild<Widget*>(name);
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// sendEvent delivers the press directly and returns after it is handled, so the widget needs
// neither focus nor a visible window.
void typeKey(QWidget* widget, Qt::Key key, const QString& text = {})
{
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QApplication::sendEvent(widget, &press);
}

void typeText(QWidget* widget, const QString& text)
{
    // The key code is left unknown on purpose: the box has to go by the text of the event.
    for (const QChar c : text)
        typeKey(widget, Qt::Key_unknown, QString(c));
}

using PasswordDialog = test::FreshStateTest;

TEST_F(PasswordDialog, TypesByTheVariantsRulesAndOnlyOkStores)
{
    gProtocolVariant = pvVorplex;
    gPassword = "123456"; // set in variant 2: shown whole
    frmPass dialog;
    EXPECT_EQ(dialog.windowTitle(), "Password");
    auto* box = child<QLineEdit>(dialog, "Text1");
    EXPECT_EQ(box->text(), "123456");
    EXPECT_EQ(box->echoMode(), QLineEdit::Password);
    EXPECT_EQ(child<QCheckBox>(dialog, "Check1")->text(), "Store Password");

    box->setText("");
    typeText(box, "12a34");
    typeText(box, "5");
    EXPECT_EQ(box->text(), "1234") << "a letter dropped, a fifth digit refused";
    // With the cursor after the 1, typing 9 replaces the 2 and moves the cursor on to position 2.
    // Backspace there removes the character to its right, the 3, which leaves "194".
    box->setCursorPosition(1);
    typeText(box, "9");
    EXPECT_EQ(box->text(), "1934");
    typeKey(box, Qt::Key_Backspace);
    EXPECT_EQ(box->text(), "194");

    dialog.close();
    EXPECT_EQ(gPassword, "123456") << "the close box keeps the password";
    EXPECT_FALSE(gStorePassword);

    // A new dialog, since the first was closed without storing; this one takes the OK path.
    frmPass second;
    auto* secondBox = child<QLineEdit>(second, "Text1");
    secondBox->setText("77");
    child<QCheckBox>(second, "Check1")->setChecked(true);
    child<QPushButton>(second, "OkButton")->click();
    EXPECT_EQ(gPassword, "77");
    EXPECT_TRUE(gStorePassword);
}

TEST_F(PasswordDialog, VariantTwoTakesAnyCharacterUpToSixteen)
{
    frmPass dialog;
    auto* box = child<QLineEdit>(dialog, "Text1");
    // Nineteen characters are typed; the last three, o, p and q, are refused.
    typeText(box, "Ab c!defghijklmnopq");
    EXPECT_EQ(box->text(), "Ab c!defghijklmn");
    // Sixteen copies of the first display character: the box shows one mask character per typed
    // character and none of the text.
    EXPECT_EQ(box->displayText(), QString(16, box->displayText().at(0)));
}

void paste(QWidget* widget, const QString& text)
{
    QApplication::clipboard()->setText(text);
    // A real Ctrl+V carries the control character 0x16 as its text, so the box must recognise the
    // shortcut before it treats the event as typing.
    QKeyEvent press(QEvent::KeyPress, Qt::Key_V, Qt::ControlModifier, QString(QChar(0x16)));
    QApplication::sendEvent(widget, &press);
}

TEST_F(PasswordDialog, PastedComposedAndForeignInputGoesByTheKeysRules)
{
    gProtocolVariant = pvVorplex;
    frmPass dialog;
    auto* box = child<QLineEdit>(dialog, "Text1");
    typeText(box, QString::fromUtf8("1\u00E9"));
    EXPECT_EQ(box->text(), "1") << "a letter beyond ASCII is no digit";
    typeText(box, "2");
    paste(box, "abcdefgh");
    EXPECT_EQ(box->text(), "12");
    // The x is filtered out first, then 3 and 4 fill the two free places and 5 and 6 are refused.
    paste(box, "3x456");
    EXPECT_EQ(box->text(), "1234") << "digits only, four at most";
    box->setCursorPosition(0);
    QInputMethodEvent composed;
    // Input methods commit text without key presses, so this is a separate way in. The é is
    // dropped and the 9 overtypes the 1 at the cursor.
    composed.setCommitString(QString::fromUtf8("\u00E99"));
    QApplication::sendEvent(box, &composed);
    EXPECT_EQ(box->text(), "9234");

    gProtocolVariant = pvC167;
    frmPass second;
    auto* secondBox = child<QLineEdit>(second, "Text1");
    paste(secondBox, QString::fromUtf8("Ab\u00FC c!defghijklmnopq"));
    EXPECT_EQ(secondBox->text(), "Ab c!defghijklmn") << "the ü dropped, sixteen taken";
}

using SerialDialogs = test::FreshStateTest;

TEST_F(SerialDialogs, Rs232PreselectsTheCurrentFormat)
{
    test::TestSerialPorts ports;
    test::FakeMainWindow window;
    ports.MSComm1().setSettings("19200,e,7,2");
    frmSer dialog;
    EXPECT_EQ(dialog.windowTitle(), "RS232");
    EXPECT_EQ(child<QComboBox>(dialog, "Combo2")->currentText(), "19200");
    EXPECT_EQ(child<QComboBox>(dialog, "Combo3")->currentText(), "7");
    EXPECT_EQ(child<QComboBox>(dialog, "Combo4")->currentText(), "E");
    EXPECT_EQ(child<QComboBox>(dialog, "Combo5")->currentText(), "2");
    // Moves away from the current rate so that Cancel has a change to discard.
    child<QComboBox>(dialog, "Combo2")->setCurrentIndex(5);
    child<QPushButton>(dialog, "CancelButton")->click();
    // The lower-case e shows that the string was not even rewritten, because writing a format back
    // gives an upper-case E.
    EXPECT_EQ(ports.MSComm1().Settings(), "19200,e,7,2") << "Cancel changes nothing";

    gBusy = true;
    frmSer busy;
    child<QPushButton>(busy, "SetButton")->click();
    EXPECT_EQ(ports.MSComm1().Settings(), "19200,e,7,2") << "Set PLC waits for no running operation";
}

TEST_F(SerialDialogs, AnEmptyPortListSaysThatNoDeviceIsThere)
{
    // An empty list makes the outcome independent of what is plugged into the machine.
    test::UsbDeviceList noUsbDevices;
    frmUSB dialog;
    dialog.show();
    // The dialog has to be laid out before the width of the list can be checked below.
    QApplication::processEvents();
    auto* list = child<QComboBox>(dialog, "Combo1");
    EXPECT_EQ(list->count(), 0);
    // Qt shows the placeholder only while no entry is current, so the index must be -1.
    EXPECT_EQ(list->currentIndex(), -1);
    EXPECT_EQ(list->placeholderText(), "No USB device found");
    EXPECT_GE(list->width(), list->fontMetrics().horizontalAdvance(list->placeholderText())) << "shown whole";
}

using FileOptionsDialog = test::FreshStateTest;

TEST_F(FileOptionsDialog, ClicksFollowTheRulesAndOkWrites)
{
    gProtocolVariant = pvTricore;
    gFileFlashArea.Size = 0x1000;
    // In this variant a ticked data flash blocks file flash, which is why the file flash box
    // starts disabled.
    gDataFlashFile.Enabled = true;
    frmFiOp dialog;
    EXPECT_EQ(dialog.windowTitle(), "File Options");
    EXPECT_EQ(child<QCheckBox>(dialog, "ProgCheck")->text(), "Runtime System / Application Program");
    auto* dataFlash = child<QCheckBox>(dialog, "DataFlashCheck");
    auto* fileFlash = child<QCheckBox>(dialog, "FileFlashCheck");
    EXPECT_TRUE(dataFlash->isChecked());
    EXPECT_FALSE(fileFlash->isEnabled());
    // click() emits the clicked signal as a mouse would, which setChecked does not.
    dataFlash->click();
    EXPECT_TRUE(fileFlash->isEnabled());
    EXPECT_FALSE(fileFlash->isChecked());
    // Works only after data flash was unticked, because click() on a disabled box does nothing.
    fileFlash->click();
    EXPECT_FALSE(dataFlash->isEnabled());
    EXPECT_FALSE(child<QCheckBox>(dialog, "VarRetainCheck")->isEnabled()) << "the program box is ticked";
    child<QLineEdit>(dialog, "Text1")->setText("");
    child<QPushButton>(dialog, "CloseButton")->click();
    EXPECT_TRUE(gFileFlashFile.Enabled);
    EXPECT_FALSE(gDataFlashFile.Enabled);
    EXPECT_EQ(gCsvSeparator, "");
}

using MemorySettingsDialog = test::FreshStateTest;

TEST_F(MemorySettingsDialog, HiddenBoxesAndTheCloseWhileBusy)
{
    test::FakeMainWindow window;
    gProtocolVariant = pvVorplex;
    frmMemorySettings dialog;
    // Children of a hidden dialog are never visible, so without this call the visibility checks
    // below would pass for the wrong reason.
    dialog.show();
    EXPECT_FALSE(child<QLineEdit>(dialog, "Text6")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(dialog, "Text20")->isVisible());
    EXPECT_EQ(child<QLineEdit>(dialog, "Text20")->text(), "100");
    EXPECT_FALSE(child<QLineEdit>(dialog, "Text23")->isVisible());
    EXPECT_FALSE(child<QLineEdit>(dialog, "Text21")->isEnabled());
    EXPECT_FALSE(child<QLineEdit>(dialog, "Text7")->isEnabled());
    child<QLineEdit>(dialog, "Text13")->setText("c0000");
    // Applying shows its note through the fake main window, which records it instead of waiting
    // for a user.
    child<QPushButton>(dialog, "ApplyButton")->click();
    EXPECT_EQ(gRamArea.Base, 0xC0000);
    EXPECT_EQ(window.boxes.size(), 1u);
    // Takes effect at the click, with no Apply after it.
    child<QCheckBox>(dialog, "DisableReading")->click();
    EXPECT_TRUE(gDisableMapReading);

    gBusy = true;
    // While busy, Close leaves the dialog open and asks the operation to stop. Once gBusy is
    // clear, the same wish succeeds and takes the request back.
    child<QPushButton>(dialog, "CloseButton")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(ProgramCancelRequest().requested());
    gBusy = false;
    dialog.close();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_FALSE(ProgramCancelRequest().requested());
}

using LoaderFilesDialog = test::FreshStateTest;

TEST_F(LoaderFilesDialog, OkWhileBusyCancelsAndStoresNothing)
{
    gBootstrapFile1 = "A.H86";
    frmProt dialog;
    dialog.show();
    EXPECT_EQ(dialog.windowTitle(), "Bootstrap Protocol Handler");
    auto* first = child<QLineEdit>(dialog, "FileText1");
    EXPECT_EQ(first->text(), "A.H86");
    // Differs from the stored name, so a wrongly accepted OK would be noticed.
    first->setText("");
    gBusy = true;
    child<QPushButton>(dialog, "OKButton")->click();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_EQ(gBootstrapFile1, "A.H86");
    gBusy = false;
    // The edited text outlived the refusal, so a second OK stores it without typing it again.
    child<QPushButton>(dialog, "OKButton")->click();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(gBootstrapFile1, "") << "an empty name is stored";
}

using BootCommandDialog = test::FreshStateTest;

TEST_F(BootCommandDialog, EscapeEndsTheRepetitionLikeOkAndTheCloseBoxDoesNot)
{
    // Raised beforehand, so that the constructor has something to clear.
    ProgramCancelRequest().request();
    frmBoot dialog;
    EXPECT_FALSE(ProgramCancelRequest().requested()) << "its load clears the flag";
    dialog.show();
    dialog.close();
    EXPECT_FALSE(ProgramCancelRequest().requested());

    frmBoot second;
    second.show();
    // Sent to the dialog itself. Escape closes it like the close box does, but also leaves the
    // cancel request set.
    typeKey(&second, Qt::Key_Escape);
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_FALSE(second.isVisible());
}

} // namespace
} // namespace plclink
