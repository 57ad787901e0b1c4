/*
 * Drives the settings entries of a loaded main window and checks which dialog appears, where it
 * opens, how it can be dismissed and when its choices take effect. Each test starts from fresh
 * state, with a temporary program folder, test serial ports and a configuration that only records
 * its writes. Dialogs are found by object name among the application's top-level widgets, and
 * their effect is read from shared globals such as gInterface, gCanBoard and gDownloadId. Those
 * globals have to be set before an entry is triggered, because the dialog shows them when it
 * opens.
 */
#include "plclink/app/frmMain.h"
#include "plclink/app/tests/QuietStart.h"
#include "plclink/dialogs/frmCan.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/TestSerialPorts.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace plclink {
namespace {

class SettingsMenus : public test::FreshStateTest {
protected:
    void SetUp() override
    {
        // Has to come before Load, so that the start-up already reads this configuration and
        // leaves the welcome screen off.
        window.setStartUpConfig(std::make_unique<test::RecordingConfig>(written));
        window.Load();
    }
    void TearDown() override
    {
        // Some tests leave dialogs open. One still visible would be found by shownDialog in the
        // next test and make its check pass or fail wrongly.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &window && top->isVisible())
                top->close();
        QApplication::processEvents();
    }
    // The shown dialog of that name, or nullptr.
    static QWidget* shownDialog(const char* name)
    {
        // Being visible is part of the match, since a closed dialog may live on as a hidden widget
        // with the same name.
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible())
                return top;
        return nullptr;
    }

    // The order of the members matters: the window is built last and destroyed first, so the
    // program folder, the list its configuration writes to and the ports it refers to outlive it.
    test::ProgramFolder folder;
    std::vector<std::string> written;
    test::TestSerialPorts ports;
    frmMain window{ports};
};

TEST_F(SettingsMenus, EntriesOpenTheirDialogsUnlessAnOperationRuns)
{
    const std::pair<const char*, const char*> entries[] = {
        {controls::mnuRS232, "frmSer"},     {controls::mnuUSB, "frmUSB"},
        {controls::mnuCAN, "frmCan"},       {controls::mnuMemorySettings, "frmMemorySettings"},
        {controls::mnuPassword, "frmPass"}, {controls::mnuFileOptions, "frmFiOp"},
    };
    // The dialogs are not closed between passes, so each entry must also work while the earlier
    // dialogs are still on screen.
    for (const auto& [entry, dialog] : entries) {
        SCOPED_TRACE(entry);
        window.menuEntry(entry)->trigger();
        EXPECT_NE(shownDialog(dialog), nullptr);
    }
    // Triggering a checkable action flips it first. Starting from unchecked, the first trigger
    // switches it on and opens frmProt, and the second switches it off.
    window.menuEntry(controls::mnuBootstrap)->setChecked(false);
    window.menuEntry(controls::mnuBootstrap)->trigger();
    EXPECT_NE(shownDialog("frmProt"), nullptr) << "switched on";
    // Closed by hand, so that finding no dialog after the next trigger shows that switching off
    // opens none.
    shownDialog("frmProt")->close();
    window.menuEntry(controls::mnuBootstrap)->trigger();
    EXPECT_EQ(shownDialog("frmProt"), nullptr) << "switched off";
}

// The dialogs that belong to the main window, the CAN window among them, open centred over it
// wherever it stands.
TEST_F(SettingsMenus, DialogsOpenCentredOverTheMainWindow)
{
    window.show();
    window.move(40, 30);
    // Lets the move take effect before the frame is measured; the centre is then the fixed
    // reference for each dialog.
    QApplication::processEvents();
    const QPoint centre = window.frameGeometry().center();
    const std::pair<const char*, const char*> entries[] = {
        {controls::mnuUSB, "frmUSB"},
        {controls::mnuCAN, "frmCan"},
        {controls::mnuMemorySettings, "frmMemorySettings"},
        {controls::mnuPassword, "frmPass"},
    };
    for (const auto& [entry, name] : entries) {
        SCOPED_TRACE(name);
        window.menuEntry(entry)->trigger();
        QWidget* dialog = shownDialog(name);
        ASSERT_NE(dialog, nullptr);
        // A few pixels for the frames' margins, which the platform adds.
        const QPoint offset = dialog->frameGeometry().center() - centre;
        EXPECT_LE(std::abs(offset.x()), 4) << offset.x();
        EXPECT_LE(std::abs(offset.y()), 4) << offset.y();
        dialog->close();
        QApplication::processEvents();
    }
}

// Choosing an interface in the menu opens its dialog; only the dialog's OK changes the interface
// (and, for CAN, its settings), so a cancelled dialog leaves the link as it was.
TEST_F(SettingsMenus, InterfaceChangesOnlyWhenItsDialogIsConfirmed)
{
    enum class Close { CancelButton, Escape, CloseBox };
    const auto closeBy = [](QWidget& dialog, Close how) {
        switch (how) {
        case Close::CancelButton: dialog.findChild<QPushButton*>("CancelButton")->click(); break;
        case Close::Escape:
            // The key goes to the widget with the focus inside the dialog, if there is one, as
            // typing would; an Escape it leaves unhandled passes up to the dialog.
            QTest::keyClick(dialog.focusWidget() ? dialog.focusWidget() : &dialog, Qt::Key_Escape);
            break;
        case Close::CloseBox: dialog.close(); break;
        }
        QApplication::processEvents();
    };
    // Joins the names of all checked interface entries, so comparing with a single name also
    // proves that exactly one is checked: two would give a longer text, none an empty one.
    const auto checkedInterface = [this] {
        std::string checked;
        for (const char* entry : {controls::mnuRS232, controls::mnuUSB, controls::mnuCAN})
            if (window.menuEntry(entry)->isChecked())
                checked += entry;
        return checked;
    };
    struct Case {
        const char* entry;
        const char* dialog;
        LinkInterface confirmed;
    };
    // The start-up leaves RS232 chosen, so this order makes each OK a real change: RS232 to CAN,
    // CAN to USB, USB back to RS232.
    const Case cases[] = {
        {controls::mnuCAN, "frmCan", ifCan},
        {controls::mnuUSB, "frmUSB", ifUsb},
        {controls::mnuRS232, "frmSer", ifRs232},
    };
    gCanBoard = 16; // the same kind: no message box
    // The serial dialogs' OK tests ports that this machine need not have: their warning is confirmed.
    QTimer confirmWarnings;
    // A modal message box runs its own event loop inside the OK click, which would not return by
    // itself. The timer keeps firing in that loop and accepts the box.
    QObject::connect(&confirmWarnings, &QTimer::timeout, [] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget()))
            box->accept();
    });
    confirmWarnings.start(10);
    for (const Case& c : cases) {
        for (const Close how : {Close::CancelButton, Close::Escape, Close::CloseBox}) {
            SCOPED_TRACE(testing::Message() << c.dialog << " closed by " << static_cast<int>(how));
            const LinkInterface before = gInterface;
            const std::string checkedBefore = checkedInterface();
            window.menuEntry(c.entry)->trigger();
            QWidget* dialog = shownDialog(c.dialog);
            ASSERT_NE(dialog, nullptr);
            // Makes a choice in the board list before the dialog is dismissed, so the gCanBoard
            // check covers a selection and not just an untouched dialog. The interface is tested
            // too, so that a box of the same name elsewhere is left alone.
            if (auto* board = dialog->findChild<QComboBox*>("Combo1"); board && c.confirmed == ifCan)
                board->setCurrentIndex(0);
            closeBy(*dialog, how);
            EXPECT_EQ(shownDialog(c.dialog), nullptr);
            EXPECT_EQ(gInterface, before);
            EXPECT_EQ(checkedInterface(), checkedBefore);
            EXPECT_EQ(gCanBoard, 16) << "the CAN settings stay";
        }
        // The same dialog is opened a fourth time after three dismissals, now to be confirmed.
        window.menuEntry(c.entry)->trigger();
        QWidget* dialog = shownDialog(c.dialog);
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>("OKButton")->click();
        QApplication::processEvents();
        EXPECT_EQ(gInterface, c.confirmed) << c.dialog;
        EXPECT_EQ(checkedInterface(), c.entry);
    }
}

// A dialog opened from the menu takes the keyboard, so Escape typed next closes it (with no window
// manager to hand it the focus too); the password dialog names its box.
TEST_F(SettingsMenus, DialogsTakeTheKeyboardAndEscapeClosesThem)
{
    window.show();
    QApplication::setActiveWindow(&window);
    for (const auto& [entry, dialog] :
         {std::pair{controls::mnuPassword, "frmPass"}, std::pair{controls::mnuCAN, "frmCan"},
          std::pair{controls::mnuRS232, "frmSer"}}) {
        SCOPED_TRACE(dialog);
        window.menuEntry(entry)->trigger();
        QApplication::processEvents();
        ASSERT_NE(shownDialog(dialog), nullptr);
        // The key goes wherever the application has the keyboard, not to the dialog directly. Had
        // the main window kept the focus, Escape would land there and the dialog would stay open.
        QWidget* keyboard = QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
        ASSERT_NE(keyboard, nullptr);
        QTest::keyClick(keyboard, Qt::Key_Escape);
        QApplication::processEvents();
        EXPECT_EQ(shownDialog(dialog), nullptr);
    }
    window.menuEntry(controls::mnuPassword)->trigger();
    QWidget* password = shownDialog("frmPass");
    ASSERT_NE(password, nullptr);
    auto* label = password->findChild<QLabel*>();
    ASSERT_NE(label, nullptr);
    // As the buddy, the box gets the focus when the label's shortcut is typed.
    EXPECT_EQ(label->buddy(), password->findChild<QLineEdit*>("Text1"));
}

TEST_F(SettingsMenus, CanWindowAppliesOnOkButNotWhileBusy)
{
    gCanBoard = 16; // the same kind: no message box
    gDownloadId = 5;
    // Both globals are set by now; the window fills its boxes from them as it opens.
    window.menuEntry(controls::mnuCAN)->trigger();
    frmCan& can = app::CanSettingsWindow();
    ASSERT_TRUE(can.isVisible());
    EXPECT_EQ(can.findChild<QComboBox*>("Combo1")->currentText(), "PCI03 (no VCI)");
    EXPECT_EQ(can.findChild<QComboBox*>("Combo2")->currentText(), "5");
    EXPECT_TRUE(can.foundModules().found(5));

    // The typed 9 stays in the box through the refused OK: while busy, the click only requests a
    // cancel and gDownloadId stays 5. The second OK, with gBusy cleared, applies the 9, closes the
    // window and withdraws the request.
    can.findChild<QComboBox*>("Combo2")->setEditText("9");
    gBusy = true;
    can.findChild<QPushButton*>("OKButton")->click();
    EXPECT_TRUE(can.isVisible());
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_EQ(gDownloadId, 5);

    gBusy = false;
    can.findChild<QPushButton*>("OKButton")->click();
    EXPECT_FALSE(can.isVisible());
    EXPECT_EQ(gDownloadId, 9);
    EXPECT_FALSE(ProgramCancelRequest().requested());
}

} // namespace
} // namespace plclink
