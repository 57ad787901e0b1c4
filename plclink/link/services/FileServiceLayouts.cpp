/*
 * Lays out the file requests, takes the controller's answers apart and plans how a file is cut
 * into blocks. A write runs from FileWriteBlockLimit to PlanFileWrite, whose blocks then get their
 * headers; BulkPieces cuts a finished request once more for sending. Nothing is sent here, and the
 * only shared state is gFileBlockSize and the size of the image buffer, both just read. Lengths
 * that do not fit come back as none.
 */
#include "plclink/link/services/FileServiceLayouts.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>
#include <limits>

namespace plclink {
namespace {

constexpr std::size_t kReadHeader = 6;     // status, more flag, unused byte, data count
constexpr std::int32_t kStartOverhead = 7; // code, more flag, count, name length word, the name's 0
constexpr std::int32_t kContOverhead = 4;  // code, more flag, count
constexpr std::int32_t kDefaultLimit = 5000;
constexpr std::int32_t kVariant3Limit = 1000;

ByteArray writeHeader(FileService service, const FileWriteBlock& block)
{
    ByteArray header{service, static_cast<std::uint8_t>(block.more ? 1 : 0)};
    AppendWord(header, block.count);
    return header;
}

} // namespace

ByteArray FileNameField(const std::string& name)
{
    const ByteArray bytes = StringToBytes(name);
    ByteArray field;
    // The count includes the closing 0 byte but not the length word itself: "A.B" gives the count
    // 4 and a field of 6 bytes.
    AppendWord(field, static_cast<std::uint16_t>(bytes.size() + 1));
    field.insert(field.end(), bytes.begin(), bytes.end());
    field.push_back(0);
    return field;
}

ByteArray FileNameRequest(FileService service, const std::string& name)
{
    ByteArray request{service, 0};
    const ByteArray field = FileNameField(name);
    request.insert(request.end(), field.begin(), field.end());
    return request;
}

ByteArray FileDirectoryRequest() { return {fsDirectory, 0, 0, 0, 0}; }

ByteArray FileTransferDoneRequest(const std::string& name)
{
    ByteArray request{fsTransferDone};
    const ByteArray bytes = StringToBytes(name);
    request.insert(request.end(), bytes.begin(), bytes.end());
    request.insert(request.end(), 5, 0);
    return request;
}

std::optional<std::uint32_t> FileSizeOf(ProtocolVariant variant, ByteView response)
{
    if (response.size() < 5)
        return std::nullopt;
    // Low byte first: the bytes 16, 39, 0 give 16 + 256 * 39 = 10000.
    const std::uint32_t size = response[2] + 256u * response[3] + 65536u * response[4];
    return static_cast<std::uint32_t>(AlignToWordSize(size, CrcWordSizeOf(variant))); // a 24-bit size
}

std::optional<FileReadBlock> FileReadBlockOf(ByteView response, std::uint32_t stored)
{
    if (response.size() < kReadHeader)
        return std::nullopt;
    const std::size_t count = response[4] + 256u * response[5];
    // The size test above keeps the subtraction from wrapping, and the 64-bit sum keeps a large
    // stored count from wrapping past the buffer test.
    if (count > response.size() - kReadHeader || std::uint64_t(stored) + count > ImageBufferSize(maRuntimeSystem))
        return std::nullopt;
    // The data is a view into the response, so the response must outlive the block and stay
    // unchanged while it is used.
    return FileReadBlock{response[2] != 0, response.subspan(kReadHeader, count)};
}

std::int32_t FileWriteBlockLimit(ProtocolVariant variant)
{
    // A block size that is set goes before the variant's own limit.
    if (gFileBlockSize != 0)
        return gFileBlockSize;
    return variant == pvTricore ? kVariant3Limit : kDefaultLimit;
}

// Only the first block gives up room for the name. With a limit of 1000, a name of 5 bytes and a
// file of 2500, the first holds 1000 - 5 - 7 = 988 bytes, the second 1000 - 4 = 996, and the last
// the remaining 516.
std::optional<std::vector<FileWriteBlock>> PlanFileWrite(std::uint32_t fileLength, const std::string& name,
                                                         std::int32_t limit)
{
    const auto nameLength = static_cast<std::int64_t>(StringToBytes(name).size());
    std::int64_t remaining = fileLength;
    std::int64_t room = std::int64_t(limit) - nameLength - kStartOverhead;
    std::vector<FileWriteBlock> blocks;
    // The loop runs at least once, so an empty file still gets its start request, with a count of
    // 0.
    do {
        // A negative room counts as 0, so an empty file passes even when the name fills the limit.
        // With data left, such a room makes the next test give none; otherwise the loop would make
        // no progress.
        const bool more = remaining > std::max<std::int64_t>(room, 0);
        const std::int64_t count = more ? room : remaining;
        if ((more && count <= 0) || count > std::numeric_limits<std::uint16_t>::max())
            return std::nullopt;
        blocks.push_back({static_cast<std::uint16_t>(count), more});
        remaining -= count;
        room = std::int64_t(limit) - kContOverhead;
    } while (remaining > 0);
    return blocks;
}

ByteArray FileWriteStartHeader(const FileWriteBlock& block, const std::string& name)
{
    ByteArray header = writeHeader(fsWriteStart, block);
    const ByteArray field = FileNameField(name);
    header.insert(header.end(), field.begin(), field.end());
    return header;
}

ByteArray FileWriteContHeader(const FileWriteBlock& block) { return writeHeader(fsWriteCont, block); }

// The remaining count includes the piece itself: 300 bytes give pieces of 128, 128 and 44 with
// 300, 172 and 44 remaining. A size of 0 gives no piece.
std::vector<BulkPiece> BulkPieces(std::size_t requestSize)
{
    std::vector<BulkPiece> pieces;
    for (std::size_t offset = 0; offset < requestSize; offset += kBulkPieceSize)
        pieces.push_back({offset, std::min(kBulkPieceSize, requestSize - offset), requestSize - offset});
    return pieces;
}

} // namespace plclink
