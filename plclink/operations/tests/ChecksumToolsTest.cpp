// The checksum tools on real H86 files: the CRC word they add, the image they read over, the
// identity they keep, and Test Checksum's verdict on what Add Checksum wrote.
#include "plclink/image/ImageState.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/image/files/ImageCrc.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/operations/Operations.h"
#include "plclink/testing/FreshStateTest.h"
#include "plclink/testing/H86TestText.h"
#include "plclink/testing/RealTimeWindow.h"
#include "plclink/testing/TestLink.h"
#include "testsupport/FileSizeLimit.h"
#include "testsupport/TempDir.h"

#include <algorithm>
#include <filesystem>
#include <optional>
#include <sstream>

namespace plclink {
namespace {

constexpr std::uint32_t kAnyBase = 0x40000;
constexpr std::uint32_t kRuntimeBase = 0x10000;
constexpr int kLine = 16;

ByteArray bytesFrom(std::uint8_t first, std::size_t count)
{
    ByteArray bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(first + i);
    return bytes;
}

// The bytes with their image CRC behind them, W bytes least significant first.
ByteArray withCrc(ByteArray bytes, int w)
{
    const std::int32_t crc = ImageCrcOfBytes(bytes, static_cast<std::size_t>(w));
    for (int i = 0; i < w; ++i)
        bytes.push_back(static_cast<std::uint8_t>((crc >> (8 * i)) & 0xFF));
    return bytes;
}

// The text without its `index`-th data record: a gap in the file's addresses.
std::string withoutDataRecord(const std::string& text, int index)
{
    std::istringstream in(text);
    std::string out;
    std::string line;
    int data = 0;
    while (std::getline(in, line)) {
        if (line.starts_with(":10") && data++ == index)
            continue;
        out += line + "\n";
    }
    return out;
}

class ChecksumToolsTest : public test::FreshStateTest {
protected:
    std::string writeH86(const std::string& name, const std::string& text)
    {
        gCurrentFile = m_dir.write(name, text);
        return gCurrentFile;
    }
    std::string fileText(const std::string& path) { return ReadFileWhole(path).value_or("<unreadable>"); }

    test::RealTimeWindow m_window;
    testsupport::TempDir m_dir{"plclink_checksum"};
};

// W = 2: five bytes get a zero to a whole word, then the CRC; a fill size pads with zeros first.
TEST_F(ChecksumToolsTest, AddChecksumPadsToTheWordAndToTheFillSize)
{
    struct Case {
        std::uint32_t fillSize;
        std::size_t written;
    };
    for (const Case c : {Case{0, 8}, Case{10, 12}}) {
        SCOPED_TRACE(c.fillSize);
        gFileFillSize = c.fillSize;
        const ByteArray data = bytesFrom(0x31, 5);
        const std::string path = writeH86("ANY.H86", H86FileText(data, kAnyBase, kLine, ""));
        m_window.boxes.clear();
        ASSERT_TRUE(DoAddChecksumAnyFile(TestLink()));
        ByteArray padded = data;
        padded.resize(c.written - 2, 0);
        const ByteArray expected = withCrc(padded, 2);
        ASSERT_EQ(expected.size(), c.written);
        EXPECT_EQ(fileText(path), H86FileText(expected, kAnyBase, kLine, ""));
        ASSERT_EQ(m_window.boxes.size(), 1u);
        EXPECT_EQ(m_window.boxes[0], "Checksum added: " + BytesToHexString(ByteView(expected).subspan(c.written - 2)));
        EXPECT_FALSE(gAnyFile.Enabled);
        EXPECT_FALSE(gBusy);
    }
}

TEST_F(ChecksumToolsTest, TestChecksumPassesWhatAddChecksumWroteAndFailsAChangedByte)
{
    gProtocolVariant = pvTricore;
    const ByteArray data = bytesFrom(0x10, 40);
    const std::string path = writeH86("FILE.H86", H86FileText(data, kAnyBase, kLine, ""));
    ASSERT_TRUE(DoAddChecksumAnyFile(TestLink()));
    const ByteArray stored = withCrc(data, 4);
    const std::string crcText = BytesToHexString(ByteView(stored).subspan(40));
    EXPECT_TRUE(DoTestChecksum(TestLink()));
    EXPECT_EQ(m_window.boxes.back(), "CRC ok: " + crcText);

    ByteArray changed = stored;
    changed[7] ^= 0x01;
    writeH86("FILE.H86", H86FileText(changed, kAnyBase, kLine, ""));
    EXPECT_FALSE(DoTestChecksum(TestLink()));
    EXPECT_EQ(m_window.boxes.back(), "CRC failed: " + crcText);
    EXPECT_FALSE(gAnyFile.Enabled);
    (void)path;
}

TEST_F(ChecksumToolsTest, TestChecksumInDebugModeCountsTheBytesChecked)
{
    gDebugMode = true;
    writeH86("SPAN.H86", H86FileText(withCrc(bytesFrom(0, 254), 2), kAnyBase, kLine, ""));
    EXPECT_TRUE(DoTestChecksum(TestLink()));
    ASSERT_FALSE(m_window.boxes.empty());
    EXPECT_TRUE(m_window.boxes.back().starts_with("256 Bytes checked.\r\n\r\nCRC ok: ")) << m_window.boxes.back();
}

// A gap of the file is zeros, whatever file was read before it.
TEST_F(ChecksumToolsTest, AGapNeverKeepsThePreviousFilesBytes)
{
    const ByteArray earlier(64, 0xAA);
    writeH86("EARLIER.H86", H86FileText(withCrc(earlier, 2), kAnyBase, kLine, ""));
    EXPECT_TRUE(DoTestChecksum(TestLink()));

    ByteArray data = bytesFrom(0x40, 46);
    const ByteArray stored = withCrc(data, 2);
    const std::string gapped = withoutDataRecord(H86FileText(stored, kAnyBase, kLine, ""), 1);
    ByteArray expectedImage = stored;
    std::fill(expectedImage.begin() + 16, expectedImage.begin() + 32, 0);
    writeH86("GAPPED.H86", gapped);
    EXPECT_FALSE(DoTestChecksum(TestLink())); // the gap's zeros are not the bytes the CRC was made over
    EXPECT_EQ(m_window.boxes.back(), "CRC failed: " + BytesToHexString(ByteView(stored).subspan(46)));

    // Add Checksum writes the zeros of the gap, not the earlier file's bytes.
    writeH86("EARLIER.H86", H86FileText(withCrc(earlier, 2), kAnyBase, kLine, ""));
    EXPECT_TRUE(DoTestChecksum(TestLink()));
    const std::string path = writeH86("GAPPED.H86", withoutDataRecord(H86FileText(data, kAnyBase, kLine, ""), 1));
    ASSERT_TRUE(DoAddChecksumAnyFile(TestLink()));
    ByteArray zeroGap = data;
    std::fill(zeroGap.begin() + 16, zeroGap.begin() + 32, 0);
    EXPECT_EQ(fileText(path), H86FileText(withCrc(zeroGap, 2), kAnyBase, kLine, ""));
}

// The file keeps its own identity record, or none, never the controller's met last.
TEST_F(ChecksumToolsTest, AddChecksumKeepsTheFilesIdentity)
{
    for (const std::string identity : {"FILE_IDENT V1.2", ""}) {
        SCOPED_TRACE(identity);
        gLzsIdentity = "CONTROLLER V9";
        const ByteArray data = bytesFrom(0x55, 20);
        const std::string path = writeH86("IDENT.H86", H86FileText(data, kAnyBase, kLine, identity));
        ASSERT_TRUE(DoAddChecksumAnyFile(TestLink()));
        EXPECT_EQ(fileText(path), H86FileText(withCrc(data, 2), kAnyBase, kLine, identity));
    }
}

// Only the data are rewritten: the identity, CRC information and start address records stay where they
// were, byte for byte (their digits in lower case too), also without a controller met (a command run's
// "NoIdentity").
TEST_F(ChecksumToolsTest, BothAddChecksumToolsKeepTheRecordsBesideTheData)
{
    const auto lowerCase = [](std::string record) {
        std::ranges::transform(record, record.begin(), [](char c) { return c >= 'A' && c <= 'F' ? c - 'A' + 'a' : c; });
        return record;
    };
    const std::string identity = MakeIdentityRecord("SIM167 V2.3.9.1 ");
    const std::string crcInfo = lowerCase(MakeCrcInfoRecord(ByteArray{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}));
    const std::string start = lowerCase(test::record(0, 0x05, {0x00, 0x01, 0x00, 0xAB}));
    // The records around the data of H86FileText.
    const auto file = [&](const ByteArray& bytes, std::uint32_t base) {
        const std::string data = H86FileText(bytes, base, kLine, "");
        return test::h86({identity, crcInfo}) + data.substr(0, data.rfind(test::kEndRecord)) +
               test::h86({start, test::kEndRecord});
    };
    const ByteArray data = bytesFrom(0x21, 5);
    ByteArray toTheWord = data;
    toTheWord.push_back(0);
    struct Case {
        const char* name;
        bool (*tool)();
        std::uint32_t base;
        ByteArray written;
    };
    const Case cases[] = {
        {"the runtime-system file", [] { return DoAddChecksum(TestLink()); }, kRuntimeBase, withCrc(data, 2)},
        {"any file", [] { return DoAddChecksumAnyFile(TestLink()); }, kAnyBase, withCrc(toTheWord, 2)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gLzsIdentity = kNoIdentity;
        const std::string path = writeH86("KEEP.H86", file(data, c.base));
        ASSERT_TRUE(c.tool());
        EXPECT_EQ(fileText(path), file(c.written, c.base));
    }
}

// A file that carries no identity gets the controller's, as before, when one is known.
TEST_F(ChecksumToolsTest, AddChecksumGivesAFileWithoutIdentityTheControllersOne)
{
    gLzsIdentity = "SIM167 V2.3.9.1 ";
    const ByteArray data = bytesFrom(0x21, 5);
    const std::string path = writeH86("RTS.H86", H86FileText(data, kRuntimeBase, kLine, ""));
    ASSERT_TRUE(DoAddChecksum(TestLink()));
    EXPECT_EQ(fileText(path), H86FileText(withCrc(data, 2), kRuntimeBase, kLine, gLzsIdentity));
}

// A fill size beyond the image stops at its end; the file is left as it was.
TEST_F(ChecksumToolsTest, AFillSizeBeyondTheImageLeavesTheFileAlone)
{
    gFileFillSize = 1e9;
    const std::string text = H86FileText(bytesFrom(1, 8), kAnyBase, kLine, "");
    const std::string path = writeH86("BIG.H86", text);
    EXPECT_FALSE(DoAddChecksumAnyFile(TestLink()));
    EXPECT_EQ(fileText(path), text);
    EXPECT_FALSE(gBusy);
}

// The runtime-system file: the CRC right behind the data, no rounding to the word.
TEST_F(ChecksumToolsTest, AddChecksumToTheRuntimeSystemFileStoresTheCrcBehindTheData)
{
    gFileAreas[faFileFlash].Enabled = true;
    const ByteArray data = bytesFrom(0x21, 5);
    const std::string path = writeH86("RTS.H86", H86FileText(data, kRuntimeBase, kLine, ""));
    ASSERT_TRUE(DoAddChecksum(TestLink()));
    EXPECT_EQ(fileText(path), H86FileText(withCrc(data, 2), kRuntimeBase, kLine, ""));
    EXPECT_TRUE(gDlFile.Enabled);
    EXPECT_FALSE(gFileAreas[faFileFlash].Enabled);
    EXPECT_TRUE(m_window.boxes.empty());
}

// The rewrite numbers the bytes from the range's base: a file that does not begin there, or holds
// data the runtime system's ranges do not take, would lose them.
TEST_F(ChecksumToolsTest, AddChecksumRefusesARuntimeSystemFileItsRewriteWouldCut)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const ByteArray data = bytesFrom(0x61, 64);
    std::string withEeprom = H86FileText(data, kRuntimeBase, kLine, "");
    withEeprom.insert(0, test::h86({test::linearBase(0xF000), test::dataRecord(0x0010, {0xEE})}));
    const Case cases[] = {
        {"64 bytes 100h above the base", H86FileText(data, kRuntimeBase + 0x100, kLine, "")},
        {"an EEPROM byte beside the runtime system", withEeprom},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeH86("RTS.H86", c.text);
        m_window.boxes.clear();
        EXPECT_FALSE(DoAddChecksum(TestLink()));
        EXPECT_EQ(m_window.boxes,
                  std::vector<std::string>{"File invalid\r\nPlease check 'File Options' or 'Memory settings'"});
        EXPECT_EQ(fileText(path), c.text);
        EXPECT_FALSE(gBusy);
    }
}

// A file without data would be rewritten as its end record alone; one that is no H86 text is refused.
TEST_F(ChecksumToolsTest, AddChecksumToAnyFileRefusesAFileWithoutDataAndLeavesItAlone)
{
    struct Case {
        const char* name;
        std::string text;
        std::string warning; // after the file's name for the empty ones
    };
    const Case cases[] = {
        {"an empty file", "", "File Empty : "},
        // Every line passes the checksum test (lower-case letters read as the digit 0), but none is a record.
        {"notes", "hello world\r\nmy notes\r\n", "File invalid"},
        {"the end record alone", test::h86({test::kEndRecord}), "File Empty : "},
        {"a wrong line checksum", ":0100000011EF\r\n", "File invalid"},
        // Data 2 GB apart fit no image.
        {"data 2 GB apart", test::h86({":0100000011EE", ":020000048000FA", ":0100000022DD", test::kEndRecord}),
         "File invalid"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeH86("NOTES.H86", c.text);
        m_window.boxes.clear();
        EXPECT_FALSE(DoAddChecksumAnyFile(TestLink()));
        const std::string expected = c.warning == "File invalid" ? c.warning : c.warning + path;
        EXPECT_EQ(m_window.boxes, std::vector<std::string>{expected});
        EXPECT_EQ(fileText(path), c.text);
        EXPECT_FALSE(gAnyFile.Enabled);
    }
}

// Every way the tools leave a file alone says why: a file they cannot read (a wrong line checksum, data
// 2 GB apart) and a rewrite that fails part way, as on a full disk.
TEST_F(ChecksumToolsTest, AddChecksumSaysWhyItLeavesTheFileAlone)
{
    const std::string unwritable = H86FileText(bytesFrom(0x21, 200), kRuntimeBase, kLine, "");
    const std::string farApart = test::h86({test::linearBase(0x0001), test::dataRecord(0, {0x11}),
                                            test::linearBase(0x8001), test::dataRecord(0, {0x22}), test::kEndRecord});
    struct Case {
        const char* name;
        bool anyFile;
        std::string text;
        std::string warning;
        bool full = false;     // the disk takes no whole rewrite
        bool readOnly = false; // the user's word, which the tool keeps
    };
    const std::string notWritten = " could not be written";
    const Case cases[] = {
        {"a wrong line checksum", false, ":0100000011EF\r\n", "File invalid"},
        {"data 2 GB apart", false, farApart, "File invalid\r\nPlease check 'File Options' or 'Memory settings'"},
        {"a full disk", false, unwritable, notWritten, true},
        {"a full disk, any file", true, unwritable, notWritten, true},
        {"a read-only file", false, unwritable, notWritten + ": Permission denied", false, true},
        {"a read-only file, any file", true, unwritable, notWritten + ": Permission denied", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = writeH86(c.readOnly ? std::string("RO-") + c.name + ".H86" : "RTS.H86", c.text);
        if (c.readOnly)
            std::filesystem::permissions(path, std::filesystem::perms::owner_read);
        m_window.boxes.clear();
        {
            std::optional<testsupport::FileSizeLimit> full;
            if (c.full)
                full.emplace(c.text.size() / 2);
            EXPECT_FALSE(c.anyFile ? DoAddChecksumAnyFile(TestLink()) : DoAddChecksum(TestLink()));
        }
        const std::string warning = c.warning.starts_with(notWritten) ? path + c.warning : c.warning;
        EXPECT_EQ(m_window.boxes, std::vector<std::string>{warning});
        EXPECT_EQ(fileText(path), c.text);
    }
}

// A file the tool cannot read is invalid; its CRC was never compared. The span of data 2 GB apart fits
// no Long, and no negative count comes of it.
TEST_F(ChecksumToolsTest, TestChecksumOfAFileItCannotReadSaysTheFileIsInvalid)
{
    struct Case {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"data 2 GB apart", test::h86({":0100000011EE", ":020000048000FA", ":0100000022DD", test::kEndRecord})},
        {"a wrong line checksum", test::h86({":0100000011EF", test::kEndRecord})},
        {"notes", "hello world\r\nmy notes\r\n"},
    };
    gDebugMode = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeH86("FAR.H86", c.text);
        m_window.boxes.clear();
        EXPECT_FALSE(DoTestChecksum(TestLink()));
        EXPECT_EQ(m_window.boxes, std::vector<std::string>{"File invalid"});
    }
}

TEST_F(ChecksumToolsTest, BinToH86OfAnEmptyFileWritesNoH86File)
{
    gBinAddChecksum = true;
    gBinStartAddress = kAnyBase;
    gBinEndAddress = kAnyBase + 0xFFFF;
    gCurrentFile = m_dir.write("EMPTY.BIN", "");
    EXPECT_FALSE(DoBinToH86(TestLink()));
    EXPECT_EQ(m_window.boxes, std::vector<std::string>{"File Empty : " + gCurrentFile});
    EXPECT_FALSE(std::filesystem::exists(m_dir.file("EMPTY.H86")));
}

TEST_F(ChecksumToolsTest, EveryToolWarnsOfAMissingFile)
{
    gCurrentFile = m_dir.file("MISSING.H86");
    for (bool (*tool)(LinkContext&) : {DoTestChecksum, DoAddChecksumAnyFile, DoAddChecksum}) {
        m_window.boxes.clear();
        EXPECT_FALSE(tool(TestLink()));
        EXPECT_EQ(m_window.boxes, std::vector<std::string>{"File not found: " + gCurrentFile});
        EXPECT_FALSE(gBusy);
    }
    EXPECT_FALSE(DoBinToH86(TestLink()));
}

} // namespace
} // namespace plclink
