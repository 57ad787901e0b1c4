// The download engine against the controller simulator, over a pseudo-terminal and over the virtual
// CAN bus: what the controller holds afterwards, the stream's framing, and the refusals.
#include "DownloadOnSim.h"

#include "plclink/image/Download.h"
#include "plclink/image/DownloadFileLoading.h"
#include "plclink/image/FileBytes.h"
#include "plclink/image/H86Writer.h"
#include "plclink/image/Upload.h"
#include "plclink/image/Verify.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/GlobalState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/ServiceMessages.h"

#include <gtest/gtest.h>

namespace plclink {
namespace {

using sim::controller::AreaCode;
using testing::Link;
using testing::linkName;
using testing::randomBytes;
using testing::withSignature;
using testing::DownloadOnSim;
using testing::kServiceDownload;

TEST_P(DownloadOnSim, DownloadThenVerifyAndUploadGiveTheFileBack)
{
    for (const int variant : {2, 3}) {
        SCOPED_TRACE(variant);
        startController(variant);
        const ByteArray program = loadApplication(600, 31);
        ASSERT_TRUE(DownloadFile()) << lastBox();
        EXPECT_EQ(lastBox(), "Download successful");
        EXPECT_EQ(simMemory(AreaCode::ApplicationProgram, model().memoryLayout().userProgram.base, 600), program);

        EXPECT_TRUE(VerifyFile());
        EXPECT_TRUE(lastBox().rfind("Verify successful", 0) == 0) << lastBox();

        const ByteArray downloaded = ReadImageRange(maApplicationProgram, 0, 600);
        gCurrentFile = (m_dir.path() / "Back.H86").string();
        ASSERT_TRUE(UploadFile()) << lastBox();
        ASSERT_TRUE(LoadDownloadFile());
        EXPECT_EQ(ReadImageRange(maApplicationProgram, 0, 600), downloaded);
        EXPECT_EQ(gDlFile.Length, 600);
    }
}

TEST_P(DownloadOnSim, ADefectiveFlashCellIsAFlashErrorAndAHardReset)
{
    startController(2);
    loadApplication(300, 32);
    model().setFlashDefect(model().memoryLayout().userProgram.base + 7);
    model().clearRequests();
    EXPECT_FALSE(DownloadFile());
    EXPECT_EQ(lastBox(), "Download failed\rFlash Error");
    const auto resets = requestsWithCode(ssReset);
    ASSERT_FALSE(resets.empty());
    EXPECT_EQ(resets.back()[1], 2);
    EXPECT_FALSE(model().isRunning());
}

TEST_P(DownloadOnSim, ASafetyControllerAnsweredNoGetsNothing)
{
    sim::controller::ControllerConfig safety;
    safety.name = "QM9 Safety Sim";
    startController(2, safety);
    window.setMenuChecked(controls::mnuWithCRC, false);
    loadApplication(300, 33);
    window.boxAnswer = mbNo;
    window.boxes.clear();
    model().clearRequests();
    EXPECT_FALSE(DownloadFile());
    EXPECT_TRUE(requestsWithCode(kServiceDownload).empty());
    EXPECT_TRUE(requestsWithCode(msDownloadData).empty());
    EXPECT_FALSE(gCancel);
    EXPECT_EQ(window.boxes.size(), 1u);  // the question only
}

TEST_P(DownloadOnSim, ABinaryFileOutsideEveryAreaIsRefused)
{
    startController(2);
    gCurrentFile = (m_dir.path() / "data.bin").string();
    const std::string text = "0123456789abcd";
    const ByteArray sent = withSignature(ByteArray(text.begin(), text.end()), 2);
    ASSERT_TRUE(WriteFileBytes(gCurrentFile, std::string(sent.begin(), sent.end())));
    gActionCommand = true;
    gBinStartAddress = model().memoryLayout().userFlash.base;
    gBinEndAddress = gBinStartAddress + 15;
    ASSERT_TRUE(LoadDownloadFile());
    ASSERT_TRUE(DownloadDataOnly()) << lastBox();
    EXPECT_EQ(simMemory(AreaCode::UserFlash, static_cast<std::uint32_t>(gBinStartAddress), 16), sent);

    gBinStartAddress = 0xFFFF0000;
    model().clearRequests();
    EXPECT_FALSE(DownloadDataOnly());
    EXPECT_TRUE(requestsWithCode(msDownloadData).empty());
    EXPECT_NE(std::find(window.boxes.begin(), window.boxes.end(), "Invalid options for binary download"), window.boxes.end());
}

TEST_P(DownloadOnSim, ASilentBuildCrcSumFailsTheAreaAndTheBankIsSwitchedOffAfterwards)
{
    startController(2);
    gCurrentFile = (m_dir.path() / "bank.bin").string();
    const ByteArray sent = withSignature(randomBytes(200, 35), 2);
    ASSERT_TRUE(WriteFileBytes(gCurrentFile, std::string(sent.begin(), sent.end())));
    gActionCommand = true;
    gBinStartAddress = model().memoryLayout().userFlash.base;
    gBinEndAddress = gBinStartAddress + 0xFFF;
    gBanking = true;
    gBankAddress = 0x00120000;
    ASSERT_TRUE(LoadDownloadFile());
    model().setUnanswered(msBuildCrcSum, true);
    model().clearRequests();
    EXPECT_FALSE(DownloadDataOnly());
    EXPECT_NE(std::find(window.boxes.begin(), window.boxes.end(), "CRC failed"), window.boxes.end());
    EXPECT_EQ(lastBox(), "Download failed");
    const auto banks = requestsWithCode(msBankAddressSelect);
    ASSERT_EQ(banks.size(), 2u);
    EXPECT_EQ(banks[0][2], 1);
    EXPECT_EQ(banks[0][4], 0x12);
    EXPECT_EQ(banks[1][2], 0);
}

INSTANTIATE_TEST_SUITE_P(Links, DownloadOnSim, ::testing::Values(Link::Rs232, Link::Can), linkName);

// The stream's blocks as the serial block protocol carries them.
class StreamOnSim : public testing::DownloadOnSim {};

TEST_P(StreamOnSim, TheProgramStreamIsFramedInBlocksOf128WithTheCrcAtTheEnd)
{
    struct Case {
        std::size_t length;
        std::vector<std::size_t> blocks;
    };
    const Case cases[] = {{300, {128, 128, 44}}, {258, {128, 128, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        startController(2);
        const ByteArray program = loadApplication(c.length, 34);
        model().clearRequests();
        ASSERT_TRUE(DownloadProgramArea(maApplicationProgram));
        const auto requests = model().requests();
        const auto stream = std::find_if(requests.begin(), requests.end(),
                                         [](const auto& r) { return !r.bytes.empty() && r.bytes[0] == kServiceDownload; });
        ASSERT_NE(stream, requests.end());
        EXPECT_EQ(stream->blocks, c.blocks);
        EXPECT_EQ(ByteArray(stream->bytes.begin(), stream->bytes.end()), program);
        EXPECT_EQ(gSdoTransferSize, static_cast<std::int32_t>(c.length));
    }
}

INSTANTIATE_TEST_SUITE_P(Rs232, StreamOnSim, ::testing::Values(Link::Rs232), linkName);

} // namespace
} // namespace plclink
