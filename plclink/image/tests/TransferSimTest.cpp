// Loading, upload and verify against the controller simulator, over a pseudo-terminal and over the
// virtual CAN bus: every result is checked against what the simulated controller holds.
#include "SimImages.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/BinFile.h"
#include "plclink/image/files/CrcSetting.h"
#include "plclink/image/files/FileBytes.h"
#include "plclink/image/files/H86Records.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/image/files/ImageCrc.h"
#include "plclink/image/transfer/DownloadFileLoading.h"
#include "plclink/image/transfer/TransferAreas.h"
#include "plclink/image/transfer/Upload.h"
#include "plclink/image/transfer/Verify.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/TestLink.h"
#include "testsupport/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <optional>

#include <unistd.h>

namespace plclink {
namespace {

using sim::controller::AreaCode;
using test::Link;
using test::linkName;
using test::randomBytes;
using test::withSignature;

// Both sizes count the signature at the end of the area. With a word of 2 bytes the user flash
// holds 1022 random bytes and 2 of signature, 0x400 in all.
constexpr std::uint32_t kUserFlashSize = 0x400;
constexpr std::uint32_t kEepromSize = 0x100;

std::string textOf(const ByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

using Arm = std::function<void(sim::controller::ControllerModel&, test::RealTimeWindow&)>;

// The test parameter is the link; the protocol variant is chosen by each test through
// startController, which has to come first because the other helpers talk to the controller it
// starts. uploadAreas then leaves a file whose contents agree with that controller, from which the
// tests go on to load, verify or fail.
class TransferOnSim : public test::TransferTest {
protected:
    // A controller of the variant with an application, a small user flash and EEPROM carrying their
    // signatures, and "With CRC" checked.
    void startController(int variant, sim::controller::ControllerConfig config = {})
    {
        config.variant = variant;
        startWithCrc(config);
        // The signature is as wide as the variant's word: 4 bytes for variant 3, otherwise 2.
        // Taking w off the random bytes makes data and signature fill each area exactly, with the
        // signature in its last word.
        const std::size_t w = variant == 3 ? 4 : 2;
        auto layout = model().memoryLayout();
        layout.userFlash.size = kUserFlashSize;
        layout.eepromSize = kEepromSize;
        // The reduced sizes are set before the areas are written, so that the signatures end up at
        // the end of the areas the controller then reports or holds.
        model().setMemoryLayout(layout);
        const ByteArray program = randomBytes(600, 11);
        model().loadApplication(program);
        model().writeMemory(AreaCode::UserFlash, layout.userFlash.base,
                            withSignature(randomBytes(kUserFlashSize - w, 12), w));
        model().writeMemory(AreaCode::Eeprom, 0, withSignature(randomBytes(kEepromSize - w, 13), w));
    }

    // The application, user flash and (variant 2) EEPROM uploaded into an H86 file.
    std::string uploadAreas()
    {
        // These switches decide which areas the upload puts into the file. The EEPROM follows the
        // protocol variant, which is why the tests expect an EEPROM line in the verify result for
        // variant 2 and none for variant 3.
        gDlFile.Enabled = gUserFlashFile.Enabled = true;
        gEepromFile.Enabled = gProtocolVariant == pvC167;
        gCurrentFile = (m_dir.path() / "UP.H86").string();
        EXPECT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
        // The variant-2 map does not carry the EEPROM's size.
        gEepromArea.Size = kEepromSize;
        EXPECT_TRUE(UploadFile(TestLink(), gCurrentFile, gFileAreas));
        return gCurrentFile;
    }
};

TEST_P(TransferOnSim, UploadThenVerifyAgreesAndOneFlashByteDisagrees)
{
    for (const int variant : {3, 2}) {
        SCOPED_TRACE(variant);
        startController(variant);
        const std::string file = uploadAreas();
        EXPECT_EQ(lastBox(), "Upload successful");

        ASSERT_TRUE(load());
        EXPECT_TRUE(VerifyFile(TestLink(), m_file));
        ASSERT_TRUE(StartsWith(lastBox(), "Verify successful\r\nUser Flash Memory CRC: ")) << lastBox();
        EXPECT_EQ(lastBox().find("\r\nEEPROM/FRAM Data Memory CRC: ") != std::string::npos, variant == 2);

        // Offset 17 lies well inside the data and far from the signature at the end of the 0x400
        // bytes. The change is made in the controller after the file was loaded, so m_file still
        // holds the old byte and the second verify has to notice the difference.
        const std::uint32_t corrupt = model().memoryLayout().userFlash.base + 17;
        const ByteArray old = simMemory(AreaCode::UserFlash, corrupt, 1);
        // Flipping one bit of the value read back guarantees a different byte whatever the random
        // data held there; writing a fixed value could happen to match.
        model().writeMemory(AreaCode::UserFlash, corrupt, {static_cast<std::uint8_t>(old[0] ^ 0x01)});
        EXPECT_FALSE(VerifyFile(TestLink(), m_file));
        EXPECT_TRUE(StartsWith(lastBox(), "Verify failed\r\nUser Flash Memory CRC: ")) << lastBox();
    }
}

TEST_P(TransferOnSim, VerifyFailsOnSilenceAndCancelButNotOnAMissingService)
{
    struct Case {
        const char* name;
        Arm arm;
        bool verified;
        const char* box; // the start of the last box; nullptr for none
    };
    // The first line after "Verify failed" shows which check still gave a result. With Build CRC
    // Sum silent the user flash has none and the box goes on with the EEPROM; with the reads
    // silent the user flash line is there, as its CRC does not need them.
    const Case cases[] = {
        {"Build CRC Sum silent", [](auto& m, auto&) { m.setUnanswered(msBuildCrcSum, true); }, false,
         "Verify failed\r\nEEPROM/FRAM"},
        {"EEPROM read silent", [](auto& m, auto&) { m.setUnanswered(msUploadData, true); }, false,
         "Verify failed\r\nUser Flash"},
        {"cancelled while verifying",
         [](auto&, auto& w) {
             // The request is made from inside the status callback, so the cancel arrives while
             // VerifyFile is running and not before it starts.
             w.onStatusText = [](const std::string& text) {
                 if (text == "Verifying")
                     ProgramCancelRequest().request();
             };
         },
         false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Controller, file and loading are made anew for each case, and the fault is armed only
        // after them: the upload itself needs Upload Data and would fail if that were already
        // silent.
        startController(2);
        uploadAreas();
        ASSERT_TRUE(load());
        // Drops the box of the successful upload, which would otherwise be taken for a result of
        // the verify, above all in the cancelled case, where no box may appear.
        window.boxes.clear();
        c.arm(model(), window);
        EXPECT_EQ(VerifyFile(TestLink(), m_file), c.verified);
        // The callback has to go before the next case, whose own "Verifying" text would otherwise
        // cancel it as well.
        window.onStatusText = nullptr;
        if (c.box)
            EXPECT_TRUE(StartsWith(lastBox(), c.box)) << lastBox();
        else
            EXPECT_TRUE(window.boxes.empty()) << lastBox();
    }

    // Without the service the data areas count as verified and add no line; the EEPROM is read back.
    sim::controller::ControllerConfig noService;
    // A controller that does not offer the service is a different matter from one that offers it
    // and stays silent: the first case above fails, this one has to verify successfully.
    noService.buildCrcSum = false;
    startController(2, noService);
    uploadAreas();
    ASSERT_TRUE(load());
    EXPECT_TRUE(VerifyFile(TestLink(), m_file));
    EXPECT_TRUE(StartsWith(lastBox(), "Verify successful\r\nEEPROM/FRAM Data Memory CRC: ")) << lastBox();
    EXPECT_EQ(lastBox().find("User Flash"), std::string::npos);
}

TEST_P(TransferOnSim, AFailedUploadLeavesTheOldFileAsItWas)
{
    struct Case {
        const char* name;
        Arm arm;
    };
    // The two wrong lengths are 2 plus a number of data bytes, 50 being below and 97 above the
    // piece that is asked for. Neither a short nor a long reply may be accepted as data, just as
    // silence may not.
    const Case cases[] = {
        {"reply shorter than the piece", [](auto& m, auto&) { m.setResponseLength(msUploadData, 2 + 50); }},
        {"reply longer than the piece", [](auto& m, auto&) { m.setResponseLength(msUploadData, 2 + 97); }},
        {"Upload Data silent", [](auto& m, auto&) { m.setUnanswered(msUploadData, true); }},
        {"controller silent",
         [](auto& m, auto&) {
             sim::controller::Faults faults;
             // Here the whole controller stops answering, whereas setUnanswered in the case before
             // silences one service and leaves the rest working.
             faults.silent = true;
             m.setFaults(faults);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        startController(2);
        // The first upload succeeds and provides the old file; the second goes to the same path
        // with the fault armed.
        const std::string file = uploadAreas();
        const std::optional<std::string> good = ReadFileWhole(file);
        ASSERT_TRUE(good);
        c.arm(model(), window);
        EXPECT_FALSE(UploadFile(TestLink(), gCurrentFile, gFileAreas));
        // Comparing the whole contents catches a file that was truncated or partly rewritten, and
        // the check after it catches a partial file left beside it under the name with ".part".
        EXPECT_EQ(ReadFileWhole(file), good);
        EXPECT_FALSE(FileExists(file + ".part"));
    }
}

// An upload whose file cannot be written names the file where it was to go and the system's reason.
// What shows before the transfer (a name too long, a path through a file, a folder this process may
// not write) is told before the controller is asked; what shows only on writing (a folder of the
// system's for root, whom no mode stops; a disk that fills) after it, before "Upload failed". The file
// that was there stays as it was, and nothing is left beside it.
TEST_P(TransferOnSim, AnUploadThatCannotBeWrittenSaysWhereAndWhy)
{
    startController(2);
    // As a command run the upload asks no "Overwrite" question about the existing FULL.H86, so the
    // boxes hold nothing but the messages compared below.
    gActionCommand = true;
    const std::filesystem::path locked = m_dir.path() / "locked";
    std::filesystem::create_directory(locked);
    // Read and execute rights let the process enter and list the folder, but without the write
    // right it cannot create a file there. Root is not held back by this, hence the other path for
    // root.
    std::filesystem::permissions(locked, std::filesystem::perms::owner_read | std::filesystem::perms::owner_exec);
    const bool root = ::geteuid() == 0;
    const std::string unwritable = root ? "/sys/UP.H86" : (locked / "UP.H86").string();
    // The name has 296 + 4 = 300 characters, more than the 255 bytes that common Linux file
    // systems allow for one name.
    const std::string longName = (m_dir.path() / (std::string(296, 'a') + ".H86")).string();
    const std::string aFile = (m_dir.path() / "FILE.TXT").string();
    ASSERT_TRUE(WriteFileBytes(aFile, "a file"));
    const std::string full = (m_dir.path() / "FULL.H86").string();
    ASSERT_TRUE(WriteFileBytes(full, "former"));
    struct Case {
        std::string file;
        std::string reason;
        bool afterTheTransfer;
        std::uint64_t diskRoom = 0; // bytes a file may grow to, 0 for no limit
    };
    const Case cases[] = {{unwritable, "Permission denied", root},
                          {longName, "File name too long", false},
                          {aFile + "/UP.H86", "Not a directory", false},
                          {full, "File too large", true, 100}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        window.boxes.clear();
        model().clearRequests();
        gCurrentFile = c.file;
        {
            // The limit exists for this block alone. It ends before the checks and before the next
            // case, so that it restricts the upload and no other file the test process writes. The
            // optional stays empty where the case sets no limit.
            std::optional<testsupport::FileSizeLimit> disk;
            if (c.diskRoom > 0) {
                ASSERT_TRUE(disk.emplace(c.diskRoom).ok());
            }
            EXPECT_FALSE(UploadFile(TestLink(), gCurrentFile, gFileAreas));
        }
        // The order matters: the box with the path and reason comes first, and "Upload failed"
        // follows it only where the transfer had already taken place.
        std::vector<std::string> told{c.file + " could not be written: " + c.reason};
        if (c.afterTheTransfer)
            told.push_back("Upload failed");
        EXPECT_EQ(window.boxes, told);
        // The requests were cleared before the upload, so an empty list proves that the obstacle
        // was found before the controller was asked for anything.
        EXPECT_EQ(model().requests().empty(), !c.afterTheTransfer);
    }
    EXPECT_EQ(ReadFileWhole(full), "former");
    // The count covers the direct entries of the folder, so a partial file left by one of the
    // failed attempts would make it 4.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(m_dir.path()), std::filesystem::directory_iterator()),
              3)
        << "locked, FILE.TXT and FULL.H86 only";
    std::filesystem::permissions(locked, std::filesystem::perms::owner_all);
}

// A command run asks no "Overwrite" question; it says on standard error which file it replaced.
TEST_P(TransferOnSim, ACommandRunSaysWhichFileItsUploadReplaced)
{
    startController(2);
    gActionCommand = true;
    const std::string file = (m_dir.path() / "UP.H86").string();
    struct Case {
        const char* name;
        bool existing;
        bool answered;
        std::string note;
    };
    const Case cases[] = {
        {"a new file", false, true, ""},
        {"an existing file", true, true, "PlcLink: overwritten: " + file + "\n"},
        {"an existing file the upload fails to replace", true, false, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts without the file, so that "a new file" is really new and the former
        // contents come from this case alone; remove does not mind if there is nothing to delete.
        std::filesystem::remove(file);
        if (c.existing) {
            ASSERT_TRUE(WriteFileBytes(file, "former"));
        }
        // One controller serves all the cases, so the setting is written in both directions and no
        // case depends on what the one before it left.
        model().setUnanswered(msUploadProgram, !c.answered);
        window.boxes.clear();
        gCurrentFile = file;
        // The capture surrounds the upload alone, and GetCapturedStderr both ends it and returns
        // the text; each start needs that call before the next case can start another.
        testing::internal::CaptureStderr();
        EXPECT_EQ(UploadFile(TestLink(), gCurrentFile, gFileAreas), c.answered);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.note);
        EXPECT_EQ(window.boxes.empty(), c.answered) << "no question, only a failure's warning";
        // The former contents may survive only if there was a file and its upload failed. A file
        // that cannot be read gives an empty optional, which does not equal "former", so a lost
        // file fails the third case.
        EXPECT_EQ(ReadFileWhole(file) == "former", c.existing && !c.answered);
    }
}

TEST_P(TransferOnSim, BinaryUploadSwitchesTheBankOffAfterEveryAttempt)
{
    startController(2);
    ASSERT_TRUE(ReadIdentityAndMemoryMap(TestLink()));
    const std::uint32_t base = model().memoryLayout().userFlash.base;
    gCurrentFile = (m_dir.path() / "range.bin").string();
    gBinStartAddress = base;
    // The end lies 0x0A bytes above the start, yet the file is expected to hold the 16 bytes from
    // base on: the upload goes beyond the end address to a full 16 bytes here.
    gBinEndAddress = base + 0x0A;
    gBanking = true;
    // The bank number sits in bits 16 to 23 of the address: 0x00120000 gives the 0x12 that
    // expectBankSwitchedOnThenOff looks for in the request.
    gBankAddress = 0x00120000;
    EXPECT_TRUE(UploadFile(TestLink(), gCurrentFile, gFileAreas));
    EXPECT_EQ(ReadFileWhole(gCurrentFile), textOf(simMemory(AreaCode::UserFlash, base, 16)));

    model().setUnanswered(msUploadData, true);
    // Without this the requests of the successful upload would be counted too, and the helper
    // expects exactly two bank requests, one on and one off, from the failed attempt.
    model().clearRequests();
    EXPECT_FALSE(UploadFile(TestLink(), gCurrentFile, gFileAreas));
    expectBankSwitchedOnThenOff();
}

TEST_P(TransferOnSim, ASafetyControllerAnsweredNoIsNotRead)
{
    sim::controller::ControllerConfig safety;
    safety.name = "QM9 Safety Sim";
    startController(2, safety);
    // startController has switched "With CRC" on, so it has to be switched off after that call.
    SetWithCrc(false);
    gCurrentFile = (m_dir.path() / "SAFE.H86").string();
    // Every question the window asks is now answered with No. The refusal has to become a cancel
    // of the program's run, with no Upload Program request sent and no file created.
    window.boxAnswer = mbNo;
    model().clearRequests();
    EXPECT_FALSE(UploadFile(TestLink(), gCurrentFile, gFileAreas));
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_TRUE(requestsWithCode(msUploadProgram).empty());
    EXPECT_FALSE(FileExists(gCurrentFile));
}

// The loading needs the controller only for its identity and map: one link is enough.
class LoadingOnSim : public TransferOnSim {
protected:
    std::string writeFile(const std::string& name, const std::string& bytes)
    {
        std::string path = (m_dir.path() / name).string();
        EXPECT_TRUE(WriteFileBytes(path, bytes));
        return path;
    }
    // The records start at the user program base of the running controller, so its range check
    // accepts them; the controller therefore has to be started first. The last argument of
    // H86FileText, empty here, is the identity that the file carries.
    std::string programFile(const std::string& name, ByteArray program)
    {
        return writeFile(name, H86FileText(program, model().memoryLayout().userProgram.base, 32, ""));
    }
};

TEST_P(LoadingOnSim, EachKindIsReadAndEachFaultHasItsWarning)
{
    startController(2);
    const ByteArray program = withSignature(randomBytes(300, 21), 2);
    // The bit is flipped after the signature was made, while the records are written from the
    // changed bytes. Their checksums therefore agree and the CRC word is the one thing wrong.
    ByteArray wrongCrc = program;
    wrongCrc[5] ^= 0x10;
    std::string corrupt = H86FileText(program, model().memoryLayout().userProgram.base, 32, "");
    corrupt[corrupt.find("\r\n") - 1] ^= 0x01; // the checksum of the first record
    // Other tools write the digits in lower case; a wrong line among them is named.
    std::string lowerCase = H86FileText(program, model().memoryLayout().userProgram.base, 32, "");
    std::ranges::transform(lowerCase, lowerCase.begin(),
                           [](char c) { return c >= 'A' && c <= 'F' ? static_cast<char>(c - 'A' + 'a') : c; });
    std::string lowerCorrupt = lowerCase;
    // Each inner search finds a line end and the + 2 steps over its two characters, so the
    // outermost one gives the end of the third line. The character before it is the last digit of
    // that record's checksum.
    const std::size_t thirdLineEnd =
        lowerCorrupt.find("\r\n", lowerCorrupt.find("\r\n", lowerCorrupt.find("\r\n") + 2) + 2);
    // The replacement is again a hex digit and differs from the old one, so the line stays
    // readable and fails by its checksum alone.
    lowerCorrupt[thirdLineEnd - 1] = lowerCorrupt[thirdLineEnd - 1] == '0' ? '1' : '0';
    struct Case {
        const char* name;
        // File and options are functions because they have to run inside the loop, after the
        // defaults are set; the options come last and can override them, as the binary case does
        // with its start address.
        std::function<std::string()> file;
        std::function<void()> options;
        bool loaded;
        std::string warning; // with the file's name in place of %
    };
    // The addresses in the range warning follow from the program's length: 300 bytes and 2 of
    // signature are 302, or 12Eh, so data from A0010000h ends at A001012Dh, the last address being
    // included.
    const Case cases[] = {
        {"an application", [&] { return programFile("App.h86", program); }, [] {}, true, ""},
        {"no file options", [&] { return programFile("App.h86", program); }, ClearFileOptions, false,
         "No file options selected"},
        {"an enabled area without data", [&] { return programFile("App.h86", program); },
         [] {
             ClearFileOptions();
             gFileFlashFile.Enabled = true;
         },
         false, "File empty"},
        // Variant 3's base, which a variant-2 controller does not have.
        {"an application outside the controller's range",
         [&] { return writeFile("V3.h86", H86FileText(program, 0xA0010000, 32, "")); }, [] {}, false,
         "File empty: its data at A0010000h to A001012Dh lie outside the controller's user program, 40000h to BFFFFh"},
        {"a record checksum", [&] { return writeFile("Bad.H86", corrupt); }, [] {}, false,
         "File invalid!\r\nLine 1: its checksum is wrong.\r\n\r\nThe file may be corrupt or\r\nthe 'File Options' or "
         "'Memory settings' are wrong."},
        {"digits in lower case", [&] { return writeFile("Low.h86", lowerCase); }, [] {}, true, ""},
        {"a record checksum among lower-case digits", [&] { return writeFile("LowBad.h86", lowerCorrupt); }, [] {},
         false,
         "File invalid!\r\nLine 3: its checksum is wrong.\r\n\r\nThe file may be corrupt or\r\nthe 'File Options' or "
         "'Memory settings' are wrong."},
        {"a CRC word", [&] { return programFile("Crc.H86", wrongCrc); }, [] {}, false, "CRC failed: %"},
        {"a binary file below the run-time system", [&] { return writeFile("Low.bin", "abcd"); },
         [] { gBinStartAddress = gLzsArea.Base - 0x10; }, false, "Invalid options for binary download"},
        {"a CSV block in no area", [&] { return writeFile("No.csv", "GOXDATAATA00000000\r\na;1;BYTE\r\n"); }, [] {},
         false, "File invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases change global options, so these and the binary start address are set back
        // before each one; otherwise the cleared options of one case would decide the next.
        SetDefaultFileOptions();
        gBinStartAddress = gUserProgramArea.Base;
        window.boxes.clear();
        gCurrentFile = c.file();
        c.options();
        EXPECT_EQ(load(), c.loaded);
        std::string warning = c.warning;
        if (const std::size_t at = warning.find('%'); at != std::string::npos)
            warning.replace(at, 1, gCurrentFile);
        // lastBox gives an empty text when there was no box, so an empty warning demands that the
        // load was silent.
        EXPECT_EQ(lastBox(), warning);
        // Whether the load succeeded or not, the last status text has to be the empty one, so that
        // no progress message remains in the window.
        EXPECT_EQ(window.statusTexts.back(), "");
        if (c.loaded) {
            EXPECT_EQ(ReadImageRange(maApplicationProgram, 0, 300), LeftBytes(program, 300));
        }
    }
}

// What a reading found besides the areas belongs to its file: a binary file loaded after an H86 file
// carries none of the H86 file's identity and CRC information.
TEST_P(LoadingOnSim, EachLoadedFileCarriesTheFactsOfItsOwnReading)
{
    startController(2);
    const ByteArray program = withSignature(randomBytes(300, 24), 2);
    std::string text = H86FileText(program, model().memoryLayout().userProgram.base, 32, "CTRL");
    const std::size_t secondLine = text.find("\r\n") + 2;
    // The twelve bytes are three 32-bit numbers with the most significant byte first: 0, 0, 0, 1
    // is 1, and the others are 2 and 3. The record goes in as a complete line of its own behind
    // the first one.
    text.insert(secondLine, MakeCrcInfoRecord(ByteArray{0, 0, 0, 1, 0, 0, 0, 2, 0, 0, 0, 3}) + "\r\n");
    gCurrentFile = writeFile("Info.h86", text);
    ASSERT_TRUE(load()) << lastBox();
    EXPECT_EQ(m_file.identity, "CTRL");
    EXPECT_EQ(m_file.crcInfo, (std::array<std::int32_t, 3>{1, 2, 3}));

    gCurrentFile = writeFile("Data.bin", "abcdefgh");
    gBinStartAddress = gUserProgramArea.Base;
    ASSERT_TRUE(load()) << lastBox();
    // load has replaced m_file as a whole, so identity and CRC information have to be back at
    // empty and zero, not merely left unset by the binary reading.
    EXPECT_EQ(m_file.identity, "");
    EXPECT_EQ(m_file.crcInfo, (std::array<std::int32_t, 3>{}));
    EXPECT_FALSE(m_file.hasRuntimeSystem);
}

TEST_P(LoadingOnSim, ABootProjectBecomesTheH86FileBesideItWithItsCrc)
{
    startController(2);
    const ByteArray project = randomBytes(500, 22);
    gCurrentFile = writeFile("Boot.prg", textOf(project));
    ASSERT_TRUE(load());
    EXPECT_EQ(gCurrentFile, (m_dir.path() / "Boot.H86").string());
    EXPECT_TRUE(FileExists(gCurrentFile));
    // The project file has 500 bytes and no CRC; loading appends the 2-byte word of variant 2,
    // which makes 502. The next check compares the area with the same signature computed by the
    // simulator.
    EXPECT_EQ(gDlFile.Length, 502);
    EXPECT_EQ(ReadImageRange(maApplicationProgram, 0, 502), withSignature(project, 2));
    EXPECT_TRUE(window.boxes.empty());
}

TEST_P(LoadingOnSim, AnEmptyBootProjectIsRefusedAndLeavesTheH86FileBesideIt)
{
    startController(2);
    // An H86 file of the name the conversion would write to exists beforehand, so the test can
    // tell a refusal from a conversion that overwrote it with an empty result.
    const std::string h86 = programFile("Boot.H86", withSignature(randomBytes(300, 23), 2));
    const std::optional<std::string> before = ReadFileWhole(h86);
    gCurrentFile = writeFile("Boot.prg", "");
    EXPECT_FALSE(load());
    EXPECT_EQ(window.boxes, std::vector<std::string>{"File empty"});
    EXPECT_EQ(ReadFileWhole(h86), before);
    EXPECT_EQ(gCurrentFile, (m_dir.path() / "Boot.prg").string());
    EXPECT_EQ(window.statusTexts.back(), "");
}

TEST_P(LoadingOnSim, NothingIsReadWithoutTheControllerOrAfterACancelledPrompt)
{
    startController(2);
    // The test writes no file of this name, and the load still has to report success without one.
    gCurrentFile = "NONAME.H86";
    EXPECT_TRUE(load());

    gCurrentFile = (m_dir.path() / "Data.bin").string();
    ASSERT_TRUE(WriteFileBytes(gCurrentFile, "abcdefgh"));
    gBinStartAddress = gUserProgramArea.Base;
    bool prompted = false;
    // The prompt itself requests the cancel, which has to stop the load before the eight bytes of
    // the file are taken: the length stays 0.
    EXPECT_FALSE(load([&] {
        prompted = true;
        ProgramCancelRequest().request();
    }));
    EXPECT_TRUE(prompted);
    EXPECT_EQ(gDlFile.Length, 0);

    sim::controller::Faults silent;
    silent.silent = true;
    model().setFaults(silent);
    // The link is closed so that the next load has to reach the controller again and meets its
    // silence. The cancel from the prompt is still standing and is cleared too, or it could end
    // the load before the communication error.
    CloseAllInterfaces(TestLink());
    ProgramCancelRequest().clear();
    window.boxes.clear();
    EXPECT_FALSE(load());
    // A run would otherwise end without a word about the controller that did not answer.
    EXPECT_EQ(window.boxes, std::vector<std::string>{"Communication Error"});
}

// Deriving from TransferOnSim does not bring its tests along: googletest runs for this fixture
// just those declared with LoadingOnSim.
INSTANTIATE_TEST_SUITE_P(Rs232, LoadingOnSim, testing::Values(Link::Rs232), linkName);

// Each TransferOnSim test runs once over the serial link and once over CAN.
INSTANTIATE_TEST_SUITE_P(Links, TransferOnSim, testing::Values(Link::Rs232, Link::Can), linkName);

} // namespace
} // namespace plclink
