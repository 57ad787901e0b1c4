/*
 * Reads CSV lines into a patch of image bytes and then takes that patch over into the shared
 * image. Block lines set the area and the write position, value lines encode a value and append it
 * there, and a closing step adds the CRC word and fills in the area's record. Parsing works on a
 * settings snapshot and leaves the shared state alone; only the file-level function touches the
 * globals. The first failure ends the line loop, but the closing step still runs.
 */
#include "plclink/image/files/CsvFile.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/CsvValues.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/image/files/ImageCrc.h"
#include "plclink/link/base/AnsiTextFile.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"

namespace plclink {

namespace {

// The EEPROM/FRAM data of the older controllers, written in their files at the address FF0000h.
constexpr Address kOldEepromAlias = 0xFF0000;
constexpr Address kOldEepromAddress = 0xF0000000;

// Gives the file record that belongs to a memory area. For an area without one, the bytes are
// still placed but no start address, length or CRC text is recorded.
std::optional<FileAreaIndex> fileAreaOfCode(MemoryArea code)
{
    switch (code) {
    case maUserFlash: return faUserFlash;
    case maEeprom: return faEeprom;
    case maDataFlash: return faDataFlash;
    case maFileFlash: return faFileFlash;
    case maMemoryRetain: return faMemRetain;
    case maVarRetain: return faVarRetain;
    case maPlcParameter: return faPlcParameter;
    default: return std::nullopt;
    }
}

// Holds the position between lines. Call block() before the first value(), and finish() once at
// the end, since it moves the patch out.
class CsvPlacer {
public:
    explicit CsvPlacer(const CsvReadSettings& settings) : m_settings(settings) {}

    std::optional<ImageFileError::Kind> block(const std::string& rest)
    {
        std::string digits = KeepHexDigits(rest);
        Address address = HexToDWord(digits);
        if (m_settings.protocolVariant != pvTricore && address == kOldEepromAlias)
            address = kOldEepromAddress;
        const AreaLookup found = AreaOfAddress(m_settings.map, m_settings.protocolVariant, address);
        if (!found.known)
            return ImageFileError::Kind::UnknownArea;
        // The first block fixes the area and the address that counts as offset 0 for the whole
        // file.
        if (!m_blockSeen) {
            m_blockSeen = true;
            m_area = found.code;
            m_firstAddress = address;
            m_position = 0;
            return std::nullopt;
        }
        // Later blocks are measured from the first one: after a first block at 1000h, one at 1010h
        // continues at offset 16. A block may lie below its predecessor, but not below the first,
        // as offsets must not be negative.
        if (found.code != m_area || address < m_firstAddress)
            return ImageFileError::Kind::BlockOutOfOrder;
        m_position = static_cast<std::int64_t>(address - m_firstAddress);
        return std::nullopt;
    }

    // Indexes the second and third field directly, so the caller must have checked that there are
    // at least three.
    std::optional<ImageFileError::Kind> value(const std::vector<std::string>& fields)
    {
        const std::optional<CsvType> type = CsvTypeOfWord(UpperCase(fields[2]));
        if (!type)
            return ImageFileError::Kind::UnknownType;
        const std::optional<ByteArray> bytes = EncodeCsvValue(*type, fields[1], m_settings.separator == ";");
        if (!bytes)
            return ImageFileError::Kind::ValueOutOfRange;
        const int alignment = CsvImageAlignment(*type, m_settings.protocolVariant);
        // Zeros fill up to the next multiple, counted from the first block's address. At offset 5
        // a DWORD gets three zeros in variant 3 and starts at 8; in the other variants it gets one
        // and starts at 6.
        while (m_position % alignment != 0)
            if (!put(0))
                return ImageFileError::Kind::BeyondBuffer;
        for (const std::uint8_t b : *bytes)
            if (!put(b))
                return ImageFileError::Kind::BeyondBuffer;
        return std::nullopt;
    }

    // The CRC word behind the data (the PLC parameters fill their whole area), and the area's record.
    CsvImage finish(std::optional<ImageFileError> error)
    {
        CsvImage result{std::move(m_image), m_settings.areas, m_blockSeen, m_area, error};
        if (!m_blockSeen)
            return result;
        const int word = m_settings.crcWordSize;
        std::string crcText;
        if (m_area == maPlcParameter) {
            const auto size = static_cast<std::int64_t>(m_settings.map.plcParameter.Size);
            // The CRC word goes at the very end of the area, however few values the file had: with
            // a size of 100h and a two-byte word it lies at FEh. Without a CRC the length is the
            // full size.
            if (size <= ImageBufferSize(maPlcParameter))
                m_position = size - (m_settings.withCrc ? word : 0);
            else if (!result.error)
                result.error = ImageFileError{ImageFileError::Kind::BeyondBuffer, 0};
        }
        if (m_settings.withCrc) {
            ByteArray data;
            // Reading back from the patch brings alignment zeros and the stretches between blocks
            // into the CRC, not just the encoded values.
            for (std::int64_t i = 0; i < m_position; ++i)
                data.push_back(result.image.byteAt(m_area, i));
            const auto crc = static_cast<std::uint32_t>(ImageCrcOfBytes(data, static_cast<std::size_t>(word)));
            for (int i = 0; i < word; ++i) {
                // Low byte first, in the image and in the text alike: a two-byte CRC of 1234h is
                // stored as 34h, 12h.
                const auto b = static_cast<std::uint8_t>(crc >> (8 * i));
                // An error from the lines is kept, as it carries a line number and this one has
                // none.
                if (!result.image.put(m_area, m_position + i, b) && !result.error)
                    result.error = ImageFileError{ImageFileError::Kind::BeyondBuffer, 0};
                crcText += BytesToHexString(ByteArray{b});
            }
            // The recorded length therefore includes the CRC word.
            m_position += word;
        }
        if (const std::optional<FileAreaIndex> index = fileAreaOfCode(m_area)) {
            FileArea& area = result.areas[*index];
            area.StartAddress = m_firstAddress;
            area.Length = static_cast<std::uint32_t>(std::max<std::int64_t>(m_position, 0));
            area.CrcText = crcText;
        }
        // In variant 3 both flash ranges are data flash.
        FileArea& dataFlash = result.areas[faDataFlash];
        FileArea& fileFlash = result.areas[faFileFlash];
        // If either option was on, the data flash option ends up on and the file flash option off,
        // so the data is not handled under both.
        if (m_settings.protocolVariant == pvTricore && (m_area == maDataFlash || m_area == maFileFlash) &&
            (dataFlash.Enabled || fileFlash.Enabled)) {
            dataFlash.Enabled = true;
            fileFlash.Enabled = false;
        }
        return result;
    }

    bool blockOpen() const { return m_blockSeen; }

private:
    bool put(std::uint8_t value)
    {
        if (!m_image.put(m_area, m_position, value))
            return false;
        ++m_position;
        return true;
    }

    // A reference, so the settings must outlive the placer.
    const CsvReadSettings& m_settings;
    ImagePatch m_image;
    bool m_blockSeen = false;
    MemoryArea m_area = maRuntimeSystem;
    Address m_firstAddress = 0;
    std::int64_t m_position = 0;
};

} // namespace

CsvImage ReadCsvText(std::string_view text, const CsvReadSettings& settings)
{
    CsvPlacer placer(settings);
    std::optional<ImageFileError> error;
    std::size_t lineNumber = 0;
    for (const std::string_view line : SplitLines(text)) {
        // Empty lines count too, which keeps reported numbers equal to those in the file.
        ++lineNumber;
        if (line.empty())
            continue;
        std::optional<ImageFileError::Kind> failure;
        if (const std::optional<std::string> rest = CsvBlockRest(line)) {
            failure = placer.block(*rest);
        } else if (placer.blockOpen()) {
            const std::vector<std::string> fields = SplitCsvFields(line, settings.separator);
            if (fields.size() >= 3 && !fields[1].empty() && !fields[2].empty())
                failure = placer.value(fields);
        }
        if (failure) {
            error = ImageFileError{*failure, lineNumber};
            break;
        }
    }
    return placer.finish(error);
}

bool ReadCsvFile(Feedback& feedback, ProtocolVariant variant, std::string& path)
{
    const std::optional<std::string> text = ReadAnsiTextFile(path);
    if (!text)
        return false;
    const CsvReadSettings settings{CurrentMemoryMap(),     gFileAreas,    variant,
                                   CrcWordSizeOf(variant), gCsvSeparator, gWithCrc};
    const CsvImage read = ReadCsvText(*text, settings);
    // Patch and records are taken over after a failure as well, so the result alone tells the
    // caller that the data is incomplete.
    read.image.applyToImage();
    gFileAreas = read.areas;
    // A failed reading is refused, so its cut data never replace the H86 file of an earlier one.
    if (!read.error && read.blockSeen && read.area == maPlcParameter) {
        path = ChangeExtension(path, "H86");
        // The CRC word, if wanted, is already part of the image data, hence a CRC word size of 0.
        WriteH86File(feedback, path, maPlcParameter, gPlcParameterFile.Length, 0);
    }
    return !read.error;
}

} // namespace plclink
