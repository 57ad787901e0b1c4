// The file-system window's operations and the serial dump's rows against a simulated controller.
#include "plclink/diag/controller/ComDumpRows.h"
#include "plclink/diag/controller/ControllerFileSystem.h"
#include "plclink/image/ImageState.h"
#include "plclink/lifecycle/GlobalState.h"
#include "plclink/lifecycle/ProgramLink.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/serial/ComDump.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/testing/DiagnosisOnSim.h"
#include "plclink/testing/TestLink.h"

#include <QTimer>

#include <filesystem>

namespace plclink::test {
namespace {

using diag::DoDownload3SFile;
using diag::DoUpload3SFile;

// Checks the copying of files between the local disk and a simulated controller, the listing and
// erasing of the controller's files, and the rows made from the serial dump. The fixture's cases
// prepare the controller, run an operation, then look at the files on both sides, the requests the
// controller received and the boxes shown. Operations and cases share global state such as
// gCurrentFile, gActionCommand, the image buffer and the cancel request, so a case with several
// runs has to clear what the run before left. The plain cases at the end need no controller and
// feed hand-made bytes to the parser and the dump.
std::string bytesText(const ByteArray& bytes) { return std::string(bytes.begin(), bytes.end()); }

class ControllerFileSystemTest : public DiagnosisOnSim {
protected:
    // A file the controller lacks gives no value, while an empty one gives an empty array, so the
    // round trip of 0 bytes still proves that the file was created.
    std::optional<ByteArray> simFile(const std::string& name)
    {
        const auto bytes = model().file(name);
        return bytes ? std::optional<ByteArray>(ByteArray(bytes->begin(), bytes->end())) : std::nullopt;
    }
    // When ReadFileWhole gives nothing, a marker text takes its place, which keeps a missing file
    // apart from an empty one in the comparisons.
    std::string localFile(const std::string& path) { return ReadFileWhole(path).value_or("<missing>"); }
    // Every file of the test's folder, to see that no partial file stays behind.
    std::size_t filesInFolder()
    {
        return static_cast<std::size_t>(
            std::distance(std::filesystem::directory_iterator(dir.path()), std::filesystem::directory_iterator()));
    }
};

TEST_P(ControllerFileSystemTest, RoundTripsKeepEveryByteAndOnlyTheControllerNameChangesCase)
{
    for (const int variant : {2, 3}) {
        startVariant(variant);
        for (const std::size_t size : {std::size_t{0}, std::size_t{17}, std::size_t{16 * 64 + 1}}) {
            SCOPED_TRACE("variant " + std::to_string(variant) + ", " + std::to_string(size) + " bytes");
            const ByteArray bytes = randomBytes(size, static_cast<unsigned>(size) + 1);
            // The upper-case letters are the point of the name: Local17.BIN has to arrive on the
            // controller as local17.bin, while gCurrentFile keeps its spelling.
            gCurrentFile = dir.write("Local" + std::to_string(size) + ".BIN", bytesText(bytes));
            const std::string original = gCurrentFile;
            ASSERT_TRUE(DoDownload3SFile(TestLink()));
            EXPECT_EQ(gCurrentFile, original);
            const std::string controllerName = "local" + std::to_string(size) + ".bin";
            EXPECT_EQ(simFile(controllerName), bytes);
            EXPECT_EQ(gDlFile.Length, static_cast<double>(size));

            // The download used the same image, so it is emptied first; otherwise bytes left there
            // could hide an upload that read nothing.
            ClearImage();
            const std::string copy = dir.file("Copy" + std::to_string(variant) + "-" + std::to_string(size) + ".BIN");
            ASSERT_TRUE(DoUpload3SFile(TestLink(), "C:\\PLC\\" + controllerName, copy));
            EXPECT_EQ(localFile(copy), bytesText(bytes));
            EXPECT_FALSE(std::filesystem::exists(
                dir.file("copy" + std::to_string(variant) + "-" + std::to_string(size) + ".bin")));
        }
        EXPECT_TRUE(window.boxes.empty());
    }
}

TEST_P(ControllerFileSystemTest, AnExistingLocalFileIsReplacedOnlyByAWholeSuccessfulUpload)
{
    startVariant(2);
    const ByteArray fresh = randomBytes(40, 7);
    model().writeFile("data.txt", sim::controller::Bytes(fresh.begin(), fresh.end()));
    model().writeFile("big.bin", sim::controller::Bytes(ImageBufferSize(maRuntimeSystem) + 1, 0x11));
    const std::string local = dir.write("Data.TXT", "old contents");
    const std::size_t files = filesInFolder();

    window.boxAnswer = mbNo;
    EXPECT_FALSE(DoUpload3SFile(TestLink(), "data.txt", local));
    EXPECT_EQ(window.boxes, std::vector<std::string>{local});
    EXPECT_TRUE(requestsWithCode(49).empty());

    window.boxAnswer = mbYes;
    window.boxes.clear();
    // The question comes before the controller is asked, so a missing file costs two boxes: the
    // local path, then the failure.
    EXPECT_FALSE(DoUpload3SFile(TestLink(), "missing.txt", local));
    EXPECT_EQ(window.boxes, (std::vector<std::string>{local, "File not available"}));
    EXPECT_FALSE(DoUpload3SFile(TestLink(), "big.bin", local)); // refused before it is read
    EXPECT_EQ(requestsWithCode(49).size(), 1u);
    EXPECT_EQ(localFile(local), "old contents");
    // The count was taken with Data.TXT already there, so an equal number means that neither
    // failure left a partial file and, further down, that the successful upload added none.
    EXPECT_EQ(filesInFolder(), files);

    window.boxes.clear();
    gActionCommand = true;
    gAutoAnswer = mbNo; // a command run replaces the file without asking anything
    EXPECT_TRUE(DoUpload3SFile(TestLink(), "data.txt", local));
    EXPECT_TRUE(window.boxes.empty());
    EXPECT_EQ(localFile(local), bytesText(fresh));
    EXPECT_EQ(filesInFolder(), files);
}

// A command run asks no "Overwrite" question; it says on standard error which local file it replaced,
// as its upload of the controller's memory does.
TEST_P(ControllerFileSystemTest, ACommandRunSaysWhichLocalFileItsCopyReplaced)
{
    startVariant(2);
    const ByteArray fresh = randomBytes(40, 9);
    model().writeFile("data.txt", sim::controller::Bytes(fresh.begin(), fresh.end()));
    gActionCommand = true;
    const std::string local = dir.file("Data.TXT");
    struct Case {
        const char* name;
        bool existing;
        const char* controllerFile;
        std::string note;
    };
    const Case cases[] = {
        {"a new file", false, "data.txt", ""},
        {"an existing file", true, "data.txt", "PlcLink: overwritten: " + local + "\n"},
        {"an existing file the copy fails to replace", true, "missing.txt", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a known folder, because a successful copy of the previous case
        // leaves its file behind.
        std::filesystem::remove(local);
        if (c.existing)
            dir.write("Data.TXT", "former");
        const bool copied = std::string(c.controllerFile) == "data.txt";
        testing::internal::CaptureStderr();
        EXPECT_EQ(DoUpload3SFile(TestLink(), c.controllerFile, local), copied);
        EXPECT_EQ(testing::internal::GetCapturedStderr(), c.note);
        EXPECT_EQ(localFile(local), copied ? bytesText(fresh) : c.existing ? "former" : "<missing>");
    }
}

TEST_P(ControllerFileSystemTest, ACancelledOrTooLargeLocalFileSendsNothing)
{
    startVariant(2);
    // The timer below takes 0xA5 at offset 0 as the sign that reading has begun; a byte left from
    // earlier use of the image could set it off too soon.
    ClearImage();
    ByteArray bytes(300, 0xA5);
    gCurrentFile = dir.write("part.bin", bytesText(bytes));
    // The cancel comes as the first piece of the local file has reached the image.
    QTimer cancel;
    // An interval of 0 fires whenever the event loop gets round to it, so the check runs while the
    // download processes events.
    cancel.setInterval(0);
    QObject::connect(&cancel, &QTimer::timeout, [] {
        if (ReadImageRange(maRuntimeSystem, 0, 1).front() == 0xA5)
            ProgramCancelRequest().request();
    });
    cancel.start();
    EXPECT_FALSE(DoDownload3SFile(TestLink()));
    // The image may still hold 0xA5, so a running timer could cancel the second download as well.
    cancel.stop();
    EXPECT_TRUE(ProgramCancelRequest().requested());
    EXPECT_EQ(ReadImageRange(maRuntimeSystem, 96, 1).front(), 0); // the second piece was never read
    EXPECT_EQ(requestsWithCode(52).size(), 1u);
    EXPECT_TRUE(requestsWithCode(47).empty());
    EXPECT_FALSE(model().file("part.bin"));

    // The cancel request stays set until it is cleared; left standing, it could end the next
    // download for the wrong reason.
    ProgramCancelRequest().clear();
    gCurrentFile = dir.write("huge.bin", std::string(ImageBufferSize(maRuntimeSystem) + 1, 'x'));
    EXPECT_FALSE(DoDownload3SFile(TestLink()));
    EXPECT_TRUE(requestsWithCode(47).empty());
}

TEST_P(ControllerFileSystemTest, TheListGivesPaddedSizesAndFailsWithoutAFileSystem)
{
    startVariant(3);
    model().writeFile("a.txt", {1, 2, 3});
    model().writeFile("b", {});
    const auto rows = diag::ReadPlcFileList(TestLink());
    ASSERT_TRUE(rows);
    ASSERT_EQ(rows->size(), 2u);
    EXPECT_EQ((*rows)[0].name, "a.txt");
    // Sizes are texts with a leading blank, and the 3 bytes of a.txt are listed as 4.
    EXPECT_EQ((*rows)[0].size, " 4");
    EXPECT_EQ((*rows)[1].size, " 0");
    EXPECT_FALSE(gBusy);
    EXPECT_EQ(requestsWithCode(2).size(), 1u);

    ASSERT_TRUE(diag::DoEraseAllFile(TestLink()));
    EXPECT_TRUE(model().fileNames().empty());

    // The second start gives a controller with a request record of its own, so the logout counted
    // above doesn't reach the last check.
    auto config = variantConfig(2);
    config.fileSystem = false;
    start(config);
    EXPECT_FALSE(diag::ReadPlcFileList(TestLink()));
    EXPECT_FALSE(gBusy);
    EXPECT_TRUE(requestsWithCode(2).empty()); // no logout after a failed listing
}

// The dump window's rows never show the password the Password request carried.
TEST_P(ControllerFileSystemTest, TheDumpRowsMaskThePasswordRequest)
{
    auto config = variantConfig(2);
    config.password = "4711";
    start(config);
    connect();
    StartComDump();
    gPassword = "4711";
    ASSERT_TRUE(SendPassword(TestLink()));
    const std::vector<diag::ComDumpRow> rows = diag::ComDumpRows(gProtocolVariant);
    const auto request = std::ranges::find(rows, std::string("Password"), &diag::ComDumpRow::comment);
    ASSERT_NE(request, rows.end());
    EXPECT_NE(request->text.find("** "), std::string::npos);
    // 34 37 31 31 are the ASCII bytes of 4711, the form in which the password would show in a hex
    // dump.
    EXPECT_EQ(request->text.find("34 37 31 31"), std::string::npos);
    EXPECT_EQ(request->colour, kDumpColourSent);
    EXPECT_EQ(std::next(request)->colour, kDumpColourReceived);
    StopComDump();
}

INSTANTIATE_TEST_SUITE_P(Links, ControllerFileSystemTest, testing::Values(Link::Rs232), linkName);

TEST(PlcDirectoryNamesTest, NamesFollowTheCountAndStopWhereTheAnswerEnds)
{
    struct Case {
        const char* name;
        ByteArray response;
        std::vector<std::string> names;
    };
    const ByteArray longName(300, 'n');
    ByteArray tooLong{0, 0, 1, 0, 0};
    tooLong.insert(tooLong.end(), longName.begin(), longName.end());
    tooLong.push_back(0);
    // The longest name, then another after it.
    ByteArray longest{0, 0, 2, 0, 0};
    longest.insert(longest.end(), 255, 'm');
    longest.insert(longest.end(), {0, 7, 'B', 0, 7});
    ByteArray oneTooLong{0, 0, 1, 0, 0};
    oneTooLong.insert(oneTooLong.end(), 256, 'm');
    oneTooLong.insert(oneTooLong.end(), {0, 7});
    // An answer starts with five bytes, the third of which holds the count; each name then ends
    // with a 0 byte and one further byte that is passed over. In the first case 'A', 0, 7 gives A
    // and 'B', 'C', 0, 7 gives BC. Reading stops at the count, at a name without its 0 byte, or at
    // one longer than 255 bytes.
    const Case cases[] = {
        {"two names", {0, 0, 2, 0, 9, 'A', 0, 7, 'B', 'C', 0, 7}, {"A", "BC"}},
        {"the count first", {0, 0, 1, 0, 9, 'A', 0, 7, 'B', 0, 7}, {"A"}},
        {"fewer names than counted", {0, 0, 3, 0, 9, 'A', 0, 7}, {"A"}},
        {"a name cut off", {0, 0, 2, 0, 9, 'A', 0, 7, 'B', 'C'}, {"A"}},
        {"an empty name", {0, 0, 2, 0, 9, 0, 7, 'A', 0, 7}, {"", "A"}},
        {"no files", {0, 0, 0, 0, 0}, {}},
        {"short", {0, 0, 1}, {}},
        {"a name beyond 255 bytes", tooLong, {}},
        {"a name of 255 bytes and one after it", longest, {std::string(255, 'm'), "B"}},
        {"a name of 256 bytes", oneTooLong, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(diag::PlcDirectoryNames(c.response), c.names);
    }
}

TEST(ComDumpRowsTest, TheRowsShowTheLastHundredFramesOldestFirst)
{
    // No fixture resets the globals for this case, so it does so itself before and after; the dump
    // is program-wide state.
    ResetGlobalState();
    StartComDump();
    // These 104 short frames and the long one make 105, so the first five drop out: row 0 holds
    // frame 5 and row 98 frame 103, which is 67 in hexadecimal.
    for (int i = 0; i < 104; ++i)
        LogComDumpFrame(ByteArray{static_cast<std::uint8_t>(i)}, cdReceived, gProtocolVariant);
    LogComDumpFrame(ByteArray(200, 0x5A), cdTimeOver, gProtocolVariant);
    const std::vector<diag::ComDumpRow> rows = diag::ComDumpRows(gProtocolVariant);
    ASSERT_EQ(rows.size(), 100u);
    EXPECT_EQ(rows[0].text, "05 ");
    EXPECT_EQ(rows[98].text, "67 ");
    std::string shown;
    // Of the 200 bytes the row shows the first 128 and then two dots for the rest.
    for (int i = 0; i < 128; ++i)
        shown += "5A ";
    EXPECT_EQ(rows[99].text, shown + " ..");
    EXPECT_EQ(rows[99].comment, "Time over");

    ClearComDump();
    LogComDumpFrame(ByteArray{1, 2}, cdFailed, gProtocolVariant);
    const std::vector<diag::ComDumpRow> after = diag::ComDumpRows(gProtocolVariant);
    EXPECT_EQ(after[0].text, "01 02 ");
    EXPECT_EQ(after[0].comment, "Failed");
    EXPECT_EQ(after[1].text, "");
    EXPECT_EQ(after[99].comment, "");
    ResetGlobalState();
}

} // namespace
} // namespace plclink::test
