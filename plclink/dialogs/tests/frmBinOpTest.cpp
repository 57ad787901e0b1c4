/*
 * Drives the binary-options dialog through its child widgets, found by object name, and compares
 * the outcome with the shared variables. A test sets what it needs in those variables, opens a
 * dialog over them, clicks or types, and reads them back, in most tests along with the program's
 * cancel request. The banking and application ticks reach their variables at once, whereas a typed
 * address counts only with OK.
 */
#include "plclink/dialogs/frmBinOp.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/testing/FreshStateTest.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace plclink {
namespace {

class frmBinOpTest : public test::FreshStateTest {
protected:
    template <typename Widget>
    Widget* child(const char* name)
    {
        Widget* widget = m_dialog->findChild<Widget*>(name);
        // The check is not fatal: a missing name is reported, and the null pointer still goes back
        // to the caller.
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QString text(const char* name) { return child<QLineEdit>(name)->text(); }

    void open()
    {
        // A second call in the same test builds the new dialog first; the assignment then destroys
        // the old one.
        m_dialog = std::make_unique<frmBinOp>();
        m_dialog->open();
    }

    std::unique_ptr<frmBinOp> m_dialog;
};

TEST_F(frmBinOpTest, OpensWithTheOptionsAndStoresATypedRangeOnOk)
{
    gLzsIdentity = "RTS 1.0";
    gBinAddChecksum = true;
    open();
    EXPECT_EQ(m_dialog->windowTitle(), "Binary Options");
    EXPECT_EQ(text("Text1"), "50000");
    EXPECT_EQ(text("Text2"), "5FFFF");
    EXPECT_FALSE(child<QLineEdit>("Text3")->isEnabled());
    EXPECT_EQ(text("Text4"), "RTS 1.0");
    EXPECT_FALSE(child<QCheckBox>("Check3")->isChecked());
    // Set to true above, so opening the dialog is what cleared it.
    EXPECT_FALSE(gBinAddChecksum);

    child<QCheckBox>("Check1")->click();
    EXPECT_TRUE(gBanking);
    EXPECT_TRUE(child<QLineEdit>("Text3")->isEnabled());
    child<QLineEdit>("Text1")->setText("60000");
    child<QLineEdit>("Text2")->setText("6ffff");
    child<QLineEdit>("Text3")->setText("2");
    child<QCheckBox>("Check3")->click();
    child<QPushButton>("OKButton")->click();
    EXPECT_FALSE(m_dialog->isVisible());
    EXPECT_FALSE(ProgramCancelRequest().requested());
    // The boxes are read as hexadecimal in either case: 60000 becomes 0x60000 and 6ffff becomes
    // 0x6FFFF.
    EXPECT_EQ(gBinStartAddress, 0x60000);
    EXPECT_EQ(gBinEndAddress, 0x6FFFF);
    EXPECT_EQ(gBankAddress, 2);
    EXPECT_TRUE(gBinAddChecksum);
    EXPECT_EQ(gBinIdentity, "RTS 1.0");
}

TEST_F(frmBinOpTest, ApplicationProgramShowsTheApplicationRangeAndUntickingGivesTheBoxesBack)
{
    open();
    child<QCheckBox>("Check2")->click();
    EXPECT_EQ(text("Text1"), "30000");
    EXPECT_EQ(text("Text2"), "7FFFF");
    EXPECT_EQ(text("Text3"), "");
    EXPECT_TRUE(child<QLineEdit>("Text4")->isEnabled());
    EXPECT_TRUE(gBinApplication);
    child<QCheckBox>("Check2")->click();
    EXPECT_FALSE(gBinApplication);
    EXPECT_EQ(text("Text1"), "50000");
    EXPECT_TRUE(child<QLineEdit>("Text1")->isEnabled());
    child<QPushButton>("OKButton")->click();
    EXPECT_FALSE(ProgramCancelRequest().requested());
    EXPECT_EQ(gBinStartAddress, 0x50000);
}

TEST_F(frmBinOpTest, CancelAndTheCloseBoxSetTheCancelFlag)
{
    open();
    child<QLineEdit>("Text1")->setText("1000");
    child<QPushButton>("CancelButton")->click();
    EXPECT_TRUE(ProgramCancelRequest().requested());
    // The typed 1000 is dropped and the start-up value stays.
    EXPECT_EQ(gBinStartAddress, 0x50000);

    // Without this, the request left by the Cancel button would satisfy the last check by itself.
    ProgramCancelRequest().clear();
    open();
    m_dialog->close();
    EXPECT_TRUE(ProgramCancelRequest().requested());
}

TEST_F(frmBinOpTest, VariantThreeDisablesTheOptions)
{
    gProtocolVariant = pvTricore;
    open();
    EXPECT_FALSE(child<QGroupBox>("Frame2")->isEnabled());
}

} // namespace
} // namespace plclink
