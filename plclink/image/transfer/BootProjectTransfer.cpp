#include "plclink/image/transfer/BootProjectTransfer.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/ImagePatch.h"
#include "plclink/image/transfer/DownloadChecks.h"
#include "plclink/image/transfer/TransferAreas.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/feedback/Waits.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/FileServices.h"
#include "plclink/link/services/ServiceExchange.h"

#include <algorithm>
#include <utility>

namespace plclink {
namespace {

constexpr std::size_t kBootProjectPiece = 5000;
// The boot project's services and the fields of their requests.
constexpr std::uint8_t kFileWriteStart = 47;
constexpr std::uint8_t kFileWriteCont = 48;
constexpr std::uint8_t kCheckBootproject = 65;
constexpr std::uint8_t kFileTransferDone = 67;
constexpr auto kNameFieldLength = static_cast<std::uint8_t>(sizeof kBootProjectName); // with its 0
constexpr std::uint32_t kByteSumLength = 4;
// The header of File Write Start and Continue: whether more pieces follow, and the piece's length.
constexpr std::size_t kMoreFollowsField = 1;
constexpr std::size_t kPieceLengthField = 2;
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

std::uint32_t byteSum(ByteView bytes)
{
    std::uint32_t sum = 0;
    for (const std::uint8_t value : bytes)
        sum += value;
    return sum;
}

ByteArray bootProjectHeader(bool first)
{
    return first ? withNameField({kFileWriteStart, 0, 0, 0, kNameFieldLength, 0}) : ByteArray{kFileWriteCont, 0, 0, 0};
}

ByteArray withPiece(ByteArray header, ByteView piece, bool more)
{
    header[kMoreFollowsField] = more ? 1 : 0;
    header[kPieceLengthField] = static_cast<std::uint8_t>(piece.size());
    header[kPieceLengthField + 1] = static_cast<std::uint8_t>(piece.size() >> 8);
    header.insert(header.end(), piece.begin(), piece.end());
    return header;
}

// File Write Start with the file's name, then File Write Continue, as long as bytes are left; the bar
// of the load ends as the last piece goes, and the erase begins while the controller saves.
bool sendBootProjectPieces(ByteView file, DownloadProgress& progress)
{
    bool ok = true;
    std::size_t offset = 0;
    bool first = true;
    while (ok && !gCancel && (first || offset < file.size())) {
        ByteArray header = bootProjectHeader(first);
        const std::size_t take = std::min(kBootProjectPiece - header.size(), file.size() - offset);
        const bool more = offset + take < file.size();
        const ByteArray request = withPiece(std::move(header), file.subspan(offset, take), more);
        offset += take;
        first = false;
        if (!more) {
            progress.transferStep(psEnd, 0, "");
            progress.transferStep(psEraseStart, 0, "");
        }
        ok = SendBulkData(request, ReplyWait::Long);
    }
    return ok;
}

// File Transfer Done with the byte sum, then Check Bootproject of the same sum.
bool closeBootProject(std::uint32_t sum)
{
    ByteArray done = withNameField({kFileTransferDone});
    done = AppendBytes(done, DWordToBytes(kByteSumLength));
    done = AppendBytes(done, DWordToBytes(sum));
    ByteArray check{kCheckBootproject, 0};
    check = AppendBytes(check, DWordToBytes(sum));
    return ExchangeService(done, ReplyWait::Long).done() && ExchangeService(check, ReplyWait::Long).done();
}

void showClosingSteps(std::uint32_t length, DownloadProgress& progress)
{
    progress.transferStep(psLoadStart, static_cast<std::int32_t>(length), "");
    const auto step = static_cast<std::int32_t>(length / kClosingSteps);
    for (int i = 0; i < kClosingSteps; ++i) {
        progress.transferStep(psAdvance, step, "");
        WaitMs(kClosingStepMs);
    }
    progress.transferStep(psAdvance, static_cast<std::int32_t>(length) - kClosingSteps * step, "");
    WaitMs(kAfterClosingMs);
}

} // namespace

bool DownloadBootProject(MemoryArea area, DownloadProgress& progress)
{
    const std::uint32_t length = gDlFile.Length;
    if (!HoldsCrcWord(length, ExtractFileName(gCurrentFile), "Application Program"))
        return false;
    progress.transferStep(psLoadStart, static_cast<std::int32_t>(length), "");
    const ByteArray file = ReadImageBytes(area, 0, length);
    const bool ok = sendBootProjectPieces(file, progress) && !gCancel && closeBootProject(byteSum(file));
    progress.transferStep(psEraseEnd, 0, "");
    if (ok && length >= kClosingSteps)
        showClosingSteps(length, progress);
    progress.transferStep(psEnd, 0, "");
    return ok;
}

} // namespace plclink
