// The PLC information and system data windows filled from simulated controllers.
#include "plclink/diag/windows/ControllerWindows.h"
#include "plclink/diag/windows/frmPLCInfo.h"
#include "plclink/diag/windows/frmShowSystemData.h"
#include "plclink/image/files/CrcSetting.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/ControlNames.h"
#include "plclink/testing/DiagnosisOnSim.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLineEdit>

namespace plclink::test {
namespace {

using sim::controller::AreaCode;

// Each test starts a simulated controller, puts it into a known state, and checks that the
// window's named fields show that state after it has read the controller. The PLC information
// window is filled straight after start(), while the system data test first writes both memory
// blocks, then calls connect() and only then fills the form. The last part of the first test and
// the unreachable controller cover the refusals: a close that is turned down, and a window that
// never appears.
class InformationWindowsTest : public DiagnosisOnSim {};

TEST_P(InformationWindowsTest, PlcInformationMarksTheRunningPartAndShowsTheBootloaderText)
{
    auto config = variantConfig(2);
    start(config);
    model().loadApplication(sim::controller::Bytes(64, 0x11));
    model().setRunning(true);
    frmPLCInfo form;
    ASSERT_TRUE(form.FillPlcInformation());
    EXPECT_EQ(form.runtimeFrame->title(), " Runtime System * ");
    EXPECT_EQ(form.bootFrame->title(), " Bootloader ");
    EXPECT_EQ(diag::FieldText(form, "txt_boot_firmware"), "BOOTLD B1.00");
    EXPECT_EQ(diag::FieldText(form, "txt_comm_protocol"), "V2.3  C167");
    EXPECT_EQ(diag::FieldText(form, "txt_comm_baudrate"), "115200");
    EXPECT_EQ(diag::FieldText(form, "txt_appl_status"), "Running");
    EXPECT_TRUE(form.grab().save(QStringLiteral(QEL_SCREENSHOT_DIR "/plclink_plc_information.png"), "PNG"));

    // Closing while an operation runs only cancels it.
    gBusy = true;
    // A QCloseEvent starts out accepted, so finding it not accepted afterwards proves that the
    // form's own handler refused the close.
    QCloseEvent close;
    QApplication::sendEvent(&form, &close);
    EXPECT_FALSE(close.isAccepted());
    EXPECT_TRUE(ProgramCancelRequest().requested());
    gBusy = false;
}

TEST_P(InformationWindowsTest, PlcInformationOfAnUnreachableControllerIsNotShown)
{
    start(variantConfig(2));
    // Stopping after start() leaves a fully configured link with nothing answering on it.
    m_sim->stop();
    diag::ShowPlcInformationWindow(nullptr);
    // The test gets no pointer to the window, so it searches all top-level widgets; the cast gives
    // null for every other kind.
    for (QWidget* widget : QApplication::topLevelWidgets())
        EXPECT_EQ(dynamic_cast<frmPLCInfo*>(widget), nullptr);
    EXPECT_EQ(window.boxes.back(), "Communication Error");
}

TEST_P(InformationWindowsTest, SystemDataShowsEachChannelInItsOwnField)
{
    auto config = variantConfig(3);
    config.name = "QM9 Safety";
    start(config);
    SetWithCrc(true);
    sim::controller::Bytes system(128, 0);
    // The four bytes are shown in memory order: C0 00 00 00 reads "C0000000", where a
    // little-endian number would have read C0.
    system[0] = 0xC0;
    system[39] = 1;
    ASSERT_TRUE(model().writeMemory(AreaCode::RamData, layout().systemDataAddress, system));
    sim::controller::Bytes comm(128, 0);
    // The rate is little-endian: 00 C2 01 and the zero already in byte 7 make 0x0001C200, which is
    // 115200.
    comm[4] = 0x00;
    comm[5] = 0xC2;
    comm[6] = 0x01; // 115200
    comm[8] = 8;
    comm[9] = 'E';
    comm[10] = 1;
    // Each channel has four bytes from offset 12, so index 2 puts its id 3 into byte 20, shown as
    // Can3DownloadId. Only index 1 gets a zero flag, so a field reading the neighbouring channel
    // would show the wrong mode.
    for (std::size_t channel = 0; channel < 4; ++channel) {
        comm[12 + 4 * channel] = static_cast<std::uint8_t>(1 + channel);
        comm[13 + 4 * channel] = channel == 1 ? 0 : 1;
        comm[14 + 4 * channel] = 125;
    }
    comm[60] = 0x42;
    ASSERT_TRUE(model().writeMemory(AreaCode::RamData, layout().commSettingsAddress, comm));
    connect();
    frmShowSystemData form;
    ASSERT_TRUE(form.FillSystemData());
    EXPECT_EQ(diag::FieldText(form, "SaveCRC"), "C0000000");
    EXPECT_EQ(diag::FieldText(form, "ControllerStatus"), "STOPPED");
    EXPECT_EQ(diag::FieldText(form, "RSBaudrate"), "115200");
    EXPECT_EQ(diag::FieldText(form, "RSFormat"), "8 E1");
    EXPECT_EQ(diag::FieldText(form, "Can1ExtendedMode"), "TRUE");
    EXPECT_EQ(diag::FieldText(form, "Can2ExtendedMode"), "FALSE");
    EXPECT_EQ(diag::FieldText(form, "Can3DownloadId"), "3");
    EXPECT_EQ(diag::FieldText(form, "Can4Baudrate"), "125K");
    EXPECT_EQ(diag::FieldText(form, "ApplRamCRC"), "42");
    EXPECT_TRUE(form.grab().save(QStringLiteral(QEL_SCREENSHOT_DIR "/plclink_system_data.png"), "PNG"));
}

INSTANTIATE_TEST_SUITE_P(Links, InformationWindowsTest, testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink::test
