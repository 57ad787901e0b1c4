// The file services against the controller simulator's file system, over a pseudo-terminal and over
// the virtual CAN bus: the requests it logged, the frames that carried them and the files it holds.
#include "plclink/link/base/LinkState.h"
#include "plclink/testing/ServicesOnSim.h"

#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/FileServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServiceLayouts.h"
#include "plclink/link/services/ServiceMessages.h"
#include "plclink/testing/TestLink.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace plclink {
namespace {

using sim::controller::Channel;
using sim::controller::LoggedRequest;
using test::Link;
using test::randomBytes;

// Adds to the common fixture the steps by which a file gets into and out of the PC-side image. The
// file services take no data argument: they work on the maRuntimeSystem area from address 0, with
// the length in gDlFile.Length. Both must be set before a download and both are results of an
// upload.
class FileServicesOnSim : public test::ServicesOnSim {
protected:
    // The variants the link carries file transfers in: variant 1 on CAN has no bulk object.
    std::vector<int> transferVariants() const
    {
        return GetParam() == Link::Can ? std::vector{2, 3} : std::vector{1, 2, 3};
    }

    static void putFileInImage(const ByteArray& data)
    {
        // Clearing first keeps bytes of an earlier, longer file from lying behind this one.
        ClearImage();
        for (std::size_t i = 0; i < data.size(); ++i)
            ASSERT_TRUE(PutImageByte(maRuntimeSystem, static_cast<std::uint32_t>(i), data[i]));
        // The download sends as many bytes as this says, so it has to match the data just stored.
        gDlFile.Length = static_cast<std::uint32_t>(data.size());
    }

    static ByteArray imageBytes(std::size_t count)
    {
        // The range's length is a signed 16-bit number, so this works up to 32767 bytes. A count
        // of 0 is answered here without asking for a range.
        return count == 0 ? ByteArray() : ReadImageRange(maRuntimeSystem, 0, static_cast<std::int16_t>(count));
    }

    // The logged requests of the file write, File Write Start to File Transfer done.
    std::vector<LoggedRequest> fileRequests()
    {
        // The log also holds requests that are not part of the write, so they are picked by code:
        // 47 starts, 48 continues and 67 ends it.
        std::vector<LoggedRequest> found;
        for (const LoggedRequest& r : model().requests())
            if (!r.bytes.empty() && (r.bytes[0] == 47 || r.bytes[0] == 48 || r.bytes[0] == 67))
                found.push_back(r);
        return found;
    }

    // The size a CAN download to the bulk object announced in its initiate.
    std::vector<std::uint32_t> bulkAnnouncements()
    {
        std::vector<std::uint32_t> sizes;
        // Such a frame has 8 bytes: the command, the object's index 0x1F50 low byte first,
        // sub-index 1, and the size in bytes 4-7. Checking all of these keeps data frames and
        // other objects out.
        for (const sim::controller::CanMessage& m : model().canMessages())
            if (m.data.size() == 8 && (m.data[0] == 0xC0 || m.data[0] == 0xC2 || m.data[0] == 0x21) &&
                m.data[1] == 0x50 && m.data[2] == 0x1F && m.data[3] == 0x01)
                sizes.push_back(static_cast<std::uint32_t>(ReadDWordLEUnsigned(ByteView(m.data).subspan(4))));
        return sizes;
    }

    // The simulator has its own byte container, and a comparison needs the same type on both
    // sides.
    sim::controller::Bytes simBytes(const ByteArray& bytes) { return {bytes.begin(), bytes.end()}; }

    // The file written and read back through the image.
    void roundTrip(const std::string& name, const ByteArray& data)
    {
        putFileInImage(data);
        ASSERT_TRUE(DownloadPlcFile(TestLink(), name));
        EXPECT_EQ(model().file(name), simBytes(data));
        // The image still holds the data just written. Without clearing it and spoiling the
        // length, an upload that stored nothing would pass.
        ClearImage();
        gDlFile.Length = 0xFFFFFFFF;
        ASSERT_TRUE(UploadPlcFile(TestLink(), name));
        EXPECT_EQ(gDlFile.Length, static_cast<std::uint32_t>(data.size()));
        EXPECT_EQ(imageBytes(data.size()), data);
    }
};

TEST_P(FileServicesOnSim, FileInfoSizeIsRoundedUpToTheSignatureWord)
{
    for (const auto& [variant, size] : {std::pair{2, 197122.0}, {3, 197124.0}}) {
        SCOPED_TRACE(variant);
        start(variantConfig(variant));
        // 0x030201 is 197121 bytes, which is odd, so both variants have to round: to 2 in variant
        // 2, to 4 in variant 3. The raw answer below keeps the unrounded bytes.
        model().writeFile("BIG.DAT", sim::controller::Bytes(0x030201, 0x5A));
        connect();
        std::uint32_t got = 0;
        ByteArray response;
        ASSERT_TRUE(ReadPlcFileInfo(TestLink(), "BIG.DAT", got, response));
        EXPECT_EQ(got, size);
        EXPECT_EQ(response, (ByteArray{0, 0, 0x01, 0x02, 0x03}));
        // A file that does not exist must leave the size as it was; the preset value shows whether
        // it was touched.
        got = 0xFFFFFFFF;
        EXPECT_FALSE(ReadPlcFileInfo(TestLink(), "NONE", got, response));
        EXPECT_EQ(got, 0xFFFFFFFFu);
        logout();
        EXPECT_EQ(requestsWithCode(52).at(0), (ByteArray{52, 0, 8, 0, 'B', 'I', 'G', '.', 'D', 'A', 'T', 0}));
    }
}

TEST_P(FileServicesOnSim, Variant3WriteOfTwoThousandBytesTakesThreeBlocks)
{
    start(variantConfig(3));
    const ByteArray data = randomBytes(2000, 31);
    putFileInImage(data);
    connect();
    ASSERT_TRUE(DownloadPlcFile(TestLink(), "ABCDEFGHIJ"));
    // Drops the intervals of the login and the write, so that the check below sees the logout's
    // alone.
    window.timer1Intervals.clear();
    logout();
    // The file write's minute for each answer ends with it: the logout waits as long as any request.
    EXPECT_EQ(std::count(window.timer1Intervals.begin(), window.timer1Intervals.end(), 60000u), 0);
    EXPECT_EQ(model().file("ABCDEFGHIJ"), simBytes(data));

    const auto sent = fileRequests();
    // Three blocks and the File Transfer done.
    ASSERT_EQ(sent.size(), 4u);
    struct Block {
        std::uint8_t code;
        std::size_t size;
        std::uint8_t more;
        std::uint16_t count;
    };
    // Sizes include the headers: 17 + 983 and 4 + 996 make 1000, and the last is 4 + 21 = 25.
    const Block expected[] = {{47, 1000, 1, 983}, {48, 1000, 1, 996}, {48, 25, 0, 21}};
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const ByteArray bytes(sent[i].bytes.begin(), sent[i].bytes.end());
        EXPECT_EQ(bytes[0], expected[i].code);
        EXPECT_EQ(bytes.size(), expected[i].size);
        EXPECT_EQ(bytes[1], expected[i].more);
        EXPECT_EQ(static_cast<std::uint16_t>(ReadWordLE(ByteView(bytes).subspan(2))), expected[i].count);
        // The blocks go to the bulk object on CAN.
        EXPECT_EQ(sent[i].channel, GetParam() == Link::Can ? Channel::SdoBulk : Channel::Serial);
    }
    // The name's length word, 11 with the closing 0, and the name itself; the data begins at byte
    // 17.
    EXPECT_EQ(ByteArray(sent[0].bytes.begin() + 4, sent[0].bytes.begin() + 17),
              (ByteArray{11, 0, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 0}));
    EXPECT_EQ(ByteArray(sent[3].bytes.begin(), sent[3].bytes.end()),
              (ByteArray{67, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H', 'I', 'J', 0, 0, 0, 0, 0}));
    // Only the blocks go by the bulk object; the request that ends the transfer takes the ordinary
    // way.
    EXPECT_NE(sent[3].channel, Channel::SdoBulk);
}

TEST_P(FileServicesOnSim, FileBlockSizeSetsTheRequestLengthInEveryVariant)
{
    for (const int variant : transferVariants()) {
        SCOPED_TRACE(variant);
        start(variantConfig(variant));
        gFileBlockSize = 300;
        const ByteArray data = randomBytes(700, static_cast<unsigned>(variant));
        putFileInImage(data);
        connect();
        ASSERT_TRUE(DownloadPlcFile(TestLink(), "F"));
        logout();
        EXPECT_EQ(model().file("F"), simBytes(data));
        const auto sent = fileRequests();
        ASSERT_EQ(sent.size(), 4u);
        // With a limit of 300 the data is split 292, 296 and 112, as the headers take 8, 4 and 4
        // bytes; the last request is 112 + 4 = 116 long.
        EXPECT_EQ(sent[0].bytes.size(), 300u);
        EXPECT_EQ(sent[1].bytes.size(), 300u);
        EXPECT_EQ(sent[2].bytes.size(), 116u);
        // A 300-byte request goes in bulk pieces of 128, 128 and 44 bytes.
        if (GetParam() != Link::Can) {
            // Over the serial line the pieces themselves are visible; on CAN the check uses the
            // total that each download announced, one for each request.
            EXPECT_EQ(sent[0].blocks, (std::vector<std::size_t>{128, 128, 44}));
            EXPECT_EQ(sent[2].blocks, (std::vector<std::size_t>{116}));
        } else {
            EXPECT_EQ(bulkAnnouncements(), (std::vector<std::uint32_t>{300, 300, 116}));
        }
    }
}

TEST_P(FileServicesOnSim, BulkDataCarriesAnyLongRequest)
{
    start(variantConfig(2));
    const auto layout = model().memoryLayout();
    // The code word takes 2 bytes and the block header 8, so 290 bytes of data make a request of
    // 300. It is a memory download rather than a file request, which shows that the bulk path does
    // not depend on the service code.
    const ByteArray data = randomBytes(290, 32);
    ByteArray request = MakerCodeWord(gProtocolVariant, msDownloadData);
    const ByteArray header = MemoryBlockHeader(layout.ram.base, 290, maRamData);
    request.insert(request.end(), header.begin(), header.end());
    request.insert(request.end(), data.begin(), data.end());
    ASSERT_EQ(request.size(), 300u);
    connect();
    ASSERT_TRUE(SendBulkData(TestLink(), request));
    logout();
    // The data has to arrive in the controller's RAM, not just be logged as sent.
    EXPECT_EQ(simMemory(sim::controller::AreaCode::RamData, layout.ram.base, 290), data);
    // Variant 2 adds nothing to the maker's codes, so the base code finds the request; variant 3
    // would need 30 more.
    const auto sent = requestsWithCode(msDownloadData);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], request);
    if (GetParam() != Link::Can) {
        EXPECT_EQ(model().requests().at(0).blocks, (std::vector<std::size_t>{128, 128, 44}));
    } else {
        EXPECT_EQ(bulkAnnouncements(), std::vector<std::uint32_t>{300});
    }
}

TEST_P(FileServicesOnSim, EmptyFile)
{
    start(variantConfig(3));
    model().writeFile("EMPTY", {});
    connect();
    // Any value but 0 will do: it proves that the upload sets the length for an empty file too.
    gDlFile.Length = 5;
    ASSERT_TRUE(UploadPlcFile(TestLink(), "EMPTY"));
    EXPECT_EQ(gDlFile.Length, 0);
    EXPECT_EQ(requestsWithCode(49).size(), 1u);
    // The first answer already says that nothing follows, so no continued read (50) may be sent.
    EXPECT_TRUE(requestsWithCode(50).empty());

    // Needs no image prepared: the length of 0 left by the upload makes this an empty file as
    // well.
    ASSERT_TRUE(DownloadPlcFile(TestLink(), "NEW"));
    logout();
    EXPECT_EQ(model().file("NEW"), sim::controller::Bytes{});
    const auto sent = fileRequests();
    // The start request with a count of 0 creates the file, and the File Transfer done closes it;
    // no continued block lies between.
    ASSERT_EQ(sent.size(), 2u);
    EXPECT_EQ(sent[0].bytes, (sim::controller::Bytes{47, 0, 0, 0, 4, 0, 'N', 'E', 'W', 0}));
}

TEST_P(FileServicesOnSim, FilesRoundTripByteForByte)
{
    for (const int variant : transferVariants()) {
        SCOPED_TRACE(variant);
        start(variantConfig(variant));
        connect();
        // The sizes are an empty file, an odd one that fits a single block, and 2081 bytes. With
        // variant 3's limit of 1000 the last takes three write requests of 985, 996 and 100 data
        // bytes.
        for (const std::size_t size : {0u, 17u, 16u * 130 + 1}) {
            SCOPED_TRACE(size);
            roundTrip("FILE" + std::to_string(size), randomBytes(size, static_cast<unsigned>(size)));
        }
        logout();
        // All three files stay on the controller, so writing one must not remove or rename
        // another.
        EXPECT_EQ(model().fileNames(), (std::vector<std::string>{"FILE0", "FILE17", "FILE2081"}));
    }
}

TEST_P(FileServicesOnSim, AHostileByteCountEndsTheReadCleanly)
{
    start(variantConfig(2));
    const ByteArray data = randomBytes(1100, 33); // blocks of 512, 512 and 76
    model().writeFile("F", {data.begin(), data.end()});
    connect();
    // The false count of 65535 comes once in the first answer and once in the second, when a good
    // block is already stored.
    for (const int block : {1, 2}) {
        SCOPED_TRACE(block);
        // Each pass must start with an empty image, or bytes of the previous pass would look like
        // stored data.
        ClearImage();
        sim::controller::Faults faults;
        faults.fileReadCount = 0xFFFF;
        faults.fileReadCountAt = block;
        model().setFaults(faults);
        EXPECT_FALSE(UploadPlcFile(TestLink(), "F"));
        // The answer with the false count is dropped as a whole; the 512 bytes stored before it
        // stay, and the length tells just those.
        const std::size_t kept = block == 1 ? 0 : 512;
        EXPECT_EQ(gDlFile.Length, static_cast<std::uint32_t>(kept));
        ByteArray expected(data.begin(), data.begin() + static_cast<std::ptrdiff_t>(kept));
        // Everything behind the kept bytes must still read 0, so not even a part of the bad block
        // was copied.
        expected.resize(1100, 0);
        EXPECT_EQ(imageBytes(1100), expected);
    }
    EXPECT_TRUE(window.boxes.empty());
    // The controller is still served after it.
    model().setFaults({});
    // With the faults gone, the same session reads the whole file: the failed read left neither
    // side in the middle of a transfer.
    ASSERT_TRUE(UploadPlcFile(TestLink(), "F"));
    EXPECT_EQ(imageBytes(1100), data);
    logout();
}

TEST_P(FileServicesOnSim, ContinuedReadsAreTriedThreeTimes)
{
    start(variantConfig(3));
    // One block of 512 bytes and one of 88, so there is exactly one continued read to repeat.
    const ByteArray data = randomBytes(600, 34);
    model().writeFile("F", {data.begin(), data.end()});
    connect();
    sim::controller::Faults faults;
    faults.refusedFileReads = 2;
    model().setFaults(faults);
    ASSERT_TRUE(UploadPlcFile(TestLink(), "F"));
    EXPECT_EQ(imageBytes(600), data); // the refused answers' bytes are not kept
    // Two refused and one answered.
    EXPECT_EQ(requestsWithCode(50).size(), 3u);

    // The count starts again for the next part; otherwise the three requests above would be added
    // to it.
    model().clearRequests();
    faults.refusedFileReads = 3;
    model().setFaults(faults);
    // The third refusal ends the read. The first block remains in the image, so callers must go by
    // the result and not by a length above 0.
    EXPECT_FALSE(UploadPlcFile(TestLink(), "F"));
    EXPECT_EQ(gDlFile.Length, 512);
    EXPECT_EQ(requestsWithCode(50).size(), 3u);
    EXPECT_TRUE(window.boxes.empty());

    // A file that cannot be opened is told to the user, whereas the read broken off above showed
    // no message.
    EXPECT_FALSE(UploadPlcFile(TestLink(), "NONE"));
    EXPECT_EQ(window.boxes, std::vector<std::string>{"File not available"});
    logout();
}

TEST_P(FileServicesOnSim, DirectoryDeleteAndTheFileSystemCheck)
{
    start(variantConfig(2));
    model().writeFile("A", {1, 2, 3});
    // Called before connect() on purpose: the check opens and closes a session by itself.
    ASSERT_TRUE(CheckPlcFileSystem(TestLink()));
    EXPECT_EQ(requestsWithCode(2).size(), 1u); // its own session, closed
    connect();
    ByteArray listing;
    ASSERT_TRUE(ReadPlcDirectory(TestLink(), listing));
    EXPECT_EQ(listing, (ByteArray{0, 0, 1, 0, 0, 'A', 0, 0}));
    EXPECT_TRUE(DeleteAllPlcFiles(TestLink()));
    EXPECT_TRUE(model().fileNames().empty());
    EXPECT_EQ(requestsWithCode(54).at(0), (ByteArray{54, 0}));
    logout();
    EXPECT_TRUE(window.boxes.empty());

    auto config = variantConfig(3);
    // The same calls against a controller without a file system.
    config.fileSystem = false;
    start(config);
    EXPECT_FALSE(CheckPlcFileSystem(TestLink()));
    EXPECT_EQ(window.boxes, std::vector<std::string>{"No File System available"});
    // The session is closed when the check fails, too; a session left open would show here as a
    // missing stop request.
    EXPECT_EQ(requestsWithCode(2).size(), 1u);
    connect();
    EXPECT_FALSE(DeleteAllPlcFiles(TestLink())); // answered with 50: nothing was erased
    // The request does go out: the refusal comes from the controller's answer, not from
    // remembering the failed check.
    EXPECT_EQ(requestsWithCode(54).size(), 1u);
    logout();
}

// Runs every case above once for each link; GetParam() tells the case which one it is on, where
// the expected framing differs.
INSTANTIATE_TEST_SUITE_P(Links, FileServicesOnSim, testing::Values(Link::Rs232, Link::Can), test::linkName);

} // namespace
} // namespace plclink
