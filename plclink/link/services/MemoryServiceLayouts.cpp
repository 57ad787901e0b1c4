/*
 * Builds the bytes of memory read and write requests and takes the controller's memory map apart.
 * A route function picks, by variant and area, whether a request goes out and in which form; the
 * memory services then add the service code where the route left it out, and send. The test for a
 * flash area's first byte compares with the bases that ApplyMemoryMap stores in the shared state,
 * so the map has to be applied before a flash write is routed.
 */
#include "plclink/link/services/MemoryServiceLayouts.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>

namespace plclink {
namespace {

constexpr std::size_t kMaxMapResponse = 257;
constexpr std::size_t kMapAreasEnd = 66;
constexpr int kMaxModifyBytes = 16;

bool isOneOf(MemoryArea area, std::initializer_list<MemoryArea> areas)
{
    return std::find(areas.begin(), areas.end(), area) != areas.end();
}

// The part is cut at the data's end: 5 bytes of data with `from` 1 and `count` 7 add bytes 1 to 4.
// The length already in the header is not adjusted.
ByteArray withData(ByteArray header, ByteView data, std::size_t from, std::size_t count)
{
    if (from < data.size())
        header.insert(header.end(), data.begin() + static_cast<std::ptrdiff_t>(from),
                      data.begin() + static_cast<std::ptrdiff_t>(std::min(data.size(), from + count)));
    return header;
}

const MemoryRange* flashAreaOf(MemoryArea area)
{
    switch (area) {
    case maUserFlash: return &gUserFlashArea;
    case maDataFlash: return &gDataFlashArea;
    case maFileFlash: return &gFileFlashArea;
    default: return nullptr;
    }
}

MemoryRange rangeAt(ByteView map, std::size_t offset)
{
    return {DWordFieldAt(map, offset), DWordFieldAt(map, offset + 4)};
}

// A map whose next base lies below this one gives the area no bytes.
std::uint32_t sizeUpTo(Address base, Address next) { return next > base ? next - base : 0; }

} // namespace

// Address 0x12345, length 4 and code 5 give 45 23 01 00 04 00 05 00, each field least significant
// byte first.
ByteArray MemoryBlockHeader(Address address, std::int16_t length, std::int16_t wireCode)
{
    ByteArray header;
    AppendDWord(header, address);
    AppendWord(header, static_cast<std::uint16_t>(length));
    AppendWord(header, static_cast<std::uint16_t>(wireCode));
    return header;
}

MemoryArea Variant2AreaCode(MemoryArea area)
{
    if (area == maBootloader)
        return maRuntimeSystem;
    if (area == maMemoryRetain || area == maVarRetain)
        return maNone;
    return area;
}

MemoryReadRoute RouteMemoryRead(ProtocolVariant variant, Address address, MemoryArea area, std::int16_t length)
{
    MemoryReadRoute route;
    switch (variant) {
    case pvVorplex:
        if (area == maNone || area == maFileFlash || area < 0 || area > maVarRetain)
            return route;
        // A Dump request names only the address; the length passed in does not go out with it.
        // EEPROM leaves the switch instead and goes as Upload Data even in variant 1.
        if (area != maEeprom) {
            route.kind = MemoryReadRoute::Kind::Dump;
            route.request = MakerCodeWord(variant, msDump);
            AppendDWord(route.request, address);
            return route;
        }
        break;
    case pvC167: area = Variant2AreaCode(area); break;
    case pvTricore: break;
    default: return route;
    }
    // EEPROM/FRAM data have an address space of their own: every transfer sends the offset within it.
    if (area == maEeprom)
        address -= gEepromArea.Base;
    route.kind = MemoryReadRoute::Kind::UploadData;
    route.request = MemoryBlockHeader(address, length, area);
    return route;
}

MemoryWriteRoute RouteMemoryWrite(ProtocolVariant variant, Address address, MemoryArea area, ByteView data,
                                  std::int16_t length, bool writeFirstByte)
{
    MemoryWriteRoute route;
    route.area = area;
    if (variant == pvTricore && !gDebugMode) {
        route.kind = MemoryWriteRoute::Kind::NotOffered;
        return route;
    }
    // Tested before the refusal below, so that maUnknownArea gives NotOffered, which sets the
    // caller's status, and not Refused, which leaves it.
    if (isOneOf(area, {maRuntimeSystem, maApplicationProgram, maBootloader, maUnknownArea})) {
        route.kind = MemoryWriteRoute::Kind::NotOffered;
        return route;
    }
    if (area == maNone || area < 0 || area > maUnknownArea)
        return route;

    const std::size_t count = length > 0 ? static_cast<std::size_t>(length) : 0;
    route.kind = MemoryWriteRoute::Kind::DownloadData;
    if (isOneOf(area, {maRamData, maApplicationData, maMemoryRetain, maVarRetain, maPlcParameter})) {
        if (variant == pvVorplex) {
            route.kind = MemoryWriteRoute::Kind::ModifyEachByte;
            // The smallest count wins, so `data[i]` stays inside the data and one call makes at
            // most 16 requests. With none made, ModifyMemory returns false.
            const std::size_t bytes = std::min({count, static_cast<std::size_t>(kMaxModifyBytes), data.size()});
            for (std::size_t i = 0; i < bytes; ++i) {
                ByteArray request = MakerCodeWord(variant, msModify);
                AppendDWord(request, address + static_cast<Address>(i));
                request.push_back(data[i]);
                route.requests.push_back(std::move(request));
            }
            return route;
        }
        if (variant == pvC167)
            route.area = Variant2AreaCode(area);
    } else if (area == maEeprom) {
        address -= gEepromArea.Base;
    } else if (const MemoryRange* flash = flashAreaOf(area); flash && address == flash->Base) {
        // The first byte of a flash area makes the controller erase the area; it goes alone.
        if (writeFirstByte) {
            // A block at the flash base takes two calls. For 8 bytes, the one with writeFirstByte
            // sends byte 0 alone and gets the long wait; the one without it sends bytes 1 to 7 to
            // address + 1 with length 7.
            route.longOperation = true;
            route.requests.push_back(withData(MemoryBlockHeader(address, 1, area), data, 0, 1));
        } else {
            route.requests.push_back(
                withData(MemoryBlockHeader(address + 1, static_cast<std::int16_t>(length - 1), area), data, 1,
                         count > 0 ? count - 1 : 0));
        }
        return route;
    }
    route.requests.push_back(withData(MemoryBlockHeader(address, length, route.area), data, 0, count));
    return route;
}

bool HoldsMemoryAreas(ByteView response) { return response.size() >= kMapAreasEnd; }

// Each step needs a minimum length, so a short map leaves the globals of the later steps as they
// were. Offsets count from the start of the response, whose first two bytes are the status word.
void ApplyMemoryMap(ProtocolVariant variant, ByteView response, bool fileFlashFileEnabled)
{
    const ByteView map = response.first(std::min(response.size(), kMaxMapResponse));
    if (HoldsMemoryAreas(map)) {
        gBootArea = rangeAt(map, 2);
        gLzsArea.Base = DWordFieldAt(map, 10);
        gUserProgramArea.Base = DWordFieldAt(map, 14);
        gUserFlashArea = rangeAt(map, 18);
        gRamArea = rangeAt(map, 26);
        gDataArea = rangeAt(map, 34);
        gMemoryArea = rangeAt(map, 42);
        // Byte 58 fills gMemoryRetainArea in variant 1 and gVarRetainArea otherwise. The ranges a
        // variant lacks are emptied, so nothing of an earlier map stays in them.
        if (variant == pvVorplex) {
            gMemoryRetainArea = rangeAt(map, 58);
            gVarRetainArea = {};
            gFileFlashArea = {};
        } else if (variant == pvC167) {
            gMemoryRetainArea = {};
            gVarRetainArea = rangeAt(map, 58);
        } else {
            gMemoryRetainArea = rangeAt(map, 50);
            gVarRetainArea = rangeAt(map, 58);
        }
        Address end = 0;
        if (variant == pvTricore) {
            end = gUserProgramArea.Base < gLzsArea.Base ? gLzsArea.Base : gRamArea.Base;
        } else {
            // Both sizes are worked out from the next base. With gLzsArea at 0x1000, the program
            // at 0x5000, user flash at 0x40000 and RAM at 0x80000 they become 0x4000 and 0x3B000.
            gLzsArea.Size = sizeUpTo(gLzsArea.Base, gUserProgramArea.Base);
            end = std::min(gUserFlashArea.Base, gRamArea.Base);
        }
        gUserProgramArea.Size = gUserProgramArea.Base == 0 ? 0 : sizeUpTo(gUserProgramArea.Base, end);
    }
    if (map.size() >= 74)
        gDataFlashArea = rangeAt(map, 66);
    if (map.size() >= 82) {
        gFileFlashArea = rangeAt(map, 74);
        // A file flash between the program's base and RAM cuts the program area short, so this has
        // to follow the steps that set the RAM base and the program's size.
        if (variant != pvTricore && fileFlashFileEnabled && gFileFlashArea.Base < gRamArea.Base &&
            gFileFlashArea.Base > gUserProgramArea.Base)
            gUserProgramArea.Size = gFileFlashArea.Base - gUserProgramArea.Base;
    }
    if (map.size() >= 86) {
        if (variant != pvTricore) {
            gStatisticAddress = DWordFieldAt(map, 82);
        } else {
            gLzsArea.Size = DWordFieldAt(map, 82);
            gSystemDataAddress = DWordFieldAt(map, 86);
            gCommSettingsAddress = DWordFieldAt(map, 94);
            gStatisticAddress = DWordFieldAt(map, 102);
            gSystemLogAddress = DWordFieldAt(map, 110);
            gSystemLogSize = DWordFieldAt(map, 114);
            gEepromArea.Size = DWordFieldAt(map, 118);
        }
    }
    if (map.size() >= 123 && variant == pvTricore)
        gPlcParameterArea = rangeAt(map, 122);
}

} // namespace plclink
