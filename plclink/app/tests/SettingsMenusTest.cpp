#include "plclink/app/frmMain.h"
#include "plclink/app/tests/QuietStart.h"
#include "plclink/dialogs/frmCan.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/testing/FreshStateTest.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace plclink {
namespace {

class SettingsMenus : public test::FreshStateTest {
protected:
    void SetUp() override
    {
        window.setStartUpConfig(std::make_unique<test::RecordingConfig>(written));
        window.Load();
    }
    void TearDown() override
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top != &window && top->isVisible())
                top->close();
        QApplication::processEvents();
    }
    // The shown dialog of that name, or nullptr.
    static QWidget* shownDialog(const char* name)
    {
        for (QWidget* top : QApplication::topLevelWidgets())
            if (top->objectName() == name && top->isVisible())
                return top;
        return nullptr;
    }

    test::ProgramFolder folder;
    std::vector<std::string> written;
    frmMain window;
};

TEST_F(SettingsMenus, EntriesOpenTheirDialogsUnlessAnOperationRuns)
{
    const std::pair<const char*, const char*> entries[] = {
        {controls::mnuRS232, "frmSer"},     {controls::mnuUSB, "frmUSB"},
        {controls::mnuCAN, "frmCan"},       {controls::mnuMemorySettings, "frmMemorySettings"},
        {controls::mnuPassword, "frmPass"}, {controls::mnuFileOptions, "frmFiOp"},
    };
    for (const auto& [entry, dialog] : entries) {
        SCOPED_TRACE(entry);
        window.menuEntry(entry)->trigger();
        EXPECT_NE(shownDialog(dialog), nullptr);
    }
    window.menuEntry(controls::mnuBootstrap)->setChecked(false);
    window.menuEntry(controls::mnuBootstrap)->trigger();
    EXPECT_NE(shownDialog("frmProt"), nullptr) << "switched on";
    shownDialog("frmProt")->close();
    window.menuEntry(controls::mnuBootstrap)->trigger();
    EXPECT_EQ(shownDialog("frmProt"), nullptr) << "switched off";
}

TEST_F(SettingsMenus, CanWindowAppliesOnEveryCloseButNotWhileBusy)
{
    gCanDriver = cdkBCan;
    gCanBoard = 16; // the same kind: no message box
    gDownloadId = 5;
    window.menuEntry(controls::mnuCAN)->trigger();
    frmCan& can = app::CanSettingsWindow();
    ASSERT_TRUE(can.isVisible());
    EXPECT_EQ(can.findChild<QComboBox*>("Combo1")->currentText(), "PCI03 (no VCI)");
    EXPECT_EQ(can.findChild<QComboBox*>("Combo2")->currentText(), "5");
    EXPECT_TRUE(can.foundModules().found(5));

    can.findChild<QComboBox*>("Combo2")->setEditText("9");
    gBusy = true;
    can.findChild<QPushButton*>("OKButton")->click();
    EXPECT_TRUE(can.isVisible());
    EXPECT_TRUE(gCancel);
    EXPECT_EQ(gDownloadId, 5);

    gBusy = false;
    can.findChild<QPushButton*>("OKButton")->click();
    EXPECT_FALSE(can.isVisible());
    EXPECT_EQ(gDownloadId, 9);
    EXPECT_FALSE(gCancel);
}

} // namespace
} // namespace plclink
