#include "plclink/image/transfer/Upload.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/FileBytes.h"
#include "plclink/image/files/H86Records.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/image/files/ImageCrc.h"
#include "plclink/image/files/ImagePatch.h"
#include "plclink/image/files/MemoryMap.h"
#include "plclink/image/transfer/CrcWord.h"
#include "plclink/image/transfer/TransferAreas.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/FileServiceLayouts.h"
#include "plclink/link/services/FileServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServiceLayouts.h"
#include "plclink/link/services/MemoryServices.h"
#include "plclink/link/services/ServiceExchange.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>
#include <optional>

namespace plclink {
namespace {

constexpr std::int16_t kPieceSize = 96;
constexpr std::int16_t kBinPieceSize = 16;
constexpr std::size_t kFullProgramBlock = 124;
constexpr char kNoApplication[] = "No application program available";
constexpr char kNoCrcQuestion[] =
    "Note!\rUpload without CRC checksum.\rNo monitoring of the data transfer!\r\rContinue?";
constexpr int kFileReadTries = 3;

std::string loadingText(std::int64_t total) { return "Loading " + std::to_string(total) + " Bytes "; }

// Stores the bytes at the offset of the image area; false when they do not fit its buffer.
bool storeBytes(MemoryArea area, std::uint32_t offset, ByteView bytes)
{
    for (std::size_t i = 0; i < bytes.size(); ++i)
        if (!PutImageByte(area, offset + static_cast<std::uint32_t>(i), bytes[i]))
            return false;
    return true;
}

// The H86 lines of the first `count` bytes of the image area, each ended by CR LF.
std::string areaLines(Feedback& feedback, MemoryArea area, std::uint32_t count)
{
    std::string text;
    if (count == 0)
        return text;
    std::string line;
    bool first = true;
    int status = 0;
    do {
        status = ImageToH86Line(feedback, first, area, static_cast<std::int32_t>(count), line);
        first = false;
        if (!line.empty())
            text += line + "\r\n";
    } while (status == 0);
    return text;
}

// The controller's application CRC (word 3 of Get CRC Sum) must be the computed one.
bool controllerAgrees(LinkContext& link, std::int32_t computed, std::string* reply = nullptr)
{
    std::string text;
    if (!GetCrcSum(link, text))
        return false;
    if (reply)
        *reply = text;
    const std::size_t wordSize = link.crcWordSize();
    return CrcOfByteDigits(CrcSumWord(text, 3, wordSize), wordSize) == CrcWordOf(computed, wordSize);
}

// A word of the Get CRC Sum reply as a number: its bytes in reply order, least significant first.
std::int32_t crcSumWordValue(const std::string& reply, int word, std::size_t wordSize)
{
    ByteArray bytes = HexPairsToBytes(CrcSumWord(reply, word, wordSize));
    bytes.resize(4, 0);
    return ReadDWordLE(bytes);
}

// A block that fails is asked for once more.
bool uploadProgramBlock(LinkContext& link, std::uint32_t offset, ByteArray& block)
{
    if (UploadProgram(link, offset, block).done())
        return true;
    const ServiceReply retry = UploadProgram(link, offset, block);
    TellWrongPassword(link.feedback, retry.status);
    return retry.done();
}

// One File Read request, tried up to three times; the reply's data go on at the offset.
bool fileReadPiece(LinkContext& link, const ByteArray& request, MemoryArea area, std::uint32_t& offset, bool& more)
{
    for (int attempt = 0; attempt < kFileReadTries; ++attempt) {
        ByteArray reply;
        if (!SendServiceRequest(link, request) || !ReceiveServiceResponse(link, reply) || reply.size() < 6 ||
            ReadWordLE(reply) != 0)
            continue;
        const auto count = static_cast<std::uint16_t>(ReadWordLE(ByteView(reply).subspan(4)));
        if (reply.size() < 6u + count)
            return false;
        more = reply[2] != 0;
        if (!storeBytes(area, offset, ByteView(reply).subspan(6, count)))
            return false;
        offset += count;
        return true;
    }
    return false;
}

bool confirmOverwrite(Feedback& feedback, const std::string& path)
{
    return feedback.askQuestion(path, "Overwrite") != mbNo;
}

// A file flash area as far as the controller says it is used.
std::uint32_t uploadLength(LinkContext& link, MemoryArea area, const MemoryRange& range)
{
    if (area == maFileFlash && gMemoryMapValid) {
        const std::uint32_t used = GetFileFlashUsedSize(link);
        if (used > 0 && used <= range.Size)
            return used;
    }
    return range.Size;
}

bool uploadPieces(LinkContext& link, MemoryArea area, Address base, std::uint32_t total, std::int16_t wireCode)
{
    bool ok = true;
    for (std::uint32_t done = 0; ok && !link.cancel.requested() && done < total;) {
        const auto piece = static_cast<std::int16_t>(std::min<std::uint32_t>(kPieceSize, total - done));
        ByteArray data = MemoryBlockHeader(WireAddress(area, base + done), piece, wireCode);
        std::int16_t status = 0;
        ok = UploadData(link, data, status) && data.size() == static_cast<std::size_t>(piece);
        if (!ok)
            TellWrongPassword(link.feedback, status);
        ok = ok && storeBytes(area, done, data);
        done += static_cast<std::uint32_t>(piece);
        link.feedback.updateProgress(static_cast<std::int32_t>(done), static_cast<std::int32_t>(done));
    }
    return ok;
}

// The area's last word must be the CRC of the bytes before it; unchecked, a differing word is
// replaced by the CRC.
bool storedCrcAgrees(LinkContext& link, MemoryArea area, std::uint32_t total)
{
    link.feedback.showStatus("Building Checksum");
    const std::uint8_t word = link.crcWordSize();
    const std::int32_t crc = ComputeImageAreaCrc(area, total - word, word);
    const ByteArray stored = ReadImageBytes(area, total - word, word);
    if (CrcOfByteDigits(BytesToHexString(stored), word) == CrcWordOf(crc, word))
        return true;
    if (!gWithCrc)
        return StoreImageCrc(area, total - word, crc, word);
    link.feedback.showWarning("CRC failed");
    return false;
}

// A retain area comes without a CRC word, so the image puts its own behind it.
bool settleAreaCrc(LinkContext& link, MemoryArea area, std::int16_t wireCode, std::uint32_t& total)
{
    const std::uint8_t word = link.crcWordSize();
    if (wireCode == maMemoryRetain || wireCode == maVarRetain) {
        const bool stored = StoreImageCrc(area, total, ComputeImageAreaCrc(area, total, word), word);
        total += word;
        return stored;
    }
    return total <= word || storedCrcAgrees(link, area, total);
}

// The file chosen (the one given, when no dialog asks), once it can be written, as far as that shows
// before the controller is asked, and the engineer lets an existing file be replaced.
std::optional<std::string> acceptedTarget(Feedback& feedback, const std::string& given, const UploadDialogs& dialogs)
{
    std::optional<std::string> path = given;
    if (!gActionCommand && dialogs.chooseFile)
        path = dialogs.chooseFile();
    if (!path || !CheckFileToWrite(feedback, *path))
        return std::nullopt;
    if (gActionCommand || !FileExists(*path) || confirmOverwrite(feedback, *path))
        return path;
    return std::nullopt;
}

// A binary file needs its address range; false when the engineer cancelled its dialog.
bool binaryOptionsTaken(LinkContext& link, const UploadDialogs& dialogs)
{
    if (!gBinFile || gActionCommand || !dialogs.showBinaryOptions)
        return true;
    dialogs.showBinaryOptions();
    if (!link.cancel.requested())
        return true;
    link.cancel.clear();
    return false;
}

// A safety controller is read only when stopped, and without CRC only once the engineer accepts
// an unmonitored transfer.
bool safetyControllerStopped(LinkContext& link, bool connected)
{
    if (!gWithCrc && link.feedback.askUser(kNoCrcQuestion, vbYesNo | vbExclamation) != mbYes) {
        link.cancel.request();
        return false;
    }
    return connected && StopSafetyController(link);
}

bool readIntoFile(LinkContext& link, const std::string& path, const FileAreaSet& areas)
{
    SendPassword(link);
    return gBinFile ? UploadToBinFile(link, path) : UploadToH86File(link, path, areas);
}

// A cancel, before the logout or during it, ends the upload without a word; the session is closed
// all the same. A controller that took the login but not the logout went away during the upload.
void finishUpload(LinkContext& link, ByteArray& login, bool connected, bool result)
{
    const bool loggedOut = LogoutFromController(link, login);
    if (link.cancel.requested())
        return;
    if (result) {
        link.feedback.showInfo("Upload successful");
        return;
    }
    if (connected && !loggedOut)
        TellControllerStoppedAnswering(link.feedback);
    link.feedback.showWarning("Upload failed");
}

} // namespace

bool UploadFile(LinkContext& link, const std::string& path, const FileAreaSet& areas, const UploadDialogs& dialogs)
{
    const std::optional<std::string> target = acceptedTarget(link.feedback, path, dialogs);
    if (!target)
        return false;
    // A command run replaces the file without asking; the run's log says so.
    const bool replacesUnasked = gActionCommand && FileExists(*target);
    gBinFile = KindOfFile(*target) == DownloadFileKind::Bin;
    if (!binaryOptionsTaken(link, dialogs))
        return false;
    ByteArray login;
    const bool connected = ConnectToController(link, login);
    bool result = connected;
    if (StartsWith(ControllerNameOf(link.variant, login), kSafetyNamePrefix))
        result = safetyControllerStopped(link, result);
    result = result && readIntoFile(link, *target, areas);
    if (result && replacesUnasked)
        TellOverwritten(*target);
    finishUpload(link, login, connected, result);
    return result;
}

bool UploadToH86File(LinkContext& link, const std::string& path, const FileAreaSet& areas)
{
    std::string text = MakeIdentityRecord(gLzsIdentity) + "\r\n";
    bool result = true;
    if (areas[faDl].Enabled) {
        std::uint32_t length = 0;
        if (link.variant == pvTricore) {
            std::array<std::int32_t, 3> crcInfo{};
            result = UploadBootProject(link, kBootProjectName, maApplicationProgram, length, true, crcInfo);
            if (result && gWithCrc) {
                ByteArray info;
                for (const std::int32_t value : crcInfo)
                    info = AppendBytes(info, DWordToBytes(static_cast<std::uint32_t>(value)));
                text += MakeCrcInfoRecord(info) + "\r\n";
            }
        } else {
            result = UploadApplication(link, length);
        }
        if (result)
            text += areaLines(link.feedback, maApplicationProgram, length + link.crcWordSize());
    }
    for (const DataAreaEntry& entry : kDataAreas) {
        if (!result)
            break;
        if (!areas[entry.file].Enabled)
            continue;
        std::uint32_t length = 0;
        result = UploadMemoryArea(link, entry.code, length);
        if (result)
            text += areaLines(link.feedback, entry.code, length);
    }
    text += ":00000001FF\r\n";
    return result && WriteFileBytesOrWarn(link.feedback, path, text);
}

bool UploadApplication(LinkContext& link, std::uint32_t& length)
{
    ByteArray block;
    bool ok = uploadProgramBlock(link, 0, block);
    if (ok && block.size() < kFullProgramBlock) {
        link.feedback.showWarning(kNoApplication);
        ok = false;
    }
    std::uint32_t stored = 0;
    if (ok) {
        length = ReadDWordLEUnsigned(block);
        link.feedback.showStatus(gMemoryMapValid ? loadingText(length) + " Application Program" : std::string());
        link.feedback.showProgress(static_cast<std::int32_t>(length));
        block.erase(block.begin(), block.begin() + 4);
        bool last = false; // the first block is a full one
        while (true) {
            ok = storeBytes(maApplicationProgram, stored, block);
            stored += static_cast<std::uint32_t>(block.size());
            link.feedback.updateProgress(static_cast<std::int32_t>(stored), static_cast<std::int32_t>(stored));
            if (!ok || last || link.cancel.requested())
                break;
            ok = uploadProgramBlock(link, stored, block);
            if (!ok)
                break;
            last = block.size() < kFullProgramBlock;
        }
        ok = ok && !link.cancel.requested();
    }
    const std::uint8_t word = link.crcWordSize();
    const std::uint32_t held = std::min<std::uint32_t>(length, ImageBufferSize(maApplicationProgram) - word);
    const std::int32_t crc = held >= 1 ? ComputeImageAreaCrc(maApplicationProgram, held, word) : 0;
    ok = StoreImageCrc(maApplicationProgram, held, crc, word) && ok;
    if (ok && gWithCrc && link.variant == pvC167)
        ok = controllerAgrees(link, crc);
    link.feedback.hideProgress();
    link.feedback.showStatus("");
    return ok;
}

bool UploadBootProject(LinkContext& link, const std::string& name, MemoryArea area, std::uint32_t& length, bool check,
                       std::array<std::int32_t, 3>& crcInfo)
{
    std::string status;
    std::uint32_t size = 0;
    ByteArray info;
    if ((ReadPlcStatus(link, status) && status == "No Application") || !ReadPlcFileInfo(link, name, size, info)) {
        const bool wrongPassword = IsWrongPassword(StatusWordOf(info));
        link.feedback.showWarning(wrongPassword ? kWrongPasswordText : "No boot project available");
        return false;
    }
    length = size;
    link.feedback.showStatus(loadingText(size) + " ");
    link.feedback.showProgress(static_cast<std::int32_t>(size));
    const ByteArray start = FileNameRequest(fsReadStart, name);
    std::uint32_t received = 0;
    bool more = false;
    bool ok = fileReadPiece(link, start, area, received, more);
    if (!ok)
        link.feedback.showWarning(kNoApplication);
    while (ok && more && !link.cancel.requested()) {
        ok = fileReadPiece(link, ByteArray{fsReadCont}, area, received, more);
        link.feedback.updateProgress(static_cast<std::int32_t>(received), static_cast<std::int32_t>(received));
    }
    ok = ok && !link.cancel.requested();
    if (ok && check) {
        const std::uint8_t word = link.crcWordSize();
        length = static_cast<std::uint32_t>(AlignToWordSize(received, word)) - word; // within the image buffer
        const std::int32_t crc = length >= 1 ? ComputeImageAreaCrc(area, length, word) : 0;
        ok = StoreImageCrc(area, length, crc, word);
        std::string reply;
        if (ok && gWithCrc) {
            ok = controllerAgrees(link, crc, &reply);
            if (!reply.empty())
                crcInfo = {crcSumWordValue(reply, 4, link.crcWordSize()), crcSumWordValue(reply, 5, link.crcWordSize()),
                           crcSumWordValue(reply, 6, link.crcWordSize())};
        }
    }
    link.feedback.hideProgress();
    link.feedback.showStatus("");
    return ok;
}

bool UploadMemoryArea(LinkContext& link, MemoryArea area, std::uint32_t& length)
{
    const DataAreaEntry* entry = FindDataArea(area);
    if (!entry)
        return false;
    const MemoryRange& range = RangeOfDataArea(area);
    std::uint32_t total = uploadLength(link, area, range);
    link.feedback.showStatus(loadingText(total) + " " + entry->name);
    bool ok = true;
    const std::int16_t wireCode = WireAreaCode(link.variant, area);
    if (total > 0) {
        link.feedback.showProgress(static_cast<std::int32_t>(total));
        ok = uploadPieces(link, area, range.Base, total, wireCode) && !link.cancel.requested() &&
             settleAreaCrc(link, area, wireCode, total);
    }
    link.feedback.hideProgress();
    length = total;
    link.feedback.showStatus("");
    return ok;
}

bool UploadToBinFile(LinkContext& link, const std::string& path)
{
    // Negative for an end below the start, which reads nothing.
    const std::int64_t total = std::int64_t{gBinEndAddress} - gBinStartAddress + 1;
    link.feedback.showStatus(loadingText(total));
    link.feedback.showProgress(static_cast<std::int32_t>(total));
    const bool banked = gBanking && link.variant != pvTricore;
    SelectBankAddress(link, gBanking ? 1 : 0, gBankAddress / 0x10000);
    std::uint32_t count = 0;
    bool ok = total > 0;
    // Counted in 64 bits, so a range up to FFFFFFFFh ends.
    for (std::uint64_t at = gBinStartAddress; ok && !link.cancel.requested() && at <= gBinEndAddress;
         at += kBinPieceSize) {
        const auto address = static_cast<Address>(at);
        MemoryArea code = maRuntimeSystem;
        FindAreaOfAddress(link.variant, address, code);
        ByteArray data;
        std::int16_t status = 0;
        ok = DumpMemory(link, address, code, data, kBinPieceSize, status);
        // A variant-1 dump answers with a block of the controller's own size: the piece is its start.
        if (ok && link.variant == pvVorplex && data.size() > static_cast<std::size_t>(kBinPieceSize))
            data.resize(kBinPieceSize);
        ok = ok && data.size() == static_cast<std::size_t>(kBinPieceSize) && storeBytes(maRuntimeSystem, count, data);
        count += static_cast<std::uint32_t>(kBinPieceSize);
        link.feedback.updateProgress(static_cast<std::int32_t>(address - gBinStartAddress),
                                     static_cast<std::int32_t>(address - gBinStartAddress));
    }
    ok = ok && !link.cancel.requested();
    if (ok && gBinAddChecksum) {
        const std::uint8_t word = link.crcWordSize();
        count = static_cast<std::uint32_t>(AlignToWordSize(count, word)); // within the image buffer
        ok = StoreImageCrc(maRuntimeSystem, count, ComputeImageAreaCrc(maRuntimeSystem, count, word), word);
        count += word;
    }
    const bool written = ok && count > 0 && WriteFileBytesOrWarn(link.feedback, path, [&] {
                             const ByteArray bytes = ReadImageBytes(maRuntimeSystem, 0, count);
                             return std::string(bytes.begin(), bytes.end());
                         }());
    link.feedback.hideProgress();
    link.feedback.showStatus("");
    // Switched off after every attempt that switched it on, so a failed upload leaves no bank selected.
    if (banked)
        SelectBankAddress(link, 0, 0);
    return written;
}

} // namespace plclink
