#include "plclink/image/transfer/DownloadFileLoading.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/BinFile.h"
#include "plclink/image/files/CsvExport.h"
#include "plclink/image/files/CsvFile.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/H86Reader.h"
#include "plclink/image/files/ImageCrc.h"
#include "plclink/image/transfer/CrcWord.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/ServiceExchange.h"

#include <algorithm>

namespace plclink {
namespace {

constexpr char kInvalidBinaryOptions[] = "Invalid options for binary download";
constexpr char kFileEmpty[] = "File empty";
constexpr char kMapUnread[] = "The controller's memory map could not be read";
constexpr char kCorruptFile[] = "File invalid!";
constexpr char kCorruptFileHint[] =
    "\r\n\r\nThe file may be corrupt or\r\nthe 'File Options' or 'Memory settings' are wrong.";

// The line where the reading stopped, when a line stopped it.
std::string corruptFileWarning(const std::optional<ImageFileError>& error)
{
    std::string where;
    if (error && error->line > 0)
        where =
            "\r\nLine " + std::to_string(error->line) +
            (error->kind == ImageFileError::Kind::BadChecksum ? ": its checksum is wrong."
                                                              : ": its data lie past the end of their memory area.");
    return kCorruptFile + where + kCorruptFileHint;
}

// Every way out of the loading clears the status.
bool fail(Feedback& feedback)
{
    feedback.showStatus("");
    return false;
}

bool refuse(Feedback& feedback, const std::string& warning)
{
    feedback.showWarning(warning);
    return fail(feedback);
}

// The file's bytes lie in no range: of the controller's map, or of PlcLink's own where the controller's
// could not be read, which is then the cause, not the file. An application whose data lie wholly
// outside the controller's user program (a file made for another variant's addresses) says where
// each lies.
std::string emptyFileWarning()
{
    const bool mapRead = gDisableMapReading || gBootstrapMode || gBootstrapAutoMode || gMemoryMapValid;
    if (!mapRead)
        return kMapUnread;
    std::int32_t span = 0;
    Address lowest = 0;
    std::uint64_t end = 0;
    const std::uint64_t base = gUserProgramArea.Base;
    const std::uint64_t top = base + gUserProgramArea.Size;
    if (!gDlFile.Enabled || gUserProgramArea.Size == 0 || !GetH86AddressRange(gCurrentFile, span, lowest, end) ||
        end <= lowest || (lowest < top && end > base))
        return kFileEmpty;
    const auto hex = [](std::uint64_t address) { return DWordToHex(static_cast<double>(address)) + "h"; };
    return std::string(kFileEmpty) + ": its data at " + hex(lowest) + " to " + hex(end - 1) +
           " lie outside the controller's user program, " + hex(base) + " to " + hex(top - 1);
}

enum class BootProjectConversion { Written, Empty, Failed };

// The boot project read as the binary image of the user program area, with its CRC word added, and
// written as an H86 file that the H86 checks then take. An empty one is refused before the writing,
// which would replace the H86 file beside it by its end record alone.
BootProjectConversion convertBootProject(LinkContext& link)
{
    gBinStartAddress = gUserProgramArea.Base;
    gBinEndAddress = gUserProgramArea.Base + gUserProgramArea.Size - 1;
    gBinAddChecksum = true;
    gBinApplication = false;
    gBinIdentity = gLzsIdentity;
    gAnyFile.Enabled = true;
    BootProjectConversion result = BootProjectConversion::Failed;
    if (ReadBinFile(gCurrentFile, link.crcWordSize()) && !link.cancel.requested()) {
        if (gDlFile.Length == 0)
            result = BootProjectConversion::Empty;
        else if (WriteBinAsH86(link.feedback, gCurrentFile, link.crcWordSize()))
            result = BootProjectConversion::Written;
    }
    gAnyFile.Enabled = false;
    return result;
}

bool loadBinFile(LinkContext& link, const BinaryOptionsPrompt& showBinaryOptions)
{
    if (!gActionCommand && showBinaryOptions)
        showBinaryOptions();
    if (link.cancel.requested())
        return false;
    if (link.variant != pvTricore && gBinStartAddress < gLzsArea.Base)
        return false;
    return ReadBinFile(gCurrentFile, link.crcWordSize());
}

// The reading's facts go into `info`.
bool checkH86File(LinkContext& link, LoadedFileInfo& info)
{
    if (!CheckFileOptions(link.feedback))
        return fail(link.feedback);
    // Data that begin above their range's base would go out without their first bytes.
    const H86FileRead read = ReadH86File(link.variant, gCurrentFile);
    if (!read || !read.areasFromImageStart)
        return refuse(link.feedback, corruptFileWarning(read.error));
    info = read.info;
    if (!CheckFileAreasNotEmpty())
        return refuse(link.feedback, emptyFileWarning());
    if (gWithCrc &&
        !CheckLoadedFileCrc(link.feedback, link.cancel, gCurrentFile, info.hasRuntimeSystem, link.crcWordSize()))
        return fail(link.feedback);
    return true;
}

// What the H86 reading found goes into `info`; the binary and CSV readers find nothing besides the areas.
bool loadIntoImage(LinkContext& link, const BinaryOptionsPrompt& showBinaryOptions, LoadedFileInfo& info)
{
    const DownloadFileKind kind = KindOfFile(gCurrentFile);
    gBinFile = kind == DownloadFileKind::Bin;
    gCsvFile = kind == DownloadFileKind::Csv;
    gPrgFile = kind == DownloadFileKind::Prg;
    if (!gBootstrapMode && !gBootstrapAutoMode && !ReadControllerIdentityAndMap(link))
        return fail(link.feedback);
    ClearImage();
    link.feedback.showStatus("Reading File " + gCurrentFile);
    switch (kind) {
    case DownloadFileKind::Prg:
        switch (convertBootProject(link)) {
        case BootProjectConversion::Written: break;
        case BootProjectConversion::Empty: return refuse(link.feedback, emptyFileWarning());
        case BootProjectConversion::Failed: return refuse(link.feedback, kInvalidBinaryOptions);
        }
        break;
    case DownloadFileKind::Csv: {
        // PLC parameter data make gCurrentFile the H86 file written beside the CSV file.
        const std::string csvPath = gCurrentFile;
        if (!ReadCsvFile(link.feedback, link.variant, gCurrentFile) ||
            (link.variant == pvC167 && !WriteCsvExport(csvPath)))
            return refuse(link.feedback, "File invalid");
        break;
    }
    case DownloadFileKind::Bin:
        if (!loadBinFile(link, showBinaryOptions))
            return refuse(link.feedback, kInvalidBinaryOptions);
        break;
    case DownloadFileKind::H86: break;
    }
    const bool readAlready = kind == DownloadFileKind::Bin || kind == DownloadFileKind::Csv;
    if (!readAlready && UpperCase(gCurrentFile) != kUnchosenFile && !checkH86File(link, info))
        return false;
    link.feedback.showStatus("");
    return true;
}

} // namespace

DownloadFileKind KindOfFile(const std::string& name)
{
    if (EndsWithIgnoringCase(name, ".BIN"))
        return DownloadFileKind::Bin;
    if (EndsWithIgnoringCase(name, ".CSV"))
        return DownloadFileKind::Csv;
    if (EndsWithIgnoringCase(name, ".PRG"))
        return DownloadFileKind::Prg;
    return DownloadFileKind::H86;
}

std::optional<LoadedFile> LoadDownloadFile(LinkContext& link, const BinaryOptionsPrompt& showBinaryOptions)
{
    // The readers leave what they found in the areas; from here on the file travels as a value.
    LoadedFileInfo read;
    if (!loadIntoImage(link, showBinaryOptions, read))
        return std::nullopt;
    return LoadedFile{gCurrentFile,
                      gFileAreas,
                      read.hasRuntimeSystem,
                      read.hasApplcData,
                      read.identity,
                      read.crcInfo,
                      CrcOfByteDigits(gFileAreas[faDl].CrcText, link.crcWordSize())};
}

bool ReadControllerIdentityAndMap(LinkContext& link)
{
    return ReadIdentityAndMemoryMap(link) || DoneOrTold(link.feedback, kNoAnswer);
}

bool CheckFileOptions(Feedback& feedback)
{
    if (CountFileOptions() > 0)
        return true;
    feedback.showWarning("No file options selected");
    return false;
}

void SetDefaultFileOptions()
{
    ClearFileOptions();
    gDlFile.Enabled = true;
}

void ClearFileOptions()
{
    for (FileArea& area : gFileAreas)
        area.Enabled = false;
}

int CountFileOptions()
{
    return static_cast<int>(std::count_if(gFileAreas.begin(), gFileAreas.begin() + faAny,
                                          [](const FileArea& area) { return area.Enabled; }));
}

} // namespace plclink
