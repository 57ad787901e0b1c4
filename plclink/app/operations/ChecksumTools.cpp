#include "plclink/app/operations/BusyState.h"
#include "plclink/app/operations/Operations.h"

#include "plclink/image/BinFile.h"
#include "plclink/image/FileAreas.h"
#include "plclink/image/H86Reader.h"
#include "plclink/image/H86Writer.h"
#include "plclink/image/ImageCrc.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/GlobalState.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/services/MemoryImage.h"

#include <cmath>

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
    explicit StatusUntilEnd(const std::string& text) { ShowStatus(text); }
    ~StatusUntilEnd() { ShowStatus(""); }
    StatusUntilEnd(const StatusUntilEnd&) = delete;
    StatusUntilEnd& operator=(const StatusUntilEnd&) = delete;
};

bool currentFileExists()
{
    if (FileExists(gCurrentFile))
        return true;
    ShowWarning("File not found: " + gCurrentFile);
    return false;
}

// The frame of a checksum tool: busy, the file there, the status text shown until the end.
template <typename Body>
bool checksumTool(const char* statusText, Body body)
{
    BusyState busy;
    if (!currentFileExists())
        return false;
    StatusUntilEnd status(statusText);
    return body();
}

// The file's whole span as the any-file area, read into image area 0 over an empty image, so a gap
// of the file never keeps bytes of the file read before it.
bool readAnyFile(std::int32_t& span)
{
    double end = 0;
    GetH86AddressRange(gCurrentFile, span, gAnyFile.StartAddress, end);
    gAnyFile.Length = span;
    ClearImage();
    return ReadH86File(gCurrentFile);
}

// 00 bytes from offset n on up to gFileFillSize, as far as the area's buffer reaches.
double fillUpTo(std::int16_t area, double n)
{
    while (n < gFileFillSize && PutImageByte(area, static_cast<std::uint32_t>(n), 0))
        n += 1;
    return n;
}

// The CRC as its bytes in memory: two digits a byte, the least significant first.
std::string crcBytesText(std::int32_t crc)
{
    std::string text;
    for (int i = 0; i < gCrcWordSize; ++i)
        text += FormatHex((crc >> (8 * i)) & 0xFF, 2);
    return text;
}

} // namespace

bool DoTestChecksum()
{
    return checksumTool("Reading", [] {
        AnyFileMode anyFile;
        std::int32_t span = 0;
        const bool read = readAnyFile(span);
        const std::string prefix = gDebugMode ? std::to_string(span) + " Bytes checked.\r\n\r\n" : std::string();
        if (read && CheckImageAreaCrc(maRuntimeSystem)) {
            ShowInfo(prefix + "CRC ok: " + gAnyFile.CrcText);
            return true;
        }
        ShowWarning(prefix + "CRC failed: " + gAnyFile.CrcText);
        return false;
    });
}

bool DoAddChecksumAnyFile()
{
    return checksumTool("Reading", [] {
        AnyFileMode anyFile;
        std::int32_t span = 0;
        if (!readAnyFile(span))
            return false;
        const double n = AlignToWordSize(fillUpTo(maRuntimeSystem, std::floor(gAnyFile.Length)));
        const std::int32_t crc = ComputeImageAreaCrc(maRuntimeSystem, n);
        if (!StoreImageCrc(maRuntimeSystem, n, crc))
            return false;
        // The file keeps the identity it carries, not the one of the controller met last.
        gLzsIdentity = gFileIdentity;
        if (!WriteH86File(gCurrentFile, maRuntimeSystem, n, true))
            return false;
        ShowInfo("Checksum added: " + crcBytesText(crc));
        return true;
    });
}

bool DoAddChecksum()
{
    return checksumTool("Adding Checksum", [] {
        for (std::size_t i = faDl; i < faAny; ++i)
            gFileAreas[i].Enabled = i == faDl;
        ClearImage();
        if (!ReadH86File(gCurrentFile))
            return false;
        if (!CheckFileAreasNotEmpty()) {
            ShowWarning("File Empty : " + gCurrentFile + "\r\nPlease check file options");
            return false;
        }
        const std::int16_t area = gDlFile.ImageArea;
        const double n = fillUpTo(area, std::floor(gDlFile.Length));
        ShowStatus("Adding Checksum");
        if (!StoreImageCrc(area, n, ComputeImageAreaCrc(area, n)))
            return false;
        return WriteH86File(gCurrentFile, area, n, true);
    });
}

bool DoBinToH86(const BinaryOptionsPrompt& showBinaryOptions)
{
    BusyState busy;
    if (!currentFileExists())
        return false;
    AnyFileMode anyFile;
    if (KindOfFile(gCurrentFile) != DownloadFileKind::Bin)
        return false;
    if (showBinaryOptions)
        showBinaryOptions();
    const bool read = ReadBinFile(gCurrentFile);
    if (!read || gCancel)
        return read;
    return WriteBinAsH86(gCurrentFile);
}

} // namespace plclink
