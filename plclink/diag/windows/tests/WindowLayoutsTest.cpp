// Every diagnosis window as it opens, filled from a simulated controller: its controls lie apart and
// inside their parents, and every caption fits its control.
#include "plclink/diag/controller/MemoryDump.h"
#include "plclink/diag/windows/frmBreakList.h"
#include "plclink/diag/windows/frmComDump.h"
#include "plclink/diag/windows/frmDump.h"
#include "plclink/diag/windows/frmFileSystem.h"
#include "plclink/diag/windows/frmListing.h"
#include "plclink/diag/windows/frmPLCInfo.h"
#include "plclink/diag/windows/frmSerTerminal.h"
#include "plclink/diag/windows/frmShowSystemData.h"
#include "plclink/diag/windows/frmShowSystemStatistic.h"
#include "plclink/diag/windows/frmTrace.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "plclink/testing/LayoutCheck.h"

#include <QApplication>

#include <gmock/gmock.h>

namespace plclink::test {
namespace {

// Opens the diagnosis windows one after the other with controller data behind them and hands each
// to expectLaidOut, which shows it, measures it and closes it again. fillController supplies the
// application, running state, statistics and log header that the controller windows read. Those
// windows are repeated per variant between start() and logout(), while the service and line
// windows need only a started variant.
class WindowLayoutsTest : public DiagnosisOnSim {
protected:
    static void expectLaidOut(QWidget& form)
    {
        form.show();
        // Qt delivers pending layout and show events here, so the geometry that is measured next
        // is the settled one.
        QApplication::processEvents();
        SCOPED_TRACE(form.metaObject()->className());
        EXPECT_THAT(LayoutFaults(form), testing::IsEmpty());
        form.close();
    }
    void fillController()
    {
        model().loadApplication(sim::controller::Bytes(64, 0x11));
        model().setRunning(true);
        writeStatistics({});
        writeLogHeader(0, 0);
    }
};

TEST_P(WindowLayoutsTest, TheControllerWindowsOfEachVariant)
{
    for (const int variant : {2, 3}) {
        SCOPED_TRACE(variant);
        start(variantConfig(variant));
        fillController();
        frmPLCInfo information;
        ASSERT_TRUE(information.FillPlcInformation());
        expectLaidOut(information);

        // The information window above is filled before this connection exists; the windows below
        // use it, and logout() ends it before the next variant starts.
        connect();
        frmShowSystemStatistic statistic;
        ASSERT_TRUE(statistic.Form_Load());
        expectLaidOut(statistic);
        // The system data window is filled for variant 3 only.
        if (variant == 3) {
            frmShowSystemData systemData;
            ASSERT_TRUE(systemData.FillSystemData());
            expectLaidOut(systemData);
        }
        // This chooser answers as a cancelled dialog would, so no real file dialog can open.
        frmFileSystem files(nullptr, [](const std::string&, const std::string&, bool) { return false; });
        ASSERT_TRUE(files.Form_Load());
        expectLaidOut(files);
        // Locals are destroyed in reverse order, so declaring the dump first keeps it alive as
        // long as the form that was given it.
        MemoryDump dump{gProtocolVariant};
        frmDump memory(dump);
        expectLaidOut(memory);
        logout();
    }
}

TEST_P(WindowLayoutsTest, TheServiceAndLineWindows)
{
    startVariant(2);
    frmTrace trace;
    trace.Form_Load();
    expectLaidOut(trace);
    frmBreakList breakpoints;
    expectLaidOut(breakpoints);
    frmComDump dump(nullptr);
    expectLaidOut(dump);
    frmSerTerminal terminal(nullptr, ports.MSComm1());
    expectLaidOut(terminal);

    // Both modes use this one window: closing it after mode 0 does not destroy it, and
    // expectLaidOut shows it again. Mode 1 adds the coverage frame, so the two arrangements are
    // measured separately.
    frmListing& listing = diag::ListingWindow();
    const std::string file = writeFile("app.lst", {";Code for PLC_PRG", "0010 x NOP y"});
    for (const int mode : {0, 1}) {
        SCOPED_TRACE(mode);
        listing.ShowListFile(file, 0, true, mode);
        expectLaidOut(listing);
    }
}

INSTANTIATE_TEST_SUITE_P(Links, WindowLayoutsTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
