// The controller's file system, request by request: files written in blocks, read in blocks,
// listed, sized and deleted, and the faults of its read answers.
#include "sim/controller/services/ControllerModel.h"

#include <gtest/gtest.h>

#include <string>

namespace sim::controller {
namespace {

Bytes ask(ControllerModel& model, const Bytes& request)
{
    return model.handleRequest(request, Channel::Serial).response.value_or(Bytes{});
}

// Because le16At reads missing bytes as 0, an unanswered request has status 0 here; comparing the
// whole answer tells the two apart.
std::uint16_t statusOf(const Bytes& response) { return static_cast<std::uint16_t>(le16At(response, 0)); }

// The length counts the closing 0 byte: "F" becomes 2, 0, 'F', 0.
Bytes nameField(const std::string& name)
{
    Bytes field;
    putLe16(field, static_cast<std::uint32_t>(name.size() + 1));
    putText(field, name);
    field.push_back(0);
    return field;
}

Bytes named(Bytes head, const std::string& name)
{
    const Bytes field = nameField(name);
    head.insert(head.end(), field.begin(), field.end());
    return head;
}

// Code 47 opens a transfer and carries the name between the count and the data; for 48 the name is
// ignored. The count covers the data alone.
Bytes writeBlock(std::uint8_t code, bool more, const Bytes& data, const std::string& name = {})
{
    Bytes request{code, static_cast<std::uint8_t>(more ? 1 : 0)};
    putLe16(request, static_cast<std::uint32_t>(data.size()));
    if (code == 47)
        request = named(request, name);
    request.insert(request.end(), data.begin(), data.end());
    return request;
}

// The name goes without a length field here, followed by five zero bytes.
Bytes transferDone(const std::string& name)
{
    Bytes request{67};
    putText(request, name);
    request.insert(request.end(), 5, 0);
    return request;
}

// The values repeat only after 256 bytes, as 7 is odd, so bytes shifted by less than that show in
// a comparison.
Bytes pattern(std::size_t count)
{
    Bytes bytes(count);
    for (std::size_t i = 0; i < count; ++i)
        bytes[i] = static_cast<std::uint8_t>(i * 7 + 3);
    return bytes;
}

// The data of a read answer, after checking its header.
Bytes readData(const Bytes& answer, bool more)
{
    // Byte 2 is the more flag, bytes 4 and 5 are the data count, and the data starts at byte 6. A
    // failed check does not stop the helper, since ASSERT macros cannot be used in a function that
    // returns a value.
    EXPECT_EQ(statusOf(answer), 0);
    EXPECT_EQ(answer.at(2), more ? 1 : 0);
    EXPECT_EQ(le16At(answer, 4), answer.size() - 6);
    return Bytes(answer.begin() + 6, answer.end());
}

TEST(FileSystemTest, AFileWrittenInBlocksIsReadBackInBlocks)
{
    ControllerModel model(ControllerConfig{});
    // One full read block and 100 bytes more, so reading back takes exactly two requests. The
    // split at 300 needs kReadBlockSize to be at least 200.
    const Bytes file = pattern(FileSystem::kReadBlockSize + 100);
    const Bytes first(file.begin(), file.begin() + 300), second(file.begin() + 300, file.end());
    EXPECT_EQ(ask(model, writeBlock(47, true, first, "LOG.TXT")), (Bytes{0, 0}));
    EXPECT_EQ(ask(model, writeBlock(48, false, second)), (Bytes{0, 0}));
    EXPECT_FALSE(model.file("LOG.TXT")); // not before the transfer is closed
    EXPECT_EQ(ask(model, transferDone("LOG.TXT")), (Bytes{0, 0}));
    EXPECT_EQ(model.file("LOG.TXT"), file);

    Bytes read = readData(ask(model, named({49, 0}, "LOG.TXT")), true);
    const Bytes rest = readData(ask(model, {50}), false);
    read.insert(read.end(), rest.begin(), rest.end());
    EXPECT_EQ(read, file);
    EXPECT_EQ(statusOf(ask(model, {50})), FileSystem::kStatusRefused); // the read is over

    const std::uint32_t size = static_cast<std::uint32_t>(file.size());
    // The size comes as a little-endian field; the fixed 0 after its two low bytes holds for files
    // under 65536 bytes.
    EXPECT_EQ(ask(model, named({52, 0}, "LOG.TXT")),
              (Bytes{0, 0, static_cast<std::uint8_t>(size), static_cast<std::uint8_t>(size >> 8), 0}));

    model.writeFile("A", {});
    // After the status come the count of names and then each name with two zero bytes. A comes
    // first although it was written last.
    EXPECT_EQ(ask(model, {72, 0, 0, 0, 0}), (Bytes{0, 0, 2, 0, 0, 'A', 0, 0, 'L', 'O', 'G', '.', 'T', 'X', 'T', 0, 0}));
    EXPECT_EQ(readData(ask(model, named({49, 0}, "A")), false), Bytes{});

    EXPECT_EQ(ask(model, named({54, 0}, "A")), (Bytes{0, 0}));
    EXPECT_EQ(model.fileNames(), std::vector<std::string>{"LOG.TXT"});
    // Without a name, delete removes the files that are left.
    EXPECT_EQ(ask(model, {54, 0}), (Bytes{0, 0}));
    EXPECT_TRUE(model.fileNames().empty());
    EXPECT_EQ(ask(model, {72, 0, 0, 0, 0}), (Bytes{0, 0, 0, 0, 0}));
}

TEST(FileSystemTest, RequestsOutOfOrderOrMalformedAreRefused)
{
    ControllerModel model(ControllerConfig{});
    struct Case {
        const char* name;
        Bytes request;
        std::uint16_t status;
    };
    // Byte 2 is the count's low byte: it now says 5 for 4 bytes of data.
    Bytes wrongCount = writeBlock(47, false, pattern(4), "F");
    wrongCount[2] = 5;
    // Status 50 stands for a malformed request, kStatusRefused for a well-formed one that has no
    // file or open transfer to work on. The cases share one model, so none may leave a transfer
    // open for a later one.
    const Case cases[] = {
        {"read of a missing file", named({49, 0}, "NONE"), FileSystem::kStatusRefused},
        {"size of a missing file", named({52, 0}, "NONE"), FileSystem::kStatusRefused},
        {"continued read without a start", {50}, FileSystem::kStatusRefused},
        {"continued write without a start", writeBlock(48, false, pattern(4)), FileSystem::kStatusRefused},
        {"closing without a write", transferDone("F"), FileSystem::kStatusRefused},
        {"count that is not the data's", wrongCount, 50},
        {"name without its 0 byte", {49, 0, 2, 0, 'F', 'X'}, 50},
        {"name length past the end", {52, 0, 9, 0, 'F', 0}, 50},
        {"directory with a name", {72, 0, 0, 0, 1}, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(statusOf(ask(model, c.request)), c.status);
    }
    // A write closed under another name, or before its last block, stores nothing.
    ask(model, writeBlock(47, false, pattern(4), "F"));
    EXPECT_EQ(statusOf(ask(model, transferDone("G"))), FileSystem::kStatusRefused);
    // The more flag is still set, so the transfer is not complete when the close arrives.
    ask(model, writeBlock(47, true, pattern(4), "F"));
    EXPECT_EQ(statusOf(ask(model, transferDone("F"))), FileSystem::kStatusRefused);
    EXPECT_TRUE(model.fileNames().empty());
}

TEST(FileSystemTest, ReadFaultsClaimACountOrRefuseABlock)
{
    ControllerModel model(ControllerConfig{});
    const Bytes file = pattern(FileSystem::kReadBlockSize + 10);
    model.writeFile("F", file);
    Faults faults;
    faults.fileReadCount = 0xFFFF;
    // Counted from 1: the first block keeps its true count, which readData checks.
    faults.fileReadCountAt = 2;
    faults.refusedFileReads = 1;
    model.setFaults(faults);
    EXPECT_EQ(readData(ask(model, named({49, 0}, "F")), true), Bytes(file.begin(), file.end() - 10));
    const Bytes refused = ask(model, {50});
    EXPECT_EQ(statusOf(refused), FileSystem::kStatusRefused);
    EXPECT_EQ(refused.size(), 10u);
    // The block is kept for the next request, and claims more than it carries.
    const Bytes second = ask(model, {50});
    EXPECT_EQ(le16At(second, 4), 0xFFFFu);
    EXPECT_EQ(Bytes(second.begin() + 6, second.end()), Bytes(file.end() - 10, file.end()));
    // The false count is used up once it has been sent.
    EXPECT_FALSE(model.faults().fileReadCount);
}

TEST(FileSystemTest, WithoutAFileSystemTheServicesAreNotOffered)
{
    ControllerConfig config;
    config.fileSystem = false;
    ControllerModel model(config);
    EXPECT_EQ(ask(model, {72, 0, 0, 0, 0}), (Bytes{50, 0}));
}

} // namespace
} // namespace sim::controller
