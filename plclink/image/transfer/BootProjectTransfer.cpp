/*
 * Sends the application to the controller as a file in pieces, closes it with the sum of its bytes
 * and has the controller check that sum, while the progress bar is led through load, erase and a
 * closing run. The CRC word is checked before anything is sent. The pieces, the closing and the
 * check follow in this order, and a failure or a cancel ends the sequence, but the bar is still
 * brought to its end. The same bytes read from the image are used for sending and for the sum.
 */
#include "plclink/image/transfer/BootProjectTransfer.h"

#include "plclink/image/files/ImagePatch.h"
#include "plclink/image/transfer/DownloadChecks.h"
#include "plclink/image/transfer/TransferAreas.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/services/FileServiceLayouts.h"
#include "plclink/link/services/FileServices.h"
#include "plclink/link/services/ServiceExchange.h"

#include <algorithm>

namespace plclink {
namespace {

// Upper limit of a whole request, header included; the room for file bytes is what the header
// leaves.
constexpr std::size_t kBootProjectPiece = 5000;
constexpr std::uint8_t kCheckBootproject = 65;
constexpr std::uint32_t kByteSumLength = 4;
// After the boot project the bar runs to the end in this many steps, as the controller saves it.
constexpr int kClosingSteps = 100;
constexpr std::uint32_t kClosingStepMs = 1;
constexpr std::uint32_t kAfterClosingMs = 100;

ByteArray withNameField(ByteArray request)
{
    request = AppendBytes(request, StringToBytes(kBootProjectName));
    request.push_back(0);
    return request;
}

// Plain sum of the bytes, modulo 2^32: FF, FF and 02 give 200h.
std::uint32_t byteSum(ByteView bytes)
{
    std::uint32_t sum = 0;
    for (const std::uint8_t value : bytes)
        sum += value;
    return sum;
}

// File Write Start with the file's name, then File Write Continue, as long as bytes are left; the bar
// of the load ends as the last piece goes, and the erase begins while the controller saves.
bool sendBootProjectPieces(LinkContext& link, ByteView file, DownloadProgress& progress)
{
    // The start header carries the name and is measured apart from the continue header, so each
    // kind of request fills its piece without exceeding it.
    const std::size_t startRoom = kBootProjectPiece - FileWriteStartHeader({}, kBootProjectName).size();
    const std::size_t contRoom = kBootProjectPiece - FileWriteContHeader({}).size();
    bool ok = true;
    std::size_t offset = 0;
    bool first = true;
    // The first request goes out even for an empty file, as the start creates the transfer. A
    // cancel ends the loop with ok still true, so the caller has to ask for the cancel itself.
    while (ok && !link.cancel.requested() && (first || offset < file.size())) {
        const std::size_t take = std::min(first ? startRoom : contRoom, file.size() - offset);
        const bool more = offset + take < file.size();
        // The cast loses nothing, since take is below 5000.
        const FileWriteBlock block{static_cast<std::uint16_t>(take), more};
        ByteArray request = first ? FileWriteStartHeader(block, kBootProjectName) : FileWriteContHeader(block);
        const ByteView piece = file.subspan(offset, take);
        request.insert(request.end(), piece.begin(), piece.end());
        offset += take;
        first = false;
        if (!more) {
            progress.transferStep(link.variant, psEnd, 0, "");
            progress.transferStep(link.variant, psEraseStart, 0, "");
        }
        ok = SendBulkData(link, request, {.wait = ReplyWait::Long});
    }
    return ok;
}

// File Transfer Done with the byte sum, then Check Bootproject of the same sum.
bool closeBootProject(LinkContext& link, std::uint32_t sum)
{
    // The name ends with a zero byte, followed by the length of the sum, 4, and the sum itself.
    ByteArray done = withNameField({fsTransferDone});
    done = AppendBytes(done, DWordToBytes(kByteSumLength));
    done = AppendBytes(done, DWordToBytes(sum));
    ByteArray check{kCheckBootproject, 0};
    check = AppendBytes(check, DWordToBytes(sum));
    return ExchangeService(link, done, {.wait = ReplyWait::Long}).done() &&
           ExchangeService(link, check, {.wait = ReplyWait::Long}).done();
}

void showClosingSteps(LinkContext& link, std::uint32_t length, DownloadProgress& progress)
{
    progress.transferStep(link.variant, psLoadStart, static_cast<std::int32_t>(length), "");
    // The division drops the remainder, which the last advance adds: a length of 12345 gives 100
    // steps of 123 and then 45.
    const auto step = static_cast<std::int32_t>(length / kClosingSteps);
    for (int i = 0; i < kClosingSteps; ++i) {
        progress.transferStep(link.variant, psAdvance, step, "");
        link.feedback.waitMs(kClosingStepMs);
    }
    progress.transferStep(link.variant, psAdvance, static_cast<std::int32_t>(length) - kClosingSteps * step, "");
    link.feedback.waitMs(kAfterClosingMs);
}

} // namespace

bool DownloadBootProject(LinkContext& link, const LoadedFile& file, MemoryArea area, DownloadProgress& progress)
{
    const std::uint32_t length = file.program().Length;
    if (!HoldsCrcWord(link, length, ExtractFileName(file.path), "Application Program"))
        return false;
    TellLongOperation(link, "each answer while the controller writes the boot project");
    progress.transferStep(link.variant, psLoadStart, static_cast<std::int32_t>(length), "");
    const ByteArray project = ReadImageBytes(area, 0, length);
    // The project is closed only if every piece was sent and no cancel came in between.
    const bool ok = sendBootProjectPieces(link, project, progress) && !link.cancel.requested() &&
                    closeBootProject(link, byteSum(project));
    progress.transferStep(link.variant, psEraseEnd, 0, "");
    // Below 100 bytes a step would be 0, so the closing run is left out, as it is after a failure.
    if (ok && length >= kClosingSteps)
        showClosingSteps(link, length, progress);
    progress.transferStep(link.variant, psEnd, 0, "");
    return ok;
}

} // namespace plclink
