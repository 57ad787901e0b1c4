/*
 * Turns H86 text into image bytes, the extent of each file area and the details found along the
 * way. ReadH86Text keeps the current base address and hands each data byte to H86Router, which
 * picks an image buffer and offset and widens the extents of the areas concerned; finish() then
 * derives lengths, start addresses and CRC texts. Shared state is read before parsing and written
 * after it, both by way of ReadH86File. H86AddressRangeOf is a separate, lighter pass that only
 * measures addresses.
 */
#include "plclink/image/H86Reader.h"

#include "plclink/image/FileBytes.h"
#include "plclink/image/H86Lines.h"
#include "plclink/link/base/H86Records.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/services/MemoryImage.h"

#include <algorithm>
#include <array>

namespace plclink {

namespace {

constexpr double kNoAddress = 0xFFFFFFFF;
constexpr double kGrowthStep = 0x10000;

std::string_view mid(std::string_view line, std::size_t at, std::size_t count)
{
    // substr throws when the start lies past the end, so a line that is too short gives an empty
    // view instead.
    return at < line.size() ? line.substr(at, count) : std::string_view();
}

// A record's base from its 4 digits at characters 10-13 followed by the given zeros.
double recordBase(std::string_view line, const char* zeros)
{
    // Digits 0005 give 0x50000 with four zeros (linear record) and 0x50 with one (segment record).
    std::string digits = std::string(mid(line, 9, 4)) + zeros;
    return HexToDWord(digits);
}

std::int32_t longAt(std::string_view line, std::size_t at, std::size_t count)
{
    return HexToLong(std::string(mid(line, at, count)));
}

// Lowest and highest address of an area's data, and where its highest byte went in the image.
struct AreaExtent {
    bool any = false;
    double lowest = 0;
    double highest = 0;
    bool highestStored = false;
    std::int16_t code = 0;
    std::int64_t offset = 0;

    void count(double address, bool stored, std::int16_t storedCode, std::int64_t storedOffset)
    {
        if (!any || address < lowest)
            lowest = address;
        // With >= a repeated address counts again, so the place kept is that of the byte read
        // last.
        if (!any || address >= highest) {
            highest = address;
            highestStored = stored;
            code = storedCode;
            offset = storedOffset;
        }
        any = true;
    }
};

// The hex digits of the W image bytes that end where the area's highest byte went.
std::string crcTextOf(const AreaExtent& extent, const ImagePatch& image, int wordSize)
{
    // The whole word has to lie in the buffer: with a word size of 4 the last byte must be at
    // offset 3 or higher.
    if (!extent.highestStored || extent.offset < wordSize - 1)
        return {};
    ByteArray word;
    for (int k = wordSize - 1; k >= 0; --k)
        word.push_back(image.byteAt(extent.code, extent.offset - k));
    return BytesToHexString(word);
}

// One of the seven data areas that take bytes by their own range.
struct DataRoute {
    FileAreaIndex area;
    MemoryRange range;
    std::int16_t code;
};

// Decides for one byte at a time where it goes, and remembers enough of the earlier bytes to
// follow a run-time system that outgrows its range. Bytes must arrive in file order, and finish()
// comes last because it moves the image out.
class H86Router {
public:
    explicit H86Router(const H86ReadSettings& settings)
        : m_settings(settings), m_map(settings.map), m_dlImageArea(settings.areas[faDl].ImageArea)
    {
        const MemoryMap& m = settings.map;
        // For variant 3 both retain ranges reach one CRC word further, so with a word size of 4 a
        // range of 0x100 bytes takes 0x104.
        const double retainExtra = settings.protocolVariant == 3 ? settings.crcWordSize : 0;
        m_routes = {{{faFileFlash, m.fileFlash, maFileFlash},
                     {faUserFlash, m.userFlash, maUserFlash},
                     {faDataFlash, m.dataFlash, maDataFlash},
                     {faMemRetain, {m.memoryRetain.Base, m.memoryRetain.Size + retainExtra}, maMemoryRetain},
                     {faVarRetain, {m.varRetain.Base, m.varRetain.Size + retainExtra}, maVarRetain},
                     {faEeprom, m.eeprom, maEeprom},
                     {faPlcParameter, m.plcParameter, maPlcParameter}}};
    }

    // False when the byte belongs past the end of its image buffer.
    bool route(double address, std::uint8_t value)
    {
        bool routed = false;
        std::int16_t code = 0;
        double base = 0;
        const auto take = [&](std::int16_t c, double b) {
            routed = true;
            code = c;
            base = b;
        };
        const FileAreaSet& areas = m_settings.areas;
        const bool anyMode = areas[faAny].Enabled;
        if (anyMode) {
            // This mode ignores the memory map: with a start address of 0x50000, the byte for
            // 0x50010 goes to offset 0x10.
            take(maRuntimeSystem, areas[faAny].StartAddress);
        } else {
            if (areas[faDl].Enabled)
                routeDownloadFile(address, take);
            // There is no early exit, so where ranges overlap the last match in m_routes wins,
            // also over the choice made for the download file.
            for (const DataRoute& r : m_routes)
                if (areas[r.area].Enabled && InRange(r.range, address))
                    take(r.code, r.range.Base);
        }

        bool fits = true;
        std::int64_t offset = 0;
        if (routed) {
            offset = static_cast<std::int64_t>(address - base);
            fits = m_image.put(code, offset, value);
            // Kept for the next byte: the run-time system may grow only directly after a byte that
            // went to its buffer.
            m_lastRoutedCode = code;
            m_anyRouted = true;
        }
        const bool stored = routed && fits;
        // Comes after routing because that may have enlarged the ranges that countByte tests.
        countByte(address, anyMode, stored, code, offset);
        return fits;
    }

    H86Image finish(LoadedFileInfo info, std::optional<ImageFileError> error)
    {
        info.hasRuntimeSystem = m_hasRuntimeSystem;
        info.hasApplcData = m_hasApplcData;
        // The image is moved here, so the CRC texts below must read result.image and no longer
        // m_image.
        H86Image result{std::move(m_image), m_settings.areas, std::move(info), m_map, error};
        for (std::size_t i = faDl; i < faAny; ++i) {
            FileArea& area = result.areas[i];
            const AreaExtent& extent = m_extents[i];
            // Both ends count: data from 0x50000 to 0x5FFFF has length 0x10000.
            area.Length = extent.any ? extent.highest - extent.lowest + 1 : 0;
            area.StartAddress = extent.any ? extent.lowest : kNoAddress;
            area.CrcText = area.Length >= m_settings.crcWordSize
                               ? crcTextOf(extent, result.image, m_settings.crcWordSize)
                               : std::string();
        }
        result.areas[faDl].ImageArea = m_dlImageArea;
        result.areas[faAny].CrcText = crcTextOf(m_extents[faAny], result.image, m_settings.crcWordSize);
        return result;
    }

private:
    // The first three tests count only with their first match; the later ones override.
    template <typename Take>
    void routeDownloadFile(double address, Take& take)
    {
        const auto takeDl = [&](std::int16_t c, double b) {
            take(c, b);
            // Keeps the value from the settings if no byte is ever taken for the download file.
            m_dlImageArea = c;
        };
        if (InRange(m_map.lzs, address)) {
            takeDl(maRuntimeSystem, m_map.lzs.Base);
            // The boot range below does not set m_seenRuntimeSystem, so a boot loader alone cannot
            // start the growth.
            m_hasRuntimeSystem = m_seenRuntimeSystem = true;
        } else if (InRange(m_map.boot, address)) {
            takeDl(maBootloader, m_map.boot.Base);
            m_hasRuntimeSystem = true;
        } else if (InRange(m_map.applc, address)) {
            takeDl(maApplicationProgram, m_map.applc.Base);
            m_hasApplcData = true;
        }
        // A run-time system that runs on past its range takes the next 64 KB, and the application after it.
        const double lzsEnd = m_map.lzs.Base + m_map.lzs.Size;
        // Example: with a range of 0 to 0xFFFF, a byte for 0x10000 that follows run-time system
        // data raises the size to 0x20000, and the next bytes match the range directly. If the
        // user program began at 0x10000 it moves to 0x20000, or the test below would claim the
        // same byte for the application.
        if (address >= lzsEnd && address < lzsEnd + kGrowthStep && m_seenRuntimeSystem && m_anyRouted &&
            m_lastRoutedCode == maRuntimeSystem) {
            m_map.lzs.Size += kGrowthStep;
            if (address >= m_map.userProgram.Base)
                m_map.userProgram.Base += kGrowthStep;
            takeDl(maRuntimeSystem, m_map.lzs.Base);
        }
        // Data in the applc range switches this off for the rest of the file.
        if (!m_hasApplcData && InRange(m_map.userProgram, address))
            takeDl(maApplicationProgram, m_map.userProgram.Base);
        if (m_settings.bootstrapMode && InRange(m_map.ram, address))
            takeDl(maRuntimeSystem, m_map.ram.Base);
    }

    void countByte(double address, bool anyMode, bool stored, std::int16_t code, std::int64_t offset)
    {
        // Bytes that no range took are counted here too, with stored false; if such a byte is the
        // highest, the CRC text stays empty.
        m_extents[faAny].count(address, stored, code, offset);
        if (anyMode)
            return;
        const FileAreaSet& areas = m_settings.areas;
        if (areas[faDl].Enabled &&
            (m_settings.bootstrapMode || InRange(m_map.lzs, address) || InRange(m_map.boot, address) ||
             InRange(m_map.applc, address) || (!m_hasApplcData && InRange(m_map.userProgram, address))))
            m_extents[faDl].count(address, stored, code, offset);
        // A byte in overlapping ranges counts for each enabled area, but with the one buffer and
        // offset that route() settled on.
        for (const DataRoute& r : m_routes)
            if (areas[r.area].Enabled && InRange(r.range, address))
                m_extents[r.area].count(address, stored, code, offset);
    }

    // Only a reference, so the settings must outlive the router; m_map is a copy because its
    // ranges grow during the read.
    const H86ReadSettings& m_settings;
    MemoryMap m_map;
    std::array<DataRoute, 7> m_routes;
    ImagePatch m_image;
    std::int16_t m_dlImageArea;
    std::array<AreaExtent, kFileAreaCount> m_extents{};
    bool m_hasRuntimeSystem = false;
    bool m_hasApplcData = false;
    bool m_seenRuntimeSystem = false;
    bool m_anyRouted = false;
    std::int16_t m_lastRoutedCode = 0;
};

} // namespace

H86ReadSettings CurrentH86ReadSettings()
{
    return {CurrentMemoryMap(), gFileAreas, gProtocolVariant, gCrcWordSize, gBootstrapMode || gBootstrapAutoMode};
}

H86Image ReadH86Text(std::string_view text, const H86ReadSettings& settings)
{
    H86Router router(settings);
    LoadedFileInfo info;
    std::optional<ImageFileError> error;
    double base = 0;
    std::size_t lineNumber = 0;
    for (const std::string_view line : SplitLines(text)) {
        ++lineNumber;
        // The line is still processed below, and the loop ends after it; its bytes are therefore
        // part of the result.
        if (!IsHexChecksumOk(std::string(line)))
            error = ImageFileError{ImageFileError::Kind::BadChecksum, lineNumber};
        switch (ClassifyH86Line(line)) {
        case H86Record::Identity: {
            ByteArray characters;
            const unsigned count = HexPairAt(line, 1);
            for (std::size_t i = 1, at = 9; i <= count && at < line.size(); ++i, at += 2)
                characters.push_back(HexPairAt(line, at));
            // Appended, so an identity spread over several records is joined in file order.
            info.identity += BytesToString(characters, false);
            break;
        }
        case H86Record::CrcInfo:
            info.crcInfo = {longAt(line, 9, 8), longAt(line, 17, 8), longAt(line, 25, 8)};
            break;
        // Replaces the former base and holds until the next extended record.
        case H86Record::ExtendedLinear: base = recordBase(line, "0000"); break;
        case H86Record::ExtendedSegment: base = recordBase(line, "0"); break;
        case H86Record::Data: {
            const double recordStart = base + longAt(line, 3, 4);
            double address = recordStart;
            // Two digits must remain behind each pair, which keeps the closing checksum out of the
            // data: in a line of 15 characters, pairs are taken at 9 and 11 but not at 13.
            for (std::size_t at = 9; at + 4 <= line.size(); at += 2, address += 1)
                if (!router.route(address, HexPairAt(line, at)) && !error)
                    error = ImageFileError{ImageFileError::Kind::BeyondBuffer, lineNumber};
            break;
        }
        case H86Record::Skipped: break;
        }
        if (error)
            break;
    }
    return router.finish(std::move(info), error);
}

bool ReadH86File(const std::string& path)
{
    const std::optional<std::string> text = ReadFileBytes(path);
    if (!text)
        return false;
    const H86Image read = ReadH86Text(*text, CurrentH86ReadSettings());
    // What was read up to an error is stored as well; only a file that cannot be read leaves the
    // state untouched.
    read.image.applyToImage();
    // gAnyFile refers into gFileAreas, so its values are copied before the assignment overwrites
    // them.
    const FileArea any = gAnyFile;
    gFileAreas = read.areas;
    gAnyFile.CrcText = read.areas[faAny].CrcText;
    gAnyFile.Length = any.Length;
    gAnyFile.StartAddress = any.StartAddress;
    StoreLoadedFileInfo(read.info);
    // The read may have enlarged or moved these two ranges, and the shared ones have to match
    // where the bytes went.
    gLzsArea = read.map.lzs;
    gUserProgramArea = read.map.userProgram;
    return !read.error;
}

H86AddressRange H86AddressRangeOf(std::string_view text)
{
    bool any = false;
    double lowest = 0;
    double end = 0;
    double base = 0;
    for (const std::string_view line : SplitLines(text)) {
        switch (ClassifyH86Line(line)) {
        case H86Record::ExtendedLinear: base = recordBase(line, "0000"); break;
        case H86Record::ExtendedSegment: base = recordBase(line, "0"); break;
        case H86Record::Data: {
            const double start = base + longAt(line, 3, 4);
            // One past the last byte, so 16 bytes at 0x50000 give an end of 0x50010 and a span of
            // 0x10. Without data records all three results are 0.
            const double stop = start + GetH86DataLength(line);
            lowest = any ? std::min(lowest, start) : start;
            end = any ? std::max(end, stop) : stop;
            any = true;
            break;
        }
        default: break;
        }
    }
    return {static_cast<std::int32_t>(end - lowest), lowest, end};
}

void GetH86AddressRange(const std::string& path, std::int32_t& span, double& lowest, double& end)
{
    const std::optional<std::string> text = ReadFileBytes(path);
    // A file that cannot be read is not reported; the caller receives a default range.
    const H86AddressRange range = text ? H86AddressRangeOf(*text) : H86AddressRange{};
    span = range.span;
    lowest = range.lowest;
    end = range.end;
}

} // namespace plclink
