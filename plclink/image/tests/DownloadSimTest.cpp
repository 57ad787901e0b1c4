// The download engine against the controller simulator, over a pseudo-terminal and over the virtual
// CAN bus: what the controller holds afterwards, the stream's framing, and the refusals.
#include "DownloadOnSim.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/CrcSetting.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/FileBytes.h"
#include "plclink/image/files/H86Records.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/image/transfer/Download.h"
#include "plclink/image/transfer/DownloadChecks.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/image/transfer/TransferAreas.h"
#include "plclink/image/transfer/Upload.h"
#include "plclink/image/transfer/Verify.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/TestLink.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace plclink {
namespace {

using sim::controller::AreaCode;
using test::DownloadOnSim;
using test::kServiceDownload;
using test::Link;
using test::linkName;
using test::randomBytes;
using test::withSignature;

// The round trip closes through a second file: the upload writes Back.H86, and loading that file
// must rebuild the same image that the first file gave.
TEST_P(DownloadOnSim, DownloadThenVerifyAndUploadGiveTheFileBack)
{
    for (const int variant : {2, 3}) {
        SCOPED_TRACE(variant);
        startController(variant);
        // The 600 bytes include the CRC word, so variant 2 has 598 random bytes before it and
        // variant 3 has 596.
        const ByteArray program = loadApplication(600, 31);
        ASSERT_TRUE(DownloadFile(TestLink(), m_file)) << lastBox();
        EXPECT_EQ(lastBox(), "Download successful");
        EXPECT_EQ(simMemory(AreaCode::ApplicationProgram, model().memoryLayout().userProgram.base, 600), program);

        EXPECT_TRUE(VerifyFile(TestLink(), m_file));
        EXPECT_TRUE(lastBox().rfind("Verify successful", 0) == 0) << lastBox();

        // The image is copied before the upload and the second load, because load() fills the same
        // image again.
        const ByteArray downloaded = ReadImageRange(maApplicationProgram, 0, 600);
        // load() takes its file from gCurrentFile, so the new name serves both as the upload's
        // target and as the next file to load.
        gCurrentFile = (m_dir.path() / "Back.H86").string();
        ASSERT_TRUE(UploadFile(TestLink(), gCurrentFile, gFileAreas)) << lastBox();
        ASSERT_TRUE(load());
        EXPECT_EQ(ReadImageRange(maApplicationProgram, 0, 600), downloaded);
        EXPECT_EQ(gDlFile.Length, 600);
    }
}

// The download and the verify take the file as it was loaded: a file dialog or a file word that
// changes the current file or the file options after the loading changes neither.
TEST_P(DownloadOnSim, TheLoadedFileIsWhatGoesWhateverTheSettingsDoAfterItsLoading)
{
    startController(2);
    const ByteArray program = loadApplication(600, 39);
    // The options, the application's file area and the current file name are all changed between
    // loading and download. No file Other.H86 is written, so a download that went back to the
    // current file would have nothing to read.
    ClearFileOptions();
    gDlFile = {};
    gCurrentFile = (m_dir.path() / "Other.H86").string();
    ASSERT_TRUE(DownloadFile(TestLink(), m_file)) << lastBox();
    EXPECT_EQ(simMemory(AreaCode::ApplicationProgram, model().memoryLayout().userProgram.base, 600), program);
    EXPECT_TRUE(VerifyFile(TestLink(), m_file));
    EXPECT_TRUE(StartsWith(lastBox(), "Verify successful")) << lastBox();
}

// What the controller holds of its own (controller_sim --application) goes back after its upload.
TEST_P(DownloadOnSim, TheControllersOwnApplicationDownloadsAgainAfterItsUpload)
{
    for (const int variant : {1, 2, 3}) {
        SCOPED_TRACE(variant);
        startController(variant);
        // The bytes go straight into the simulated controller, so the upload meets an application
        // that no download put there.
        model().loadApplication(randomBytes(500, 38));
        gCurrentFile = (m_dir.path() / "Own.H86").string();
        ASSERT_TRUE(UploadFile(TestLink(), gCurrentFile, gFileAreas)) << lastBox();
        // The upload leaves a file, while the download takes m_file, so the uploaded file has to
        // be loaded in between.
        ASSERT_TRUE(load());
        EXPECT_TRUE(DownloadFile(TestLink(), m_file)) << lastBox();
        EXPECT_TRUE(VerifyFile(TestLink(), m_file));
        EXPECT_TRUE(StartsWith(lastBox(), "Verify successful")) << lastBox();
    }
}

TEST_P(DownloadOnSim, ADefectiveFlashCellIsAFlashErrorAndAHardReset)
{
    startController(2);
    loadApplication(300, 32);
    // The defective cell lies inside the 300 bytes of the application, at offset 7, so the stream
    // must write to it.
    model().setFlashDefect(model().memoryLayout().userProgram.base + 7);
    // Clearing the log here keeps requests from the connection and the loading out of the reset
    // check below.
    model().clearRequests();
    EXPECT_FALSE(DownloadFile(TestLink(), m_file));
    EXPECT_EQ(lastBox(), "Download failed\rFlash Error");
    const auto resets = requestsWithCode(ssReset);
    ASSERT_FALSE(resets.empty());
    // The second byte of a reset request gives its kind, and 2 is the hard reset. The last reset
    // is the one examined, as it decides the state the controller is left in.
    EXPECT_EQ(resets.back()[1], 2);
    EXPECT_FALSE(model().isRunning());
}

// The read-back asks again while the controller takes Get CRC Sum without answering it yet, but not
// once its link leaves the request unacknowledged: that controller has gone silent.
TEST_P(DownloadOnSim, TheReadBackAsksAgainOnlyWhileTheControllerAcknowledges)
{
    startController(2);
    loadApplication(300, 36);
    connect();
    std::string message;
    // The request is acknowledged by the link but gets no answer, which ReadBackAgrees treats as a
    // controller that is still busy.
    model().setUnanswered(msGetCrcSum, true);
    window.told.clear();
    EXPECT_FALSE(ReadBackAgrees(TestLink(), m_file, false, message));
    // Six requests are the first one and the 5 repeats announced in the message.
    EXPECT_EQ(requestsWithCode(msGetCrcSum).size(), 6u);
    EXPECT_EQ(window.told,
              (std::vector<std::string>{"no answer to the CRC read-back; asking 5 times more, 500 ms apart"}));

    model().setUnanswered(msGetCrcSum, false);
    sim::controller::Faults silent;
    // Now the link level is silent too. The repeat message must stay away, which shows that
    // ReadBackAgrees gave up after its first request.
    silent.silent = true;
    model().setFaults(silent);
    window.told.clear();
    EXPECT_FALSE(ReadBackAgrees(TestLink(), m_file, false, message));
    EXPECT_TRUE(window.told.empty()) << "asked once only";
}

// A memory map cut short is no map: the file's bytes then lie in no range of PlcLink's own map, and the
// warning names the map that could not be read, not the file.
TEST_P(DownloadOnSim, AMapCutShortIsBlamedNotTheFile)
{
    sim::controller::ControllerConfig config;
    config.variant = 2;
    // startController is not used here, because it asserts that the memory map can be read, and
    // this test needs that reading to fail.
    startWithCrc(config);
    // The map reply is cut to 10 bytes before the first load, which is when the map is asked for.
    model().setMapResponseLength(10);
    const ByteArray program = withSignature(randomBytes(298, 37), 2);
    EXPECT_FALSE(loadFile({{model().memoryLayout().userProgram.base, program}}, "SIM167 V2.3.9.1 "));
    EXPECT_EQ(lastBox(), "The controller's memory map could not be read");
    // The map stays marked as not valid, so the next load asks the controller for it again instead
    // of working with a partial one.
    EXPECT_FALSE(gMemoryMapValid);

    // With a reply of 130 bytes the same file at the same address loads, which proves that the
    // file was not at fault.
    model().setMapResponseLength(130);
    EXPECT_TRUE(loadFile({{model().memoryLayout().userProgram.base, program}}, "SIM167 V2.3.9.1 ")) << lastBox();
}

TEST_P(DownloadOnSim, ASafetyControllerAnsweredNoGetsNothing)
{
    sim::controller::ControllerConfig safety;
    safety.name = "QM9 Safety Sim";
    startController(2, safety);
    // startController leaves With CRC checked, so it has to be switched off afterwards. With a
    // safety controller this leads to the question that is answered No below.
    SetWithCrc(false);
    loadApplication(300, 33);
    window.boxAnswer = mbNo;
    // Boxes shown while loading are dropped, so that the count at the end covers the download
    // alone.
    window.boxes.clear();
    model().clearRequests();
    EXPECT_FALSE(DownloadFile(TestLink(), m_file));
    EXPECT_TRUE(requestsWithCode(kServiceDownload).empty());
    EXPECT_TRUE(requestsWithCode(msDownloadData).empty());
    // Answering No gives up this download but does not ask the whole program to cancel.
    EXPECT_FALSE(ProgramCancelRequest().requested());
    EXPECT_EQ(window.boxes.size(), 1u); // the question only
}

// A safety application of variant 3 carries the controller's three CRC information values in the
// bytes its Get CRC Sum answers them, and the controller takes it only with the values it answers.
TEST_P(DownloadOnSim, ASafetyApplicationCarriesTheCrcInformationInReplyOrder)
{
    sim::controller::ControllerConfig safety;
    safety.name = "QM9 Safety Sim";
    // Joins the CRC information values in the controller's order, with the bytes of one value
    // turned round. An index past the last value, such as 3 for the three values here, leaves them
    // all in reply order.
    const auto replyBytes = [&](std::size_t reversed) {
        ByteArray bytes;
        for (std::size_t i = 0; i < safety.crcInformation.size(); ++i) {
            ByteArray value = DWordToBytes(safety.crcInformation[i]);
            if (i == reversed)
                std::reverse(value.begin(), value.end());
            bytes = AppendBytes(bytes, value);
        }
        return bytes;
    };
    struct Case {
        const char* name;
        std::size_t reversed; // the value whose bytes the file has the other way round
        const char* box;
    };
    // The reversed value decides which refusal comes back, so the two failing cases also show that
    // the positions of the values are told apart.
    const Case cases[] = {
        {"the first reversed", 0, "Download failed\rInternal Link Error"},
        {"the third reversed", 2, "Download failed\rRTS not compatible"},
        {"in reply order", 3, "Download successful"}, // last: the upload below reads what it left
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startController(3, safety);
        ByteArray program = randomBytes(300 - m_w, 36);
        program[0] = kServiceDownload;
        const std::string text = H86FileText(withSignature(program, m_w), model().memoryLayout().userProgram.base, 32,
                                             gLzsIdentity.substr(0, 16));
        const std::string record = MakeCrcInfoRecord(replyBytes(c.reversed)) + "\r\n";
        // The identity record is the first line of the file, and the CRC information record must
        // come directly behind it. The position after the first line end is therefore where the
        // text is split.
        const std::size_t afterIdentity = text.find("\r\n") + 2;
        gCurrentFile = (m_dir.path() / "Safety.H86").string();
        ASSERT_TRUE(WriteFileBytes(gCurrentFile, text.substr(0, afterIdentity) + record + text.substr(afterIdentity)));
        ASSERT_TRUE(load());
        EXPECT_EQ(DownloadFile(TestLink(), m_file), c.reversed == 3);
        EXPECT_EQ(lastBox(), c.box);
    }

    // The upload writes the values as the controller answers them, and the file goes back.
    gCurrentFile = (m_dir.path() / "Back.H86").string();
    // The upload reads the application left by the last case, the one whose download succeeded.
    ASSERT_TRUE(UploadFile(TestLink(), gCurrentFile, gFileAreas)) << lastBox();
    const std::string uploaded = *ReadFileWhole(gCurrentFile);
    const std::size_t second = uploaded.find("\r\n") + 2;
    // The second line of the uploaded file is cut out without its line end and compared with a
    // record built from the unreversed values.
    EXPECT_EQ(uploaded.substr(second, uploaded.find("\r\n", second) - second), MakeCrcInfoRecord(replyBytes(3)));
    ASSERT_TRUE(load());
    EXPECT_TRUE(DownloadFile(TestLink(), m_file)) << lastBox();
}

TEST_P(DownloadOnSim, ABinaryFileOutsideEveryAreaIsRefused)
{
    startController(2);
    gCurrentFile = (m_dir.path() / "data.bin").string();
    const std::string text = "0123456789abcd";
    // The 14 characters and the 2 bytes of the CRC word make 16 bytes.
    const ByteArray sent = withSignature(ByteArray(text.begin(), text.end()), 2);
    ASSERT_TRUE(WriteFileBytes(gCurrentFile, std::string(sent.begin(), sent.end())));
    gActionCommand = true;
    gBinStartAddress = model().memoryLayout().userFlash.base;
    // The end address is inclusive, so 16 bytes end at the start address + 15.
    gBinEndAddress = gBinStartAddress + 15;
    ASSERT_TRUE(load());
    ASSERT_TRUE(DownloadDataOnly(TestLink(), m_file)) << lastBox();
    EXPECT_EQ(simMemory(AreaCode::UserFlash, static_cast<std::uint32_t>(gBinStartAddress), 16), sent);

    // The file is not loaded again and only the start address moves, so the refusal must come from
    // DownloadDataOnly, which looks at the address when it is called.
    gBinStartAddress = 0xFFFF0000;
    model().clearRequests();
    EXPECT_FALSE(DownloadDataOnly(TestLink(), m_file));
    EXPECT_TRUE(requestsWithCode(msDownloadData).empty());
    // The whole list is searched because the message about the options need not be the last box
    // shown.
    EXPECT_NE(std::find(window.boxes.begin(), window.boxes.end(), "Invalid options for binary download"),
              window.boxes.end());
}

TEST_P(DownloadOnSim, ASilentBuildCrcSumFailsTheAreaAndTheBankIsSwitchedOffAfterwards)
{
    startController(2);
    gCurrentFile = (m_dir.path() / "bank.bin").string();
    const ByteArray sent = withSignature(randomBytes(200, 35), 2);
    ASSERT_TRUE(WriteFileBytes(gCurrentFile, std::string(sent.begin(), sent.end())));
    gActionCommand = true;
    gBinStartAddress = model().memoryLayout().userFlash.base;
    // The range given is 1000h bytes long, far more than the 202 bytes of the file.
    gBinEndAddress = gBinStartAddress + 0xFFF;
    // Bank switching is set up before the file is loaded, and the download has to switch the bank
    // on ahead of the data.
    gBanking = true;
    gBankAddress = 0x00120000;
    ASSERT_TRUE(load());
    // The data pieces are still answered. The failure comes at the check behind them, at a moment
    // when the bank is already switched on.
    model().setUnanswered(msBuildCrcSum, true);
    model().clearRequests();
    EXPECT_FALSE(DownloadDataOnly(TestLink(), m_file));
    EXPECT_NE(std::find(window.boxes.begin(), window.boxes.end(), "CRC failed"), window.boxes.end());
    EXPECT_EQ(lastBox(), "Download failed");
    // The bank must be switched off on the failure path too, or the controller would be left with
    // it selected.
    expectBankSwitchedOnThenOff();
}

// An application in the APPLC range goes as data of area 1, checked with Build CRC Sum.
TEST_P(DownloadOnSim, AnApplicationInTheApplcRangeGoesAsData)
{
    startController(2);
    const std::uint32_t base = model().memoryLayout().userProgram.base + 0x1000;
    // The range has to be set before loadFile, because the loading decides from it whether the
    // bytes count as APPLC data or as a normal application.
    gApplcArea = {static_cast<Address>(base), 0x1000};
    const ByteArray data = withSignature(randomBytes(298, 42), 2);
    // The address lies inside the user program area as well, so hasApplcData also shows that the
    // APPLC range takes precedence.
    ASSERT_TRUE(loadFile({{base, data}}, gLzsIdentity.substr(0, 16)));
    ASSERT_TRUE(m_file.hasApplcData);
    model().clearRequests();
    ASSERT_TRUE(DownloadFile(TestLink(), m_file)) << lastBox();
    EXPECT_EQ(simMemory(AreaCode::ApplicationProgram, base, data.size()), data);
    // No program stream and no reset may appear: the bytes arrive in the application area by data
    // requests alone.
    EXPECT_TRUE(requestsWithCode(kServiceDownload).empty());
    const auto pieces = requestsWithCode(msDownloadData);
    // 298 data bytes and 2 CRC bytes make 300, which is 3 x 96 + 12.
    ASSERT_EQ(pieces.size(), 4u); // 3 of 96 bytes and the last 12
    for (const ByteArray& piece : pieces)
        EXPECT_EQ(piece[8], maApplicationProgram);
    EXPECT_EQ(requestsWithCode(msBuildCrcSum).size(), 1u);
    EXPECT_TRUE(requestsWithCode(ssReset).empty());
}

// The retain areas go after a stop: in variant 2 under the wire code 3 with their stored CRC, in
// variant 3 under their own codes without it.
TEST_P(DownloadOnSim, TheRetainAreasGoAfterAStop)
{
    struct Retain {
        FileArea* file;
        std::uint32_t base;
        std::uint8_t wireCode;
    };
    for (const int variant : {2, 3}) {
        SCOPED_TRACE(variant);
        startController(variant);
        sim::controller::MemoryLayout layout = model().memoryLayout();
        if (variant == 3) {
            // The memory retain range reaches W bytes past its end, where the var retain range begins.
            layout.varRetain = {layout.varRetain.base + 0x100, layout.varRetain.size - 0x100};
            model().setMemoryLayout(layout);
            // The map read by startController no longer matches the changed layout. Marking it as
            // not valid makes the next load read it again.
            gMemoryMapValid = false;
        }
        std::vector<Retain> retains{{&gVarRetainFile, layout.varRetain.base, 3}};
        if (variant == 3)
            retains = {{&gMemRetainFile, layout.memoryRetain.base, maMemoryRetain},
                       {&gVarRetainFile, layout.varRetain.base, maVarRetain}};
        ClearFileOptions();
        std::vector<std::pair<std::uint32_t, ByteArray>> pieces;
        for (const Retain& r : retains) {
            r.file->Enabled = true;
            // The seed includes the wire code, so two areas sent in one download hold different
            // bytes and a mix-up between them would show.
            pieces.emplace_back(r.base, withSignature(randomBytes(200 - m_w, 43u + r.wireCode), m_w));
        }
        ASSERT_TRUE(loadFile(pieces, gLzsIdentity.substr(0, 16))) << lastBox();
        model().clearRequests();
        ASSERT_TRUE(DownloadFile(TestLink(), m_file)) << lastBox();
        // The stored part is 200 - 4 = 196 bytes in variant 3, where the CRC word is not sent, and
        // the full 200 in variant 2.
        const std::size_t stored = variant == 3 ? 200 - m_w : 200;
        for (std::size_t i = 0; i < retains.size(); ++i) {
            const ByteArray& data = pieces[i].second;
            // The whole 200 bytes are compared, with zeros where the CRC word would be, so a CRC
            // that was sent by mistake fails the test.
            EXPECT_EQ(simMemory(AreaCode::RamData, retains[i].base, 200),
                      AppendBytes(ByteView(data).first(stored), ByteArray(200 - stored, 0)));
        }
        // Each area's pieces come after a stop of their own.
        std::vector<std::uint8_t> order;
        for (const sim::controller::LoggedRequest& r : model().requests()) {
            if (r.bytes.empty())
                continue;
            // A stop is recorded even directly after another one, so a superfluous stop would also
            // break the comparison.
            if (r.bytes[0] == ssStop)
                order.push_back(0);
            else if (r.bytes[0] == MakerCodeByte(gProtocolVariant, msDownloadData)[0] &&
                     (order.empty() || order.back() != r.bytes[8]))
                order.push_back(r.bytes[8]);
        }
        std::vector<std::uint8_t> expected;
        for (const Retain& r : retains)
            expected.insert(expected.end(), {0, r.wireCode});
        EXPECT_EQ(order, expected);
    }
}

// A data area goes in pieces of 96 bytes from its start under its wire code; a variant-3 flash area
// whose bytes end with a whole piece gets the end marker of count 0 behind them.
TEST_P(DownloadOnSim, EachDataAreaGoesInPiecesUnderItsWireCode)
{
    // This address exists only in the file. The EEPROM setting below maps it, and the requests
    // then count from 0.
    constexpr std::uint32_t kEepromBase = 0x800000;
    struct Case {
        const char* name;
        int variant;
        FileArea* file;
        AreaCode area;
        std::size_t length;
        // The count field expected in each request, in order. A 0 at the end stands for the end
        // marker.
        std::vector<std::uint16_t> counts;
        std::uint8_t wireCode;
        bool buildCrcSum;
    };
    // 192 bytes are two whole pieces, so variant 3 adds the marker, while 200 bytes end with a
    // piece of 8 and need none. Variant 2 sends no marker even after whole pieces. The data flash
    // travels under code 2, the same as the user flash, and the EEPROM is the one case without
    // Build CRC Sum.
    const Case cases[] = {
        {"variant-3 user flash of whole pieces", 3, &gUserFlashFile, AreaCode::UserFlash, 192, {96, 96, 0}, 2, true},
        {"variant-3 user flash with a rest", 3, &gUserFlashFile, AreaCode::UserFlash, 200, {96, 96, 8}, 2, true},
        {"variant-3 data flash", 3, &gDataFlashFile, AreaCode::DataFlash, 192, {96, 96, 0}, 2, true},
        {"variant-2 data flash", 2, &gDataFlashFile, AreaCode::DataFlash, 192, {96, 96}, 2, true},
        {"variant-2 EEPROM", 2, &gEepromFile, AreaCode::Eeprom, 200, {96, 96, 8}, maEeprom, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startController(c.variant);
        const sim::controller::MemoryLayout layout = model().memoryLayout();
        // The EEPROM's place in the file is a setting; the controller addresses it from 0.
        gEepromArea = {kEepromBase, static_cast<std::uint32_t>(layout.eepromSize)};
        const std::uint32_t base = c.area == AreaCode::UserFlash   ? layout.userFlash.base
                                   : c.area == AreaCode::DataFlash ? layout.dataFlash.base
                                                                   : kEepromBase;
        // File address and controller address differ for the EEPROM alone; for the flash areas
        // they are the same.
        const std::uint32_t controllerBase = c.area == AreaCode::Eeprom ? 0 : base;
        // The options are cleared first, so that the area of this case is the one enabled and
        // nothing left from the case before is sent along.
        ClearFileOptions();
        c.file->Enabled = true;
        const ByteArray data = withSignature(randomBytes(c.length - m_w, 60), m_w);
        ASSERT_TRUE(loadFile({{base, data}}, gLzsIdentity.substr(0, 16))) << lastBox();
        model().clearRequests();
        ASSERT_TRUE(DownloadFile(TestLink(), m_file)) << lastBox();
        EXPECT_EQ(simMemory(c.area, controllerBase, c.length), data);
        // The code byte is built for the variant in use, since the request need not start with the
        // same byte in each variant.
        const auto pieces = requestsWithCode(MakerCodeByte(gProtocolVariant, msDownloadData)[0]);
        ASSERT_EQ(pieces.size(), c.counts.size());
        std::uint32_t address = controllerBase;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            const ByteArray& piece = pieces[i];
            // Reads a number stored low byte first. In a piece, bytes 2 to 5 hold the address, 6
            // and 7 the count, and 8 and 9 the area code.
            const auto le = [&](std::size_t at, int bytes) {
                std::uint32_t value = 0;
                for (int b = 0; b < bytes; ++b)
                    value |= std::uint32_t{piece[at + static_cast<std::size_t>(b)]} << (8 * b);
                return value;
            };
            EXPECT_EQ(le(2, 4), address) << i;
            EXPECT_EQ(le(6, 2), c.counts[i]) << i;
            // The end marker carries the area's own code.
            const bool marker = c.counts[i] == 0;
            EXPECT_EQ(le(8, 2), marker ? static_cast<std::uint32_t>(c.area) : c.wireCode) << i;
            // The address advances by the count, so the end marker is expected directly behind the
            // last data byte, at base + 192 in the cases here.
            address += c.counts[i];
        }
        EXPECT_EQ(requestsWithCode(MakerCodeByte(gProtocolVariant, msBuildCrcSum)[0]).size(), c.buildCrcSum ? 1u : 0u);
    }
}

// A CSV file carries no identity and is downloaded without the identity check.
TEST_P(DownloadOnSim, ACsvFileGoesIntoItsAreaWithItsCrc)
{
    startController(2);
    const std::uint32_t flash = model().memoryLayout().userFlash.base;
    ClearFileOptions();
    // The option is set after the clearing and before the load, which needs the user flash enabled
    // to take the values.
    gUserFlashFile.Enabled = true;
    gCurrentFile = (m_dir.path() / "Values.csv").string();
    // The address C0000 is written out in the text and has to agree with the start of the
    // simulated user flash, where the result is looked up.
    ASSERT_TRUE(
        WriteFileBytes(gCurrentFile, "GOXDATAATC0000\r\nspeed;1200;WORD\r\nlimit;-1;INT\r\ncount;100000;DINT\r\n"));
    ASSERT_TRUE(load());
    ASSERT_TRUE(DownloadFile(TestLink(), m_file)) << lastBox();
    // 1200 is 4B0h, -1 is FFFFh and 100000 is 186A0h, each stored low byte first. The DINT falls
    // on offset 4 without a filler, and the CRC word follows at offset 8.
    const ByteArray values{0xB0, 0x04, 0xFF, 0xFF, 0xA0, 0x86, 0x01, 0x00};
    EXPECT_EQ(simMemory(AreaCode::UserFlash, flash, values.size() + 2), withSignature(values, 2));
}

// A PLC parameter area of the controller's map larger than the image holds: the CSV file is refused,
// and the H86 file an earlier reading wrote stays as it was.
TEST_P(DownloadOnSim, PlcParametersLargerThanTheImageAreRefused)
{
    for (const bool withCrc : {false, true}) {
        SCOPED_TRACE(withCrc);
        startController(3);
        sim::controller::MemoryLayout layout = model().memoryLayout();
        // Outside the RAM, which would take the addresses first.
        layout.plcParameter = {0xD8000000, ImageBufferSize(maPlcParameter) + 0x1000};
        model().setMemoryLayout(layout);
        // The changed layout takes effect on PlcLink's side only once the map is read again, which
        // this forces.
        gMemoryMapValid = false;
        SetWithCrc(withCrc);
        ClearFileOptions();
        gPlcParameterFile.Enabled = true;
        // The name matches that of the CSV file apart from the extension, so this is the file a
        // successful reading would write over.
        const std::string written = (m_dir.path() / "Param.H86").string();
        ASSERT_TRUE(WriteFileBytes(written, ":00000001FF\r\n"));
        gCurrentFile = (m_dir.path() / "Param.csv").string();
        // The address is taken from the layout and written with 8 hex digits, so the text follows
        // if the area is moved.
        ASSERT_TRUE(WriteFileBytes(gCurrentFile, "GOXDATAAT " +
                                                     FormatHex(static_cast<std::int32_t>(layout.plcParameter.base), 8) +
                                                     "\r\nspeed;1200;WORD\r\n"));
        EXPECT_FALSE(load());
        EXPECT_EQ(lastBox(), "File invalid");
        EXPECT_TRUE(ReadFileWhole(written) == ":00000001FF\r\n") << "the earlier H86 file was rewritten";
    }
}

// The suites derived from this fixture have their own instantiations, which lets them run on fewer
// links. GoogleTest reports a parameterized suite that has none as a failure.
INSTANTIATE_TEST_SUITE_P(Links, DownloadOnSim, testing::Values(Link::Rs232, Link::Can), linkName);

// Which file identities each controller takes; the checks run before anything is sent.
class IdentityOnSim : public test::DownloadOnSim {};

// The line ends are part of the expected text: one CR LF and a single LF follow the heading, and a
// CR LF separates the two identities.
std::string wrongIdentity(const std::string& file, const std::string& plc)
{
    return "Wrong Identity\r\n\nFile:  " + file + "\r\nPLC: " + plc;
}

TEST_P(IdentityOnSim, AFileForAnotherControllerIsRefused)
{
    enum class Kind { RuntimeSystem, Application, PlcParameter };
    struct Case {
        const char* name;
        int variant;
        std::string controllerName;
        Kind kind;
        // The identity is a function because gLzsIdentity is known only after startController has
        // read it, while the table is built before that.
        std::function<std::string()> identity;
        std::function<std::string()> warning; // empty: downloaded
    };
    const std::string rts = "RTSSIM2024V0150";
    // These helpers wrap a fixed text or the first characters of the controller's identity, so
    // that both fit the deferred fields of the table.
    const auto fixed = [](const std::string& text) { return [text] { return text; }; };
    const auto lzs = [](std::size_t count) { return [count] { return gLzsIdentity.substr(0, count); }; };
    const auto none = fixed("");
    // A runtime system may be older than the controller's but not newer, and its first 10
    // characters must agree: RTSSIM2024V9999X has 16 characters and passes on RTSSIM2024 alone.
    // Parameters need the same first 6 characters. Their warning shows the controller's whole
    // identity, but 16 characters of it when the file's own has just 5.
    const Case cases[] = {
        {"runtime system, same identity", 2, "", Kind::RuntimeSystem, fixed(rts), none},
        {"runtime system, older version", 2, "", Kind::RuntimeSystem, fixed("RTSSIM2024V0149"), none},
        {"runtime system, newer version", 2, "", Kind::RuntimeSystem, fixed("RTSSIM2024V0151"),
         fixed(wrongIdentity("RTSSIM2024V0151", rts))},
        {"runtime system, another system", 2, "", Kind::RuntimeSystem, fixed("RTSSIM2023V0100"),
         fixed(wrongIdentity("RTSSIM2023V0100", rts))},
        {"runtime system, a longer identity compares 10", 2, "", Kind::RuntimeSystem, fixed("RTSSIM2024V9999X"), none},
        {"runtime system without identity", 2, "", Kind::RuntimeSystem, none, none},
        {"application of this controller", 2, "", Kind::Application, lzs(16), none},
        {"application of another", 2, "", Kind::Application, fixed("OTHER"),
         [] { return wrongIdentity("OTHER", gLzsIdentity.substr(0, 16)); }},
        {"application without identity", 2, "", Kind::Application, none,
         [] { return wrongIdentity("", gLzsIdentity.substr(0, 16)); }},
        {"safety application without CRC information", 2, "QM9 Safety Sim", Kind::Application, lzs(16),
         fixed("File invalid")},
        {"parameters of the same system", 3, "", Kind::PlcParameter,
         [] { return gLzsIdentity.substr(0, 6) + "-other"; }, none},
        {"parameters of another system", 3, "", Kind::PlcParameter, fixed("SIMXX3-other"),
         [] { return wrongIdentity("SIMXX3-other", gLzsIdentity); }},
        {"parameters with a short identity", 3, "", Kind::PlcParameter, fixed("SIMTC"),
         [] { return wrongIdentity("SIMTC", gLzsIdentity.substr(0, 16)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sim::controller::ControllerConfig config;
        config.name = c.controllerName;
        config.userIdentity = rts;
        startController(c.variant, config);
        const sim::controller::MemoryLayout layout = model().memoryLayout();
        std::pair<std::uint32_t, ByteArray> piece;
        if (c.kind == Kind::RuntimeSystem) {
            // A runtime system is taken by the bootloader alone, so it must be running, or the
            // download would fail for that reason and not for the identity.
            ASSERT_TRUE(LaunchBootloader(TestLink()).launched);
            piece = {layout.runtimeSystem.base, withSignature(randomBytes(198, 50), m_w)};
        } else if (c.kind == Kind::Application) {
            ByteArray program = randomBytes(200 - m_w, 51);
            program[0] = kServiceDownload;
            piece = {layout.userProgram.base, withSignature(program, m_w)};
        } else {
            ClearFileOptions();
            // Parameters are sent if their area is enabled, so the options are cleared and this
            // one is switched on before the load.
            gPlcParameterFile.Enabled = true;
            piece = {layout.plcParameter.base, withSignature(randomBytes(200 - m_w, 52), m_w)};
        }
        // Loading must succeed even with a wrong identity, since the comparison belongs to the
        // download.
        ASSERT_TRUE(loadFile({piece}, c.identity()));
        const std::string warning = c.warning();
        // Boxes and requests are cleared after the load, so that what follows is the work of
        // DownloadFile.
        window.boxes.clear();
        model().clearRequests();
        EXPECT_EQ(DownloadFile(TestLink(), m_file), warning.empty());
        if (warning.empty()) {
            EXPECT_EQ(window.boxes, std::vector<std::string>{"Download successful"});
            continue;
        }
        // The reason comes first and the general failure after it, with nothing else in between.
        EXPECT_EQ(window.boxes, (std::vector<std::string>{warning, "Download failed"}));
        EXPECT_TRUE(requestsWithCode(kServiceDownload).empty());
        EXPECT_TRUE(requestsWithCode(MakerCodeByte(gProtocolVariant, msDownloadData)[0]).empty());
        EXPECT_TRUE(requestsWithCode(ssReset).empty());
    }
}

INSTANTIATE_TEST_SUITE_P(Rs232, IdentityOnSim, testing::Values(Link::Rs232), linkName);

// The stream's blocks as the serial block protocol carries them.
class StreamOnSim : public test::DownloadOnSim {};

TEST_P(StreamOnSim, TheProgramStreamIsFramedInBlocksOf128WithTheCrcAtTheEnd)
{
    struct Case {
        std::size_t length;
        std::vector<std::size_t> blocks;
    };
    // Both lengths include the CRC word. 300 is 128 + 128 + 44, while 258 leaves a last block that
    // holds nothing but the 2 CRC bytes.
    const Case cases[] = {{300, {128, 128, 44}}, {258, {128, 128, 2}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        startController(2);
        const ByteArray program = loadApplication(c.length, 34);
        model().clearRequests();
        FeedbackProgress shown(InstalledFeedback());
        ASSERT_TRUE(DownloadProgramArea(TestLink(), m_file, maApplicationProgram, shown));
        const auto requests = model().requests();
        // The log entry itself is needed here for its blocks, not just its bytes. Empty requests
        // are skipped before their first byte is read.
        const auto stream = std::find_if(requests.begin(), requests.end(), [](const auto& r) {
            return !r.bytes.empty() && r.bytes[0] == kServiceDownload;
        });
        ASSERT_NE(stream, requests.end());
        EXPECT_EQ(stream->blocks, c.blocks);
        // The stream equals the file's bytes with no prefix, because the first byte of the program
        // is already the service code.
        EXPECT_EQ(ByteArray(stream->bytes.begin(), stream->bytes.end()), program);
    }
}

// What the display is told, one line a call.
class RecordedProgress final : public DownloadProgress {
public:
    // One list for all the calls keeps their order, which is what the test compares.
    std::vector<std::string> calls;

    void showStatus(const std::string& text) override { calls.push_back("status " + text); }
    void startBusyAnimation() override { calls.push_back("animate"); }
    void stopBusyAnimation() override { calls.push_back("still"); }
    void showBar(std::int32_t maximum) override { calls.push_back("bar of " + std::to_string(maximum)); }
    void updateBar(std::int32_t bytes) override { calls.push_back("at " + std::to_string(bytes)); }
    void hideBar() override { calls.push_back("hide"); }
    // No such call is in the expected list, so a stream that reported a step would fail the
    // comparison.
    void transferStep(ProtocolVariant, std::uint8_t step, std::int32_t count, const std::string& text) override
    {
        calls.push_back("step " + std::to_string(step) + " " + std::to_string(count) + " " + text);
    }
};

TEST_P(StreamOnSim, TheStreamShowsTheEraseForItsFirst256BytesThenCountsTheBytesEvery257)
{
    startController(2);
    loadApplication(600, 35);
    RecordedProgress progress;
    ASSERT_TRUE(DownloadProgramArea(TestLink(), m_file, maApplicationProgram, progress));
    // The application has 598 bytes and a CRC word of 2. The bar's maximum and the status text
    // count all 600, but the last position is 598, without the CRC. Between them the position
    // moves at 257 and 2 x 257 = 514. The empty status at the end clears the text.
    const std::vector<std::string> want{"status Erasing Flash Memory",
                                        "at 0",
                                        "bar of 600",
                                        "status Loading 600 Bytes Application Program",
                                        "at 257",
                                        "at 514",
                                        "at 598",
                                        "hide",
                                        "status "};
    EXPECT_EQ(progress.calls, want);
}

// A runtime system goes to the bootloader as the stream with 100, 0 in front; what must run for each
// kind of file is checked before anything is sent. Over CAN the stream is one SDO transfer whose
// announced size the server checks.
class RuntimeSystemOnSim : public test::DownloadOnSim {};

TEST_P(RuntimeSystemOnSim, ARuntimeSystemGoesOnlyThroughTheBootloader)
{
    startController(2);
    const sim::controller::MemoryLayout layout = model().memoryLayout();
    const ByteArray runtime = withSignature(randomBytes(298, 40), 2);
    // An empty identity leaves the identity record out of the file, which is accepted for a
    // runtime system.
    ASSERT_TRUE(loadFile({{layout.runtimeSystem.base, runtime}}, ""));
    ASSERT_TRUE(m_file.hasRuntimeSystem);
    model().clearRequests();
    // The loaded controller program is still running here, so the refusal has to come before the
    // first stream byte.
    EXPECT_FALSE(DownloadFile(TestLink(), m_file));
    EXPECT_EQ(window.boxes, (std::vector<std::string>{"No Bootloader available", "Download failed"}));
    EXPECT_TRUE(requestsWithCode(kServiceDownload).empty());

    ASSERT_TRUE(LaunchBootloader(TestLink()).launched);
    ASSERT_EQ(model().mode(), sim::controller::ControllerMode::Bootloader);
    // The file is loaded once more after the launch, since the download is to work with the state
    // of the controller as it is now.
    ASSERT_TRUE(loadFile({{layout.runtimeSystem.base, runtime}}, ""));
    model().clearRequests();
    ASSERT_TRUE(DownloadFile(TestLink(), m_file)) << lastBox();
    EXPECT_EQ(lastBox(), "Download successful");
    EXPECT_EQ(simMemory(AreaCode::RuntimeSystem, layout.runtimeSystem.base, runtime.size()), runtime);
    const auto streams = requestsWithCode(kServiceDownload);
    ASSERT_EQ(streams.size(), 1u);
    // requestsWithCode gives the bytes alone, so the full log is searched again for the block
    // sizes.
    const auto requests = model().requests();
    const auto stream = std::find_if(requests.begin(), requests.end(),
                                     [](const auto& r) { return !r.bytes.empty() && r.bytes[0] == kServiceDownload; });
    if (GetParam() == Link::Rs232) { // only the serial side sees the blocks apart
        // The prefix of 2, the file's 300 bytes and the stream's CRC of 2 make 304, which is 128 +
        // 128 + 48.
        EXPECT_EQ(stream->blocks, (std::vector<std::size_t>{128, 128, 48}));
    }
    // The whole file with its stored CRC, behind the prefix and ahead of the stream's own CRC.
    ASSERT_EQ(streams[0].size(), 2 + runtime.size() + 2);
    EXPECT_EQ(streams[0][1], 0);
    EXPECT_EQ(ByteArray(streams[0].begin() + 2, streams[0].end() - 2), runtime);

    window.boxes.clear();
    // The bootloader is still running, so the opposite case is tested: an application needs the
    // runtime system and is refused without it.
    loadApplication(300, 41);
    model().clearRequests();
    EXPECT_FALSE(DownloadFile(TestLink(), m_file));
    EXPECT_EQ(window.boxes, (std::vector<std::string>{"No Runtime System available", "Download failed"}));
    EXPECT_TRUE(requestsWithCode(kServiceDownload).empty());
}

// The stream tests compare block sizes and positions, and the blocks can be seen apart on the
// serial link alone, so CAN is left out here.
INSTANTIATE_TEST_SUITE_P(Rs232, StreamOnSim, testing::Values(Link::Rs232), linkName);
INSTANTIATE_TEST_SUITE_P(Links, RuntimeSystemOnSim, testing::Values(Link::Rs232, Link::Can), linkName);

} // namespace
} // namespace plclink
