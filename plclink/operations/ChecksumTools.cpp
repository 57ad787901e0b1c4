#include "plclink/link/feedback/BusyHold.h"
#include "plclink/operations/Operations.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/BinFile.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/H86Reader.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/image/files/ImageCrc.h"
#include "plclink/image/files/ImagePatch.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/feedback/FileChecks.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"

#include <algorithm>
#include <optional>

namespace plclink {

namespace {

// The any-file mode for the length of one tool, off again on every way out.
class AnyFileMode {
public:
    AnyFileMode() { gAnyFile.Enabled = true; }
    ~AnyFileMode() { gAnyFile.Enabled = false; }
    AnyFileMode(const AnyFileMode&) = delete;
    AnyFileMode& operator=(const AnyFileMode&) = delete;
};

// The status text cleared on every way out.
class StatusUntilEnd {
public:
    StatusUntilEnd(Feedback& feedback, const std::string& text) : m_feedback(feedback) { m_feedback.showStatus(text); }
    ~StatusUntilEnd() { m_feedback.showStatus(""); }
    StatusUntilEnd(const StatusUntilEnd&) = delete;
    StatusUntilEnd& operator=(const StatusUntilEnd&) = delete;

private:
    Feedback& m_feedback;
};

// The frame of a checksum tool: busy, the file there, the status text shown until the end.
template <typename Body>
bool checksumTool(Feedback& feedback, const char* statusText, Body body)
{
    const BusyHold busy(feedback);
    if (!CheckFileToRead(feedback, gCurrentFile))
        return false;
    StatusUntilEnd status(feedback, statusText);
    return body();
}

constexpr char kFileInvalid[] = "File invalid";
constexpr char kOptionsWarning[] = "File invalid\r\nPlease check 'File Options' or 'Memory settings'";

void warnFileEmpty(Feedback& feedback, const std::string& hint)
{
    feedback.showWarning("File Empty : " + gCurrentFile + hint);
}

// The rewrite of gCurrentFile, which says so when it fails (a read-only file or folder, a full disk).
bool rewriteCurrentFile(LinkContext& link, MemoryArea area, std::uint32_t n)
{
    if (RewriteH86File(link.feedback, gCurrentFile, area, n, link.crcWordSize()))
        return true;
    link.feedback.showWarning(gCurrentFile + " could not be written");
    return false;
}

// The file's whole span as the any-file area, read into image area 0 over an empty image, so a gap
// of the file never keeps bytes of the file read before it. Data 2 GB or more apart fit no image:
// such a file is not read.
// The file's identity goes into `identity`.
bool readAnyFile(LinkContext& link, std::int32_t& span, std::string& identity)
{
    std::uint64_t end = 0;
    const bool ranged = GetH86AddressRange(gCurrentFile, span, gAnyFile.StartAddress, end);
    gAnyFile.Length = static_cast<std::uint32_t>(span);
    gAnyFile.CrcText.clear();
    ClearImage();
    if (!ranged)
        return false;
    const H86FileRead read = ReadH86File(link.variant, gCurrentFile);
    identity = read.info.identity;
    return static_cast<bool>(read);
}

// Whether rewriting the file as the first n bytes of the image area, numbered from the area's base,
// keeps every data byte the file holds at its address: the file's own bytes laid over those n bytes
// change none of them.
bool rewriteKeepsTheFile(LinkContext& link, MemoryArea area, std::uint32_t n)
{
    const std::optional<Address> base = OutputBaseOfArea(area);
    const std::optional<std::string> text = ReadFileWhole(gCurrentFile);
    if (!base || !text || n > ImageBufferSize(area))
        return false;
    H86ReadSettings numbered = CurrentH86ReadSettings(link.variant);
    numbered.areas[faAny].Enabled = true;
    numbered.areas[faAny].StartAddress = *base;
    const H86Image file = ReadH86Text(*text, numbered);
    if (file.error)
        return false;
    const ByteArray written = ReadImageBytes(area, 0, n);
    ByteArray laidOver = written;
    for (const ImageRun& run : file.image.runs()) {
        if (run.offset + run.bytes.size() > laidOver.size())
            return false;
        std::copy(run.bytes.begin(), run.bytes.end(), laidOver.begin() + run.offset);
    }
    return laidOver == written;
}

// 00 bytes from offset n on up to gFileFillSize, as far as the area's buffer reaches.
std::uint32_t fillUpTo(MemoryArea area, std::uint32_t n)
{
    while (n < gFileFillSize && PutImageByte(area, n, 0))
        n += 1;
    return n;
}

// The CRC as its bytes in memory: two digits a byte, the least significant first.
std::string crcBytesText(std::int32_t crc, std::size_t wordSize)
{
    std::string text;
    for (std::size_t i = 0; i < wordSize; ++i)
        text += FormatHex((crc >> (8 * i)) & 0xFF, 2);
    return text;
}

} // namespace

bool DoTestChecksum(LinkContext& link)
{
    return checksumTool(link.feedback, "Reading", [&link] {
        AnyFileMode anyFile;
        std::int32_t span = 0;
        std::string identity;
        const bool read = readAnyFile(link, span, identity);
        const std::string prefix = gDebugMode ? std::to_string(span) + " Bytes checked.\r\n\r\n" : std::string();
        if (!read) {
            link.feedback.showWarning(kFileInvalid);
            return false;
        }
        if (CheckImageAreaCrc(link.feedback, link.cancel, maRuntimeSystem, link.crcWordSize())) {
            link.feedback.showInfo(prefix + "CRC ok: " + gAnyFile.CrcText);
            return true;
        }
        link.feedback.showWarning(prefix + "CRC failed: " + gAnyFile.CrcText);
        return false;
    });
}

bool DoAddChecksumAnyFile(LinkContext& link)
{
    return checksumTool(link.feedback, "Reading", [&link] {
        if (!CheckFileToWrite(link.feedback, gCurrentFile))
            return false;
        AnyFileMode anyFile;
        std::int32_t span = 0;
        std::string identity;
        if (!readAnyFile(link, span, identity)) {
            link.feedback.showWarning(kFileInvalid);
            return false;
        }
        // A file without data would be rewritten as its end record alone.
        if (gAnyFile.Length == 0) {
            warnFileEmpty(link.feedback, "");
            return false;
        }
        // Within the image buffer.
        const std::uint8_t word = link.crcWordSize();
        const auto n = static_cast<std::uint32_t>(AlignToWordSize(fillUpTo(maRuntimeSystem, gAnyFile.Length), word));
        const std::int32_t crc = ComputeImageAreaCrc(maRuntimeSystem, n, word);
        if (!StoreImageCrc(maRuntimeSystem, n, crc, word)) {
            link.feedback.showWarning(kOptionsWarning);
            return false;
        }
        // The file keeps the identity it carries, not the one of the controller met last.
        gLzsIdentity = identity;
        if (!rewriteCurrentFile(link, maRuntimeSystem, n))
            return false;
        link.feedback.showInfo("Checksum added: " + crcBytesText(crc, link.crcWordSize()));
        return true;
    });
}

bool DoAddChecksum(LinkContext& link)
{
    return checksumTool(link.feedback, "Adding Checksum", [&link] {
        if (!CheckFileToWrite(link.feedback, gCurrentFile))
            return false;
        for (std::size_t i = faDl; i < faAny; ++i)
            gFileAreas[i].Enabled = i == faDl;
        ClearImage();
        // A wrong line checksum, or data too far apart for the image.
        if (!ReadH86File(link.variant, gCurrentFile)) {
            link.feedback.showWarning(kFileInvalid);
            return false;
        }
        if (!CheckFileAreasNotEmpty()) {
            warnFileEmpty(link.feedback, "\r\nPlease check file options");
            return false;
        }
        const MemoryArea area = gDlFile.ImageArea;
        const std::uint32_t n = fillUpTo(area, gDlFile.Length);
        link.feedback.showStatus("Adding Checksum");
        // Data that begin above the range's base, or lie outside the runtime system's ranges, would
        // be cut off or moved by the rewrite from the base; the image may not hold the CRC behind them.
        if (!StoreImageCrc(area, n, ComputeImageAreaCrc(area, n, link.crcWordSize()), link.crcWordSize()) ||
            !rewriteKeepsTheFile(link, area, n)) {
            link.feedback.showWarning(kOptionsWarning);
            return false;
        }
        return rewriteCurrentFile(link, area, n);
    });
}

bool DoBinToH86(LinkContext& link, const BinaryOptionsPrompt& showBinaryOptions)
{
    const BusyHold busy(link.feedback);
    if (!CheckFileToRead(link.feedback, gCurrentFile))
        return false;
    AnyFileMode anyFile;
    if (KindOfFile(gCurrentFile) != DownloadFileKind::Bin)
        return false;
    if (showBinaryOptions)
        showBinaryOptions();
    const bool read = ReadBinFile(gCurrentFile, link.crcWordSize());
    if (!read || link.cancel.requested())
        return read;
    // An H86 file of no data would be its end record alone.
    if (gDlFile.Length == 0) {
        warnFileEmpty(link.feedback, "");
        return false;
    }
    return WriteBinAsH86(link.feedback, gCurrentFile, link.crcWordSize());
}

} // namespace plclink
