#include "plclink/image/files/H86Reader.h"

#include "plclink/image/files/H86Lines.h"
#include "plclink/image/files/H86Records.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"

#include <algorithm>
#include <array>
#include <limits>

namespace plclink {

namespace {

constexpr Address kNoAddress = 0xFFFFFFFF;
constexpr std::uint32_t kGrowthStep = 0x10000;

// Where a data byte of the file lies: an address record's base and a record's 16-bit address, and
// up to 255 bytes on from there, may reach past FFFFFFFFh.
using Position = std::uint64_t;

std::string_view mid(std::string_view line, std::size_t at, std::size_t count)
{
    return at < line.size() ? line.substr(at, count) : std::string_view();
}

// A record's base from its 4 digits at characters 10-13 followed by the given zeros.
Address recordBase(std::string_view line, const char* zeros)
{
    std::string digits = std::string(mid(line, 9, 4)) + zeros;
    return HexToDWord(digits);
}

// HexToLong of the characters; plain upper-case digits, as every written file has them, without a copy.
std::int32_t longAt(std::string_view line, std::size_t at, std::size_t count)
{
    const std::string_view digits = mid(line, at, count);
    std::uint32_t value = 0;
    for (const char c : digits) {
        if (!IsHexDigit(c))
            return HexToLong(std::string(digits));
        value = value << 4 | kHexDigitValues[static_cast<unsigned char>(c)];
    }
    return static_cast<std::int32_t>(value);
}

// The data bytes of a data record line: the pairs from character 10 up to the last two characters.
void decodeDataBytes(std::string_view line, ByteArray& bytes)
{
    bytes.resize(line.size() >= 11 ? (line.size() - 11) / 2 : 0);
    const char* pair = line.data() + 9;
    for (std::uint8_t& b : bytes) {
        b = static_cast<std::uint8_t>(kHexDigitValues[static_cast<unsigned char>(pair[0])] << 4 |
                                      kHexDigitValues[static_cast<unsigned char>(pair[1])]);
        pair += 2;
    }
}

// Where a byte went in the image.
struct ImagePlace {
    bool stored = false;
    MemoryArea code = maRuntimeSystem;
    std::int64_t offset = 0;
};

// Lowest and highest address of an area's data, and where their bytes went in the image.
struct AreaExtent {
    bool any = false;
    Position lowest = 0;
    Position highest = 0;
    ImagePlace lowestPlace;
    ImagePlace highestPlace;

    void count(Position address, const ImagePlace& place)
    {
        if (!any || address < lowest) {
            lowest = address;
            lowestPlace = place;
        }
        if (!any || address >= highest) {
            highest = address;
            highestPlace = place;
        }
        any = true;
    }
};

// The hex digits of the W image bytes that end where the area's highest byte went.
std::string crcTextOf(const AreaExtent& extent, const ImagePatch& image, int wordSize)
{
    const ImagePlace& place = extent.highestPlace;
    if (!place.stored || place.offset < wordSize - 1)
        return {};
    ByteArray word;
    for (int k = wordSize - 1; k >= 0; --k)
        word.push_back(image.byteAt(place.code, place.offset - k));
    return BytesToHexString(word);
}

// One of the seven data areas that take bytes by their own range.
struct DataRoute {
    FileAreaIndex area;
    MemoryRange range;
    MemoryArea code;
};

// What the routing tests give a byte: where it goes, and which areas count it.
struct ByteRoute {
    bool routed = false;
    MemoryArea code = maRuntimeSystem;
    Address base = 0;
    std::uint32_t counted = 0; // bit i: file area i counts the byte
};

// What the routing tests read and change as the bytes go by.
struct RouteState {
    std::uint32_t lzsSize = 0;   // grows with the run-time system
    Address userProgramBase = 0; // moves up with it
    MemoryArea dlImageArea = maRuntimeSystem;
    bool hasRuntimeSystem = false;
    bool hasApplcData = false;
    bool seenRuntimeSystem = false;
    bool anyRouted = false;
    MemoryArea lastRoutedCode = maRuntimeSystem;
    friend bool operator==(const RouteState&, const RouteState&) = default;
};

constexpr std::uint32_t bitOf(std::size_t area) { return 1u << area; }

// Routes bytes by their address, a run at a time: where the tests give every byte of a stretch of
// addresses the same answer and leave their state as it was, the whole stretch goes at once.
class H86Router {
public:
    explicit H86Router(const H86ReadSettings& settings) : m_settings(settings), m_map(settings.map)
    {
        const MemoryMap& m = settings.map;
        const std::uint32_t retainExtra =
            settings.protocolVariant == pvTricore ? static_cast<std::uint32_t>(settings.crcWordSize) : 0;
        m_routes = {{{faFileFlash, m.fileFlash, maFileFlash},
                     {faUserFlash, m.userFlash, maUserFlash},
                     {faDataFlash, m.dataFlash, maDataFlash},
                     {faMemRetain, {m.memoryRetain.Base, m.memoryRetain.Size + retainExtra}, maMemoryRetain},
                     {faVarRetain, {m.varRetain.Base, m.varRetain.Size + retainExtra}, maVarRetain},
                     {faEeprom, m.eeprom, maEeprom},
                     {faPlcParameter, m.plcParameter, maPlcParameter}}};
        m_state.lzsSize = m.lzs.Size;
        m_state.userProgramBase = m.userProgram.Base;
        m_state.dlImageArea = settings.areas[faDl].ImageArea;
    }

    // The bytes from the address on; false when one of them belongs past the end of its image buffer.
    bool route(Position address, ByteView bytes)
    {
        bool fit = true;
        std::size_t i = 0;
        while (i < bytes.size()) {
            const Position at = address + i;
            std::size_t count = 1;
            if (m_stretch.valid && at >= m_stretch.low && at < m_stretch.high) {
                const Position room = m_stretch.high - at;
                const std::size_t left = bytes.size() - i;
                count = room >= left ? left : static_cast<std::size_t>(room);
                fit = place(m_stretch.route, at, bytes.subspan(i, count)) && fit;
            } else {
                fit = place(decide(m_state, at), at, bytes.subspan(i, 1)) && fit;
                findStretch(at);
            }
            i += count;
        }
        return fit;
    }

    H86Image finish(LoadedFileInfo info, std::optional<ImageFileError> error)
    {
        info.hasRuntimeSystem = m_state.hasRuntimeSystem;
        info.hasApplcData = m_state.hasApplcData;
        MemoryMap map = m_map;
        map.lzs.Size = m_state.lzsSize;
        map.userProgram.Base = m_state.userProgramBase;
        H86Image result{std::move(m_image), m_settings.areas, std::move(info), map, error};
        for (std::size_t i = faDl; i < faAny; ++i) {
            FileArea& area = result.areas[i];
            const AreaExtent& extent = m_extents[i];
            // Modulo 2^32, as the area's fields carry them.
            area.Length = extent.any ? static_cast<std::uint32_t>(extent.highest - extent.lowest + 1) : 0;
            area.StartAddress = extent.any ? static_cast<Address>(extent.lowest) : kNoAddress;
            area.CrcText = static_cast<std::int64_t>(area.Length) >= m_settings.crcWordSize
                               ? crcTextOf(extent, result.image, m_settings.crcWordSize)
                               : std::string();
        }
        result.areas[faDl].ImageArea = m_state.dlImageArea;
        result.areasFromImageStart = areasFromImageStart();
        result.areas[faAny].CrcText = crcTextOf(m_extents[faAny], result.image, m_settings.crcWordSize);
        return result;
    }

private:
    // Addresses at and above `low`, below `high`, that take `route` and leave the state as it is.
    struct Stretch {
        bool valid = false;
        Position low = 0;
        Position high = 0;
        ByteRoute route;
    };

    // The transfers take an area's data from offset 0 of its image area: there its lowest byte must be.
    bool areasFromImageStart() const
    {
        const auto fromStart = [&](FileAreaIndex area, MemoryArea code) {
            const AreaExtent& extent = m_extents[area];
            return !m_settings.areas[area].Enabled || !extent.any ||
                   (extent.lowestPlace.stored && extent.lowestPlace.offset == 0 &&
                    ImageBufferKey(extent.lowestPlace.code) == ImageBufferKey(code));
        };
        return fromStart(faDl, maRuntimeSystem) &&
               std::ranges::all_of(m_routes, [&](const DataRoute& d) { return fromStart(d.area, d.code); });
    }

    MemoryRange lzs(const RouteState& s) const { return {m_map.lzs.Base, s.lzsSize}; }
    MemoryRange userProgram(const RouteState& s) const { return {s.userProgramBase, m_map.userProgram.Size}; }

    // The tests for one byte in their order; a later match overrides an earlier one.
    ByteRoute decide(RouteState& s, Position address) const
    {
        ByteRoute r;
        const auto take = [&](MemoryArea c, Address b) {
            r.routed = true;
            r.code = c;
            r.base = b;
        };
        const FileAreaSet& areas = m_settings.areas;
        r.counted = bitOf(faAny);
        if (areas[faAny].Enabled) {
            take(maRuntimeSystem, areas[faAny].StartAddress);
        } else {
            if (areas[faDl].Enabled)
                routeDownloadFile(s, address, take);
            for (const DataRoute& d : m_routes)
                if (areas[d.area].Enabled && InRange(d.range, address))
                    take(d.code, d.range.Base);
            if (areas[faDl].Enabled &&
                (m_settings.bootstrapMode || InRange(lzs(s), address) || InRange(m_map.boot, address) ||
                 InRange(m_map.applc, address) || (!s.hasApplcData && InRange(userProgram(s), address))))
                r.counted |= bitOf(faDl);
            for (const DataRoute& d : m_routes)
                if (areas[d.area].Enabled && InRange(d.range, address))
                    r.counted |= bitOf(d.area);
        }
        if (r.routed) {
            s.lastRoutedCode = r.code;
            s.anyRouted = true;
        }
        return r;
    }

    // The first three tests count only with their first match; the later ones override.
    template <typename Take>
    void routeDownloadFile(RouteState& s, Position address, Take& take) const
    {
        const auto takeDl = [&](MemoryArea c, Address b) {
            take(c, b);
            s.dlImageArea = c;
        };
        if (InRange(lzs(s), address)) {
            takeDl(maRuntimeSystem, m_map.lzs.Base);
            s.hasRuntimeSystem = s.seenRuntimeSystem = true;
        } else if (InRange(m_map.boot, address)) {
            takeDl(maBootloader, m_map.boot.Base);
            s.hasRuntimeSystem = true;
        } else if (InRange(m_map.applc, address)) {
            takeDl(maApplicationProgram, m_map.applc.Base);
            s.hasApplcData = true;
        }
        // A run-time system that runs on past its range takes the next 64 KB, and the application after it.
        const Position lzsEnd = Position{m_map.lzs.Base} + s.lzsSize;
        if (address >= lzsEnd && address < lzsEnd + kGrowthStep && s.seenRuntimeSystem && s.anyRouted &&
            s.lastRoutedCode == maRuntimeSystem) {
            s.lzsSize += kGrowthStep;
            if (address >= s.userProgramBase)
                s.userProgramBase += kGrowthStep;
            takeDl(maRuntimeSystem, m_map.lzs.Base);
        }
        if (!s.hasApplcData && InRange(userProgram(s), address))
            takeDl(maApplicationProgram, s.userProgramBase);
        if (m_settings.bootstrapMode && InRange(m_map.ram, address))
            takeDl(maRuntimeSystem, m_map.ram.Base);
    }

    // Stores the bytes of one route from the address on and counts them; false when they lie past the
    // end of their image buffer (a stretch never runs across that end).
    bool place(const ByteRoute& r, Position address, ByteView bytes)
    {
        bool fit = true;
        std::int64_t offset = 0;
        if (r.routed) {
            const std::uint32_t size = ImageBufferSize(r.code);
            const bool inBuffer = address >= r.base && address - r.base < size;
            offset = inBuffer ? static_cast<std::int64_t>(address - r.base) : 0;
            fit = size == 0 || inBuffer;
            if (inBuffer)
                fit = m_image.put(r.code, offset, bytes);
        }
        const bool stored = r.routed && fit;
        const auto last = static_cast<std::int64_t>(bytes.size()) - 1;
        for (std::size_t i = 0; i < m_extents.size(); ++i) {
            if ((r.counted & bitOf(i)) == 0)
                continue;
            // The first byte may be the lowest, the last the highest.
            m_extents[i].count(address, {stored, r.code, offset});
            m_extents[i].count(address + static_cast<Position>(last), {stored, r.code, offset + last});
        }
        return fit;
    }

    // The stretch around the address that the bytes after it may take at once: the tests' answer
    // changes only at the bounds of the ranges (and of the image buffer the answer stores into), and
    // only an answer that leaves the state as it is holds for the next byte too.
    void findStretch(Position address)
    {
        m_stretch.valid = false;
        RouteState next = m_state;
        const ByteRoute r = decide(next, address);
        if (next != m_state)
            return;
        Position low = 0;
        Position high = std::numeric_limits<Position>::max();
        const auto bound = [&](Position at) {
            if (at <= address)
                low = std::max(low, at);
            else if (at > address)
                high = std::min(high, at);
        };
        const auto bounds = [&](const MemoryRange& range) {
            bound(range.Base);
            bound(Position{range.Base} + range.Size);
        };
        if (!m_settings.areas[faAny].Enabled) {
            for (const MemoryRange& range : {lzs(m_state), m_map.boot, m_map.applc, userProgram(m_state), m_map.ram})
                bounds(range);
            const Position lzsEnd = Position{m_map.lzs.Base} + m_state.lzsSize;
            bound(lzsEnd + kGrowthStep);
            for (const DataRoute& d : m_routes)
                bounds(d.range);
        }
        if (r.routed)
            bounds({r.base, ImageBufferSize(r.code)});
        m_stretch = {true, low, high, r};
    }

    const H86ReadSettings& m_settings;
    const MemoryMap m_map;
    std::array<DataRoute, 7> m_routes;
    ImagePatch m_image;
    RouteState m_state;
    Stretch m_stretch;
    std::array<AreaExtent, kFileAreaCount> m_extents{};
};

} // namespace

H86ReadSettings CurrentH86ReadSettings(ProtocolVariant variant)
{
    return {CurrentMemoryMap(), gFileAreas, variant, CrcWordSizeOf(variant), gBootstrapMode || gBootstrapAutoMode};
}

H86Image ReadH86Text(std::string_view text, const H86ReadSettings& settings)
{
    H86Router router(settings);
    LoadedFileInfo info;
    std::optional<ImageFileError> error;
    Address base = 0;
    std::size_t lineNumber = 0;
    ByteArray bytes;
    bool textSeen = false;
    bool recordSeen = false;
    std::string upperCase;
    LineReader lines(text);
    for (std::string_view given; lines.next(given);) {
        const std::string_view line = UpperCaseH86Line(given, upperCase);
        ++lineNumber;
        textSeen = textSeen || !line.empty();
        recordSeen = recordSeen || line.starts_with(':');
        if (!IsHexChecksumOk(line))
            error = ImageFileError{ImageFileError::Kind::BadChecksum, lineNumber};
        switch (ClassifyH86Line(line)) {
        case H86Record::Identity: {
            ByteArray characters;
            const unsigned count = HexPairAt(line, 1);
            for (std::size_t i = 1, at = 9; i <= count && at < line.size(); ++i, at += 2)
                characters.push_back(HexPairAt(line, at));
            info.identity += BytesToString(characters, false);
            break;
        }
        case H86Record::CrcInfo: info.crcInfo = {longAt(line, 9, 8), longAt(line, 17, 8), longAt(line, 25, 8)}; break;
        case H86Record::ExtendedLinear: base = recordBase(line, "0000"); break;
        case H86Record::ExtendedSegment: base = recordBase(line, "0"); break;
        case H86Record::Data:
            decodeDataBytes(line, bytes);
            if (!router.route(Position{base} + static_cast<std::uint32_t>(longAt(line, 3, 4)), bytes) && !error)
                error = ImageFileError{ImageFileError::Kind::BeyondBuffer, lineNumber};
            break;
        case H86Record::Skipped: break;
        }
        if (error)
            break;
    }
    // Notes pass the checksum test (their letters read as 0) and hold nothing a file of records would.
    if (textSeen && !recordSeen && !error)
        error = ImageFileError{ImageFileError::Kind::NoRecords, 0};
    return router.finish(std::move(info), error);
}

H86FileRead ReadH86File(ProtocolVariant variant, const std::string& path)
{
    const std::optional<std::string> text = ReadFileWhole(path);
    if (!text)
        return {LoadedFileInfo{}, true, ImageFileError{ImageFileError::Kind::CannotOpen}};
    const H86Image read = ReadH86Text(*text, CurrentH86ReadSettings(variant));
    read.image.applyToImage();
    const FileArea any = gAnyFile;
    gFileAreas = read.areas;
    gAnyFile.CrcText = read.areas[faAny].CrcText;
    gAnyFile.Length = any.Length;
    gAnyFile.StartAddress = any.StartAddress;
    gLzsArea = read.map.lzs;
    gUserProgramArea = read.map.userProgram;
    return {read.info, read.areasFromImageStart, read.error};
}

std::optional<H86AddressRange> H86AddressRangeOf(std::string_view text)
{
    bool any = false;
    std::uint64_t lowest = 0;
    std::uint64_t end = 0;
    Address base = 0;
    std::string upperCase;
    LineReader lines(text);
    for (std::string_view given; lines.next(given);) {
        const std::string_view line = UpperCaseH86Line(given, upperCase);
        switch (ClassifyH86Line(line)) {
        case H86Record::ExtendedLinear: base = recordBase(line, "0000"); break;
        case H86Record::ExtendedSegment: base = recordBase(line, "0"); break;
        case H86Record::Data: {
            const std::uint64_t start = std::uint64_t{base} + static_cast<std::uint32_t>(longAt(line, 3, 4));
            const std::uint64_t stop = start + static_cast<std::uint32_t>(GetH86DataLength(line));
            lowest = any ? std::min(lowest, start) : start;
            end = any ? std::max(end, stop) : stop;
            any = true;
            break;
        }
        default: break;
        }
    }
    if (end - lowest > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    // Both within 32 bits: a record's address and length each take at most 16 of them.
    return H86AddressRange{static_cast<std::int32_t>(end - lowest), static_cast<Address>(lowest), end};
}

bool GetH86AddressRange(const std::string& path, std::int32_t& span, Address& lowest, std::uint64_t& end)
{
    const std::optional<std::string> text = ReadFileWhole(path);
    const std::optional<H86AddressRange> range = text ? H86AddressRangeOf(*text) : std::nullopt;
    span = range ? range->span : 0;
    lowest = range ? range->lowest : 0;
    end = range ? range->end : 0;
    return range.has_value();
}

} // namespace plclink
