/*
 * Lists, fetches, stores and erases files on the controller, with the image's maRuntimeSystem
 * buffer as the staging place for file contents. DoUpload3SFile brings a controller file into that
 * buffer and then to disk; DoDownload3SFile fills the buffer from disk and then sends it.
 * gDlFile.Length carries the number of buffer bytes that belong to the file. Both directions share
 * the one buffer, so a transfer must finish before the next begins.
 */
#include "plclink/diag/controller/ControllerFileSystem.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/FileBytes.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/FileServices.h"
#include "plclink/link/services/MemoryImage.h"

#include <algorithm>
#include <limits>

namespace plclink::diag {

namespace {

constexpr std::size_t kFirstName = 5;
constexpr std::size_t kLongestName = 255;
// The local file goes into the image a piece at a time, with the window's events between pieces.
constexpr std::size_t kLocalPiece = 96;

std::int32_t progressCount(std::uint32_t bytes)
{
    // A plain cast would turn counts above 2147483647 negative.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(bytes, std::numeric_limits<std::int32_t>::max()));
}

// The byte count of a File Read Info answer as the controller gave it, before any rounding.
std::optional<std::uint32_t> rawFileSize(ByteView response)
{
    if (response.size() < 5)
        return std::nullopt;
    // Low byte first: 10 27 00 hex is 10000.
    return response[2] | (std::uint32_t{response[3]} << 8) | (std::uint32_t(response[4]) << 16);
}

// The image's program buffer, from offset 0, as the bytes of a file.
std::string imageFileBytes(std::uint32_t count)
{
    std::string bytes;
    bytes.reserve(count);
    // The count is passed as a signed 16-bit number, so 70000 bytes are read as 32767, 32767 and
    // 4466.
    constexpr std::uint32_t kChunk = std::numeric_limits<std::int16_t>::max();
    for (std::uint32_t at = 0; at < count; at += kChunk) {
        const auto chunk = static_cast<std::int16_t>(std::min(kChunk, count - at));
        const ByteArray part = ReadImageRange(maRuntimeSystem, at, chunk);
        bytes.append(part.begin(), part.end());
    }
    return bytes;
}

// Stores the local file into the image; its length, or none when it cannot be read, the image cannot
// hold it or a cancel ended the reading.
std::optional<std::uint32_t> readLocalFileIntoImage(LinkContext& link, const std::string& path)
{
    const std::optional<std::string> bytes = ReadFileWhole(path);
    // Checked before the first byte is stored, so a file that is too large leaves the image as it
    // was.
    if (!bytes || bytes->size() > ImageBufferSize(maRuntimeSystem))
        return std::nullopt;
    std::uint32_t stored = 0;
    while (stored < bytes->size()) {
        // 200 bytes go in as 96, 96 and 8; a cancel is noticed after each piece, and the bytes
        // stored so far stay in the image. An empty file skips the loop and gives length 0, not
        // none.
        const std::size_t end = std::min(bytes->size(), stored + kLocalPiece);
        for (; stored < end; ++stored)
            if (!PutImageByte(maRuntimeSystem, stored, static_cast<std::uint8_t>((*bytes)[stored])))
                return std::nullopt;
        link.feedback.processWindowEvents();
        if (link.cancel.requested())
            return std::nullopt;
    }
    return stored;
}

bool keepsExistingFile(Feedback& feedback, const std::string& localPath)
{
    if (gActionCommand || !FileExists(localPath))
        return false;
    const int answer = feedback.askQuestion(localPath, "Overwrite");
    // mbNone counts as No, so the file is kept on either answer.
    return answer == mbNone || answer == mbNo;
}

bool tooLargeForImage(LinkContext& link, const std::string& name)
{
    std::uint32_t padded = 0;
    ByteArray response;
    if (!ReadPlcFileInfo(link, name, padded, response))
        return false; // the read's own answer decides
    // The size as sent is compared, so rounding cannot push a file that just fits over the limit.
    const std::optional<std::uint32_t> size = rawFileSize(response);
    return size && *size > ImageBufferSize(maRuntimeSystem);
}

} // namespace

std::vector<std::string> PlcDirectoryNames(ByteView response)
{
    std::vector<std::string> names;
    if (response.size() < 4)
        return names;
    const std::size_t count = response[2] | (std::size_t{response[3]} << 8);
    std::size_t at = kFirstName;
    // Ends at the announced count, at the end of the response or at a name with no 0 byte within
    // 256 bytes; the names found so far are kept.
    while (names.size() < count && at < response.size()) {
        // The longest name and its 0 byte.
        const ByteView rest = response.subspan(at, std::min(kLongestName + 1, response.size() - at));
        const auto nul = std::ranges::find(rest, std::uint8_t{0});
        if (nul == rest.end())
            break;
        names.emplace_back(rest.begin(), nul);
        // Skips the 0 byte and one byte after it: a two-letter name at offset 5 is followed by the
        // next at 9.
        at += names.back().size() + 2;
    }
    return names;
}

std::optional<std::vector<PlcFileRow>> ReadPlcFileList(LinkContext& link)
{
    ByteArray response;
    std::vector<PlcFileRow> rows;
    {
        // Held in its own block so that it ends before the logout.
        const BusyHold busy;
        ConnectToController(link, response);
        ByteArray listing;
        if (!ReadPlcDirectory(link, listing))
            return std::nullopt;
        for (const std::string& name : PlcDirectoryNames(listing)) {
            std::uint32_t size = 0;
            const bool known = ReadPlcFileInfo(link, name, size, response);
            // A file whose info cannot be read stays in the list with an empty size.
            rows.push_back({known ? " " + std::to_string(size) : "", name});
        }
    }
    LogoutFromController(link, response);
    return rows;
}

std::string ControllerFileName(const std::string& localPath) { return LowerCase(ExtractFileName(localPath)); }

bool DoUpload3SFile(LinkContext& link, const std::string& controllerName, const std::string& localPath)
{
    if (!CheckFileToWrite(link.feedback, localPath) || keepsExistingFile(link.feedback, localPath))
        return false;
    // A command run replaces the file without asking; the run's log says so.
    const bool replacesUnasked = gActionCommand && FileExists(localPath);
    const std::string name = ExtractFileName(controllerName);
    if (tooLargeForImage(link, name))
        return false;
    link.feedback.showTransferProgress(link.variant, psLoadStart, progressCount(gDlFile.Length), "");
    const bool read = UploadPlcFile(link, name);
    const bool written = read && WriteFileBytesOrWarn(link.feedback, localPath, imageFileBytes(gDlFile.Length));
    link.feedback.showTransferProgress(link.variant, psEnd, 0, "");
    if (written && replacesUnasked)
        TellOverwritten(localPath);
    return read && written;
}

bool DoDownload3SFile(LinkContext& link)
{
    const std::string name = ControllerFileName(gCurrentFile);
    std::uint32_t size = 0;
    ByteArray response;
    // The result is not checked, so a failed info read does not stop the download.
    ReadPlcFileInfo(link, name, size, response);
    const std::optional<std::uint32_t> length = readLocalFileIntoImage(link, gCurrentFile);
    if (!length)
        return false;
    gDlFile.Length = *length;
    return DownloadPlcFile(link, name);
}

bool DoEraseAllFile(LinkContext& link)
{
    ByteArray response;
    if (!ConnectToController(link, response))
        return false;
    const bool erased = DeleteAllPlcFiles(link);
    // Logs out whether or not the erasing worked; the result tells of the erasing alone.
    LogoutFromController(link, response);
    return erased;
}

} // namespace plclink::diag
