// The main window, its screens and every settings dialog and window it opens, in each protocol
// variant at their opening size: their controls lie apart and inside their parents, and every caption
// fits its control.
#include "plclink/app/Screens.h"
#include "plclink/app/frmMain.h"
#include "plclink/app/frmShowWorkCmd.h"
#include "plclink/app/tests/QuietStart.h"
#include "plclink/dialogs/frmBinOp.h"
#include "plclink/dialogs/frmCan.h"
#include "plclink/dialogs/frmFiOp.h"
#include "plclink/dialogs/frmMemorySettings.h"
#include "plclink/dialogs/frmPass.h"
#include "plclink/dialogs/frmProt.h"
#include "plclink/dialogs/frmSer.h"
#include "plclink/lifecycle/AppState.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolSwitch.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/LayoutCheck.h"
#include "plclink/testing/TestLink.h"
#include "plclink/testing/TestSerialPorts.h"

#include <QApplication>

#include <gmock/gmock.h>

namespace plclink {
namespace {

void expectLaidOut(QWidget& form)
{
    form.show();
    QApplication::processEvents();
    SCOPED_TRACE(form.metaObject()->className());
    EXPECT_THAT(test::LayoutFaults(form), testing::IsEmpty());
    form.hide();
}

class WindowLayoutsTest : public test::FreshStateTest {
protected:
    void SetUp() override
    {
        window.setStartUpConfig(std::make_unique<test::RecordingConfig>(written));
        window.Load();
    }

    test::ProgramFolder folder;
    std::vector<std::string> written;
    test::TestSerialPorts ports;
    frmMain window{ports};
};

TEST_F(WindowLayoutsTest, EveryWindowAndDialogInEachVariant)
{
    for (std::int16_t variant : std::initializer_list<std::int16_t>{1, 2, 3}) {
        SCOPED_TRACE(variant);
        SetProtocolVariant(TestLink(), variant);
        expectLaidOut(window);
        app::frmAbout about;
        expectLaidOut(about);
        app::frmClose goodBye;
        expectLaidOut(goodBye);
        expectLaidOut(app::CanSettingsWindow());

        frmPass password;
        expectLaidOut(password);
        frmSer rs232;
        expectLaidOut(rs232);
        frmUSB usb;
        expectLaidOut(usb);
        frmProt loaderFiles;
        expectLaidOut(loaderFiles);
        frmBoot bootCommand;
        expectLaidOut(bootCommand);
        frmFiOp fileOptions;
        expectLaidOut(fileOptions);
        frmMemorySettings memorySettings;
        expectLaidOut(memorySettings);
        frmBinOp binaryOptions;
        expectLaidOut(binaryOptions);
    }
}

// The status bar's panels stay inside the window whatever the status text: a file's whole path
// must not push the counter and the progress bar past the window's edge.
TEST_F(WindowLayoutsTest, TheMainWindowWithALongStatusDuringATransfer)
{
    InstalledFeedback().showStatus("Reading File /home/engineer/projects/line 4/controllers/station 12/APP.H86");
    expectLaidOut(window);
    InstalledFeedback().showTransferProgress(gProtocolVariant, psLoadStart, 5000,
                                             "/home/engineer/projects/line 4/controllers/station 12/APP.H86");
    InstalledFeedback().showTransferProgress(gProtocolVariant, psAdvance, 1000, "");
    expectLaidOut(window);
    InstalledFeedback().showTransferProgress(gProtocolVariant, psEnd, 0, "");
}

TEST_F(WindowLayoutsTest, TheCommandProcessingWindowWithAShortAndALongRun)
{
    for (const int count : {3, 15}) {
        SCOPED_TRACE(count);
        gCommandQueue.clear();
        for (int i = 1; i <= count; ++i)
            gCommandQueue.queue("/REM " + std::to_string(i));
        frmShowWorkCmd processing;
        processing.openWindow();
        processing.ShowProcessing();
        expectLaidOut(processing);
    }
}

} // namespace
} // namespace plclink
