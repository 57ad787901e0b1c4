/*
 * Produces and verifies the CRC word that sits in the last bytes of an image area. Data is padded
 * to whole words before its signature is taken, and a check splits off the stored word, recomputes
 * the CRC of the bytes before it through the same function and compares the two. Lengths come from
 * the FileArea records and bytes from the memory image, so both must be filled before a loaded
 * file is checked.
 */
#include "plclink/image/files/ImageCrc.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/ImagePatch.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"

#include <algorithm>

namespace plclink {

namespace {

constexpr std::uint32_t kCheckShownMs = 1000;

const FileArea* fileAreaOfImageArea(MemoryArea area)
{
    switch (area) {
    case maRuntimeSystem:
    case maApplicationProgram: return &gDlFile;
    case maFileFlash: return &gFileFlashFile;
    case maUserFlash: return &gUserFlashFile;
    case maDataFlash: return &gDataFlashFile;
    case maMemoryRetain: return &gMemRetainFile;
    case maVarRetain: return &gVarRetainFile;
    case maEeprom: return &gEepromFile;
    case maPlcParameter: return &gPlcParameterFile;
    default: return nullptr;
    }
}

} // namespace

std::int32_t ImageCrcOfBytes(ByteView bytes, std::size_t wordSize)
{
    const std::size_t word = wordSize;
    // Testing for word 0 first keeps the remainder from dividing by zero.
    if (word == 0 || bytes.size() % word == 0)
        return SignatureOfBytes(bytes, wordSize);
    ByteArray padded(bytes.begin(), bytes.end());
    // 5 bytes with a word of 4 become (5 / 4 + 1) * 4 = 8. A size that is already a multiple must
    // not get here, as it would gain a whole extra word of zeros and another CRC.
    padded.resize((bytes.size() / word + 1) * word, 0);
    return SignatureOfBytes(padded, wordSize);
}

CrcCheck CheckStoredCrc(ByteView areaBytes, std::size_t wordSize)
{
    const std::size_t word = wordSize;
    if (areaBytes.size() < word)
        return CrcCheck::TooShort;
    std::uint32_t stored = 0;
    // Bytes 34h 12h with a word of 2 give 1234h. The shift stays within 32 bits only for words of
    // up to 4 bytes.
    for (std::size_t i = 0; i < word; ++i)
        stored |= std::uint32_t{areaBytes[areaBytes.size() - word + i]} << (8 * i);
    const auto computed =
        static_cast<std::uint32_t>(ImageCrcOfBytes(areaBytes.first(areaBytes.size() - word), wordSize));
    return computed == stored ? CrcCheck::Passed : CrcCheck::Failed;
}

std::int32_t ComputeImageAreaCrc(MemoryArea area, std::uint32_t count, std::size_t wordSize)
{
    return ImageCrcOfBytes(ReadImageBytes(area, 0, std::min(count, ImageBufferSize(area))), wordSize);
}

bool CheckImageAreaCrc(Feedback& feedback, const CancelRequest& cancel, MemoryArea area, std::size_t wordSize)
{
    const FileArea* record = gAnyFile.Enabled ? &gAnyFile : fileAreaOfImageArea(area);
    const std::uint32_t length = record ? record->Length : 0;
    // An area code without a record counts as length 0 and ends here too. A length of exactly one
    // word goes on, with no data bytes before the CRC.
    if (length < wordSize) {
        feedback.showWarning("File invalid\r\nPlease check 'File Options' or 'Memory settings'");
        return false;
    }
    feedback.showStatus("Checking CRC of " + gCurrentFile);
    // An area longer than its image buffer reads past the end, which fails the check.
    const bool fits = length <= ImageBufferSize(area);
    const bool passed = fits && CheckStoredCrc(ReadImageBytes(area, 0, static_cast<std::uint32_t>(length)), wordSize) ==
                                    CrcCheck::Passed;
    feedback.waitMs(kCheckShownMs);
    feedback.showStatus("");
    return passed && !cancel.requested();
}

bool CheckLoadedFileCrc(Feedback& feedback, const CancelRequest& cancel, const std::string& fileName,
                        bool runtimeSystem, std::size_t wordSize)
{
    bool passed = true;
    // Here and below the check stands left of `&& passed`, so it still runs after an earlier area
    // has failed and each failing area shows its own messages.
    if (gDlFile.Enabled)
        passed =
            CheckImageAreaCrc(feedback, cancel, runtimeSystem ? maRuntimeSystem : maApplicationProgram, wordSize) &&
            passed;
    for (const MemoryArea area : {maFileFlash, maUserFlash, maDataFlash})
        if (fileAreaOfImageArea(area)->Enabled)
            passed = CheckImageAreaCrc(feedback, cancel, area, wordSize) && passed;
    // Unlike the flash areas above, these are skipped when enabled but empty; otherwise length 0
    // would bring up the "File invalid" warning and fail the file.
    for (const MemoryArea area : {maMemoryRetain, maVarRetain, maEeprom, maPlcParameter}) {
        const FileArea& record = *fileAreaOfImageArea(area);
        if (record.Enabled && record.Length > 0)
            passed = CheckImageAreaCrc(feedback, cancel, area, wordSize) && passed;
    }
    if (!passed)
        feedback.showWarning("CRC failed: " + fileName);
    return passed;
}

} // namespace plclink
