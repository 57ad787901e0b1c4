/*
 * Moves files between the controller and the program image, and asks for or deletes what the
 * controller holds. An upload stores each received block in the image and leaves the byte count in
 * gDlFile.Length; a download takes that length, plans the blocks, reads their bytes from the image
 * and sends each request in pieces through SendBulkData. CheckPlcFileSystem opens and closes its
 * own session, while the other operations make no login and rely on one that is open. Progress is
 * reported along the way through link.feedback.
 */
#include "plclink/link/services/FileServices.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/BlockDriver.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/FileServiceLayouts.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/ServiceExchange.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>
#include <limits>

namespace plclink {
namespace {

constexpr int kReadTries = 3;

// Held at the largest signed value, since a larger count would turn negative in the conversion.
std::int32_t progressCount(std::uint32_t bytes)
{
    return static_cast<std::int32_t>(std::min<std::uint32_t>(bytes, std::numeric_limits<std::int32_t>::max()));
}

// Appends the block to the bytes of the file stored so far.
bool storeBlock(LinkContext& link, const FileReadBlock& block, std::uint32_t& stored)
{
    for (const std::uint8_t b : block.data)
        if (!PutImageByte(maRuntimeSystem, stored++, b))
            return false;
    link.feedback.showTransferProgress(link.variant, psAdvance, static_cast<std::int32_t>(block.data.size()), "");
    return true;
}

// Failed is an exchange that did not succeed and may be repeated. Untrusted is an answer whose
// block was not accepted or not fully stored; it is not repeated, as some of its bytes may already
// be counted in stored.
enum class ReadTry { Stored, Failed, Untrusted };

ReadTry readNextBlock(LinkContext& link, std::uint32_t& stored, bool& more)
{
    ByteArray response;
    if (!ExchangeService(link, ByteArray{fsReadCont}, response).done())
        return ReadTry::Failed;
    const std::optional<FileReadBlock> block = FileReadBlockOf(response, stored);
    if (!block || !storeBlock(link, *block, stored))
        return ReadTry::Untrusted;
    // Set only once the block is stored, so a failed try leaves the caller's flag as it was.
    more = block->more;
    return ReadTry::Stored;
}

// Sends the blocks of the plan with the file's bytes read from the image in order.
bool sendFileBlocks(LinkContext& link, const std::vector<FileWriteBlock>& blocks, const std::string& name,
                    std::int32_t fileLength)
{
    // Stands outside the loop over the blocks because the image is read as one sequence: set anew
    // for a block, it would mark that block's first byte as the file's first.
    bool firstByte = true;
    for (std::size_t i = 0; i < blocks.size(); ++i) {
        const FileWriteBlock& block = blocks[i];
        ByteArray request = i == 0 ? FileWriteStartHeader(block, name) : FileWriteContHeader(block);
        for (std::uint16_t k = 0; k < block.count; ++k) {
            std::uint8_t value = 0;
            ReadNextImageByte(firstByte, maRuntimeSystem, fileLength, value);
            firstByte = false;
            request.push_back(value);
        }
        // The controller writes its flash with the last block: the display shows the erase meanwhile.
        if (i + 1 == blocks.size()) {
            link.feedback.showTransferProgress(link.variant, psEnd, 0, "");
            link.feedback.showTransferProgress(link.variant, psEraseStart, 0, "");
        }
        if (!SendBulkData(link, request, {.wait = ReplyWait::Long}))
            return false;
    }
    return true;
}

} // namespace

bool ReadPlcFileInfo(LinkContext& link, const std::string& name, std::uint32_t& size, ByteArray& response)
{
    if (!ExchangeService(link, FileNameRequest(fsReadInfo, name), response).done())
        return false;
    const std::optional<std::uint32_t> fileSize = FileSizeOf(link.variant, response);
    // An answer too short for a size counts as a failure, and the caller's size is left alone.
    if (!fileSize)
        return false;
    size = *fileSize;
    return true;
}

bool CheckPlcFileSystem(LinkContext& link)
{
    ByteArray response;
    if (!ConnectToController(link, response))
        return false;
    bool available = false;
    // Sending and receiving are separate steps here so that a request that could not be sent gets
    // another warning than one left unanswered or refused.
    if (!SendServiceRequest(link, FileDirectoryRequest()))
        link.feedback.showWarning("Communication Error");
    else if (!ReceiveServiceResponse(link, response) || !IsDoneResponse(response))
        link.feedback.showWarning("No File System available");
    else
        available = true;
    // Reached on every path after a successful login, so the session is closed whatever the answer
    // was.
    LogoutFromController(link, response);
    return available;
}

bool ReadPlcDirectory(LinkContext& link, ByteArray& response)
{
    // The status takes two bytes, so at least one byte must follow it for the answer to count.
    return ExchangeService(link, FileDirectoryRequest(), response).done() && response.size() >= 3;
}

bool DeleteAllPlcFiles(LinkContext& link)
{
    TellLongOperation(link, "the controller's answer to the deletion of its files");
    link.feedback.showTransferProgress(link.variant, psEraseStart, 0, "");
    ByteArray response;
    const bool erased = ExchangeService(link, ByteArray{fsDelete, 0}, response, {.wait = ReplyWait::Long}).done();
    // Shown before the result is looked at, so the erase display also ends after a failure.
    link.feedback.showTransferProgress(link.variant, psEraseEnd, 0, "");
    return erased;
}

bool UploadPlcFile(LinkContext& link, const std::string& name)
{
    ByteArray response;
    const ServiceReply first = ExchangeService(link, FileNameRequest(fsReadStart, name), response);
    // Silence returns without a warning; only a refusal is told as a missing file.
    if (!first.answered)
        return false;
    if (!first.done()) {
        link.feedback.showWarning("File not available");
        return false;
    }
    std::uint32_t stored = 0;
    // The block points into response. The loop below leaves that buffer alone, as readNextBlock
    // receives into one of its own.
    const std::optional<FileReadBlock> firstBlock = FileReadBlockOf(response, stored);
    bool succeeded = firstBlock && storeBlock(link, *firstBlock, stored);
    bool more = succeeded && firstBlock->more;
    while (succeeded && more && !link.cancel.requested()) {
        ReadTry outcome = ReadTry::Failed;
        // Up to three tries, and only Failed leads to another. The cancel is tested here from the
        // second try on, as the outer loop has just tested it for the first.
        for (int attempt = 0;
             attempt < kReadTries && outcome == ReadTry::Failed && !(attempt > 0 && link.cancel.requested()); ++attempt)
            outcome = readNextBlock(link, stored, more);
        succeeded = outcome == ReadTry::Stored;
    }
    // Also set after a failure, when it tells how far the storing got.
    gDlFile.Length = stored;
    return succeeded;
}

bool DownloadPlcFile(LinkContext& link, const std::string& name)
{
    const std::int32_t limit = FileWriteBlockLimit(link.variant);
    const std::uint32_t length = gDlFile.Length;
    TellLongOperation(link, "each answer while the controller writes the file " + name);
    link.feedback.showTransferProgress(link.variant, psLoadStart, progressCount(length), name);
    // A length beyond the image would read past it; a limit without room for data never ends.
    const auto plan = length <= ImageBufferSize(maRuntimeSystem) ? PlanFileWrite(length, name, limit) : std::nullopt;
    // The controller stores the file only when it takes the closing request.
    const bool done = plan && sendFileBlocks(link, *plan, name, progressCount(length)) &&
                      ExchangeService(link, FileTransferDoneRequest(name), {.wait = ReplyWait::Long}).done();
    // Both displays are ended whatever happened: a failure before the last block leaves the load
    // display open, one after it the erase display.
    link.feedback.showTransferProgress(link.variant, psEnd, 0, "");
    link.feedback.showTransferProgress(link.variant, psEraseEnd, 0, "");
    return done;
}

bool SendBulkData(LinkContext& link, ByteView request, const SendOptions& options)
{
    const std::vector<BulkPiece> pieces = BulkPieces(request.size());
    // An empty request has no last piece, so there would be no answer to wait for.
    if (pieces.empty())
        return false;
    BlockDriver driver = BlockDriver::Codesys(link, kBulkObject);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const BulkPiece& piece = pieces[i];
        SendOptions pieceOptions = options;
        // Each piece carries the bytes still to come, its own included, so the number falls from
        // piece to piece while the other options stay as given.
        pieceOptions.transferSize = static_cast<std::uint32_t>(piece.remaining);
        // The pieces are numbered from 1, and the flag marks the last one. The service's answer is
        // awaited once, after the loop.
        if (!driver.send(static_cast<std::uint16_t>(i + 1), request.subspan(piece.offset, piece.size),
                         i + 1 == pieces.size(), pieceOptions))
            return false;
        link.feedback.showTransferProgress(link.variant, psAdvance, static_cast<std::int32_t>(piece.size), "");
    }
    ByteArray response;
    return ReceiveServiceResponse(link, response, options) && IsDoneResponse(response);
}

} // namespace plclink
