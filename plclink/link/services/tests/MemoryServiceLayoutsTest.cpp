/*
 * Checks, without a controller, how a memory map response becomes the shared area records and how
 * a read or write is turned into request bytes. ApplyMemoryMap takes 32-bit fields by offset and
 * derives some sizes from neighbouring bases; the routing functions use those records, for
 * instance to make EEPROM addresses relative to the area's base. The variant decides the offsets,
 * the area codes and the kind of request. It is shared state, so every test sets it before calling
 * the code, and tests that need certain ranges write them to the records themselves.
 */
#include "ServiceLayoutFixture.h"

#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"
#include "plclink/link/services/MemoryServiceLayouts.h"

namespace plclink {

// For the checks of this file: the shared record has no printer of its own.
static void PrintTo(const MemoryRange& r, std::ostream* os)
{
    *os << std::hex << "{0x" << r.Base << ", 0x" << r.Size << "}";
}

namespace {

using MemoryLayoutTest = test::ServiceLayoutTest;

// A Memory Map response: status 0, then the 32-bit value i * 0x1000 + 0x100 at offset 2 + 4 * i,
// cut to `length` bytes, with the fields the test names set.
ByteArray mapResponse(std::size_t length, std::initializer_list<std::pair<std::size_t, std::uint32_t>> fields)
{
    // With 132 bytes the loop fills offsets 2 to 129, the last value being 0x1F100 for i = 31;
    // bytes 130 and 131 stay 0. A default value names its own index, so an expected 0xE100 shows
    // that the field came from offset 2 + 4 * 14 = 58.
    ByteArray map(132, 0);
    for (std::size_t i = 0; 2 + 4 * i + 4 <= map.size(); ++i) {
        const std::uint32_t value = static_cast<std::uint32_t>(i * 0x1000 + 0x100);
        for (std::size_t b = 0; b < 4; ++b)
            map[2 + 4 * i + b] = static_cast<std::uint8_t>(value >> (8 * b));
    }
    for (const auto& [offset, value] : fields)
        for (std::size_t b = 0; b < 4; ++b)
            map[offset + b] = static_cast<std::uint8_t>(value >> (8 * b));
    map.resize(length);
    return map;
}

TEST_F(MemoryLayoutTest, SeventyByteMapInVariant2)
{
    variant(2);
    const MemoryRange dataFlash = gDataFlashArea, fileFlash = gFileFlashArea;
    const Address statistic = gStatisticAddress = 0x1234;
    // The bases at 10, 14 and 18 give the derived sizes: 0x40000 - 0x8000 = 0x38000 for the
    // run-time system and 0xC0000 - 0x40000 = 0x80000 for the application.
    ApplyMemoryMap(gProtocolVariant, mapResponse(70, {{10, 0x8000}, {14, 0x40000}, {18, 0xC0000}, {26, 0x200000}}),
                   false);
    EXPECT_EQ(gBootArea, (MemoryRange{0x0100, 0x1100}));
    EXPECT_EQ(gUserFlashArea, (MemoryRange{0xC0000, 0x5100}));
    EXPECT_EQ(gRamArea, (MemoryRange{0x200000, 0x7100}));
    EXPECT_EQ(gDataArea, (MemoryRange{0x8100, 0x9100}));
    EXPECT_EQ(gMemoryArea, (MemoryRange{0xA100, 0xB100}));
    // The memory retain range is zeroed in variant 2, although offsets 50 and 54 hold 0xC100 and
    // 0xD100, which variant 3 takes for it.
    EXPECT_EQ(gMemoryRetainArea, (MemoryRange{0, 0}));
    EXPECT_EQ(gVarRetainArea, (MemoryRange{0xE100, 0xF100}));
    // Derived: the run-time system up to the application, the application up to the user flash.
    EXPECT_EQ(gLzsArea, (MemoryRange{0x8000, 0x38000}));
    EXPECT_EQ(gUserProgramArea, (MemoryRange{0x40000, 0x80000}));
    EXPECT_EQ(gDataFlashArea, dataFlash);
    EXPECT_EQ(gFileFlashArea, fileFlash);
    EXPECT_EQ(gStatisticAddress, statistic);
}

TEST_F(MemoryLayoutTest, Variant3UserProgramEndsAtTheRuntimeSystemOrTheRam)
{
    variant(3);
    ApplyMemoryMap(gProtocolVariant,
                   mapResponse(132, {{10, 0xA0090000}, {14, 0xA0010000}, {26, 0xD0000000}, {82, 0x70000}}), false);
    // The application lies below the run-time system and ends there: 0xA0090000 - 0xA0010000 =
    // 0x80000. The run-time system's own size is read from offset 82 instead of being derived.
    EXPECT_EQ(gUserProgramArea, (MemoryRange{0xA0010000, 0x80000}));
    EXPECT_EQ(gLzsArea, (MemoryRange{0xA0090000, 0x70000}));
    EXPECT_EQ(gMemoryRetainArea, (MemoryRange{0xC100, 0xD100}));
    EXPECT_EQ(gVarRetainArea, (MemoryRange{0xE100, 0xF100}));
    EXPECT_EQ(gSystemDataAddress, 0x15100);
    EXPECT_EQ(gCommSettingsAddress, 0x17100);
    EXPECT_EQ(gStatisticAddress, 0x19100);
    EXPECT_EQ(gSystemLogAddress, 0x1B100);
    EXPECT_EQ(gSystemLogSize, 0x1C100);
    EXPECT_EQ(gEepromArea.Size, 0x1D100);
    EXPECT_EQ(gPlcParameterArea, (MemoryRange{0x1E100, 0x1F100}));

    ApplyMemoryMap(gProtocolVariant, mapResponse(86, {{10, 0xA0010000}, {14, 0xA0090000}, {26, 0xD0000000}}), false);
    EXPECT_EQ(gUserProgramArea, (MemoryRange{0xA0090000, 0xD0000000 - 0xA0090000}));
    // No user program base: no user program size.
    ApplyMemoryMap(gProtocolVariant, mapResponse(66, {{14, 0}}), false);
    EXPECT_EQ(gUserProgramArea, (MemoryRange{0, 0}));
}

TEST_F(MemoryLayoutTest, FieldsOnlyAsFarAsTheResponseHoldsThem)
{
    variant(3);
    const MemoryRange parameter = gPlcParameterArea;
    // 123 bytes reach the parameter base only partly: it and the size read as 0.
    ApplyMemoryMap(gProtocolVariant, mapResponse(123, {}), false);
    EXPECT_EQ(gPlcParameterArea, (MemoryRange{0, 0}));
    gPlcParameterArea = parameter;
    // At 122 bytes the field does not begin at all, so the record is left alone; one byte more
    // overwrites it with zeros.
    ApplyMemoryMap(gProtocolVariant, mapResponse(122, {}), false);
    EXPECT_EQ(gPlcParameterArea, parameter);

    const MemoryRange boot = gBootArea;
    // 65 bytes are one short of the end of the field at 62, and then nothing at all is taken; 66
    // are accepted, as the test above uses.
    ApplyMemoryMap(gProtocolVariant, mapResponse(65, {}), false);
    EXPECT_EQ(gBootArea, boot);
}

TEST_F(MemoryLayoutTest, Variant1FileFlashAndTheLoadedFilesFileFlashArea)
{
    variant(1);
    ApplyMemoryMap(gProtocolVariant, mapResponse(74, {}), false);
    // Variant 1 takes the memory retain range from 58 and 62, where the other two variants have
    // the variable retain range.
    EXPECT_EQ(gMemoryRetainArea, (MemoryRange{0xE100, 0xF100}));
    EXPECT_EQ(gVarRetainArea, (MemoryRange{0, 0}));
    EXPECT_EQ(gFileFlashArea, (MemoryRange{0, 0}));

    // A file flash between the application and the RAM ends the application when the file carries it.
    const auto layout = {
        std::pair<std::size_t, std::uint32_t>{14, 0x40000}, {18, 0xC0000}, {26, 0x200000}, {74, 0x80000}};
    ApplyMemoryMap(gProtocolVariant, mapResponse(86, layout), false);
    // The last argument tells whether the file carries the file flash area. With false the user
    // flash ends the application, 0xC0000 - 0x40000 = 0x80000; with true the file flash does,
    // 0x80000 - 0x40000 = 0x40000.
    EXPECT_EQ(gFileFlashArea.Base, 0x80000);
    EXPECT_EQ(gUserProgramArea.Size, 0x80000);
    EXPECT_EQ(gStatisticAddress, 0x14100);
    ApplyMemoryMap(gProtocolVariant, mapResponse(86, layout), true);
    EXPECT_EQ(gUserProgramArea.Size, 0x40000);
}

TEST_F(MemoryLayoutTest, ReadRoutes)
{
    using Kind = MemoryReadRoute::Kind;
    variant(1);
    MemoryReadRoute route = RouteMemoryRead(gProtocolVariant, 0x200010, maRamData, 16);
    EXPECT_EQ(route.kind, Kind::Dump);
    // The address goes as two words, each low byte first: 0x200010 becomes 0x0010, then 0x0020.
    // The count has no place in this request.
    EXPECT_EQ(route.request, (ByteArray{203, 0, 0x10, 0, 0x20, 0}));
    for (const MemoryArea refused : {maNone, maFileFlash, maPlcParameter, static_cast<MemoryArea>(-1)})
        EXPECT_EQ(RouteMemoryRead(gProtocolVariant, 0, refused, 16).kind, Kind::Refused) << refused;
    // EEPROM is addressed relative to its base: 0xF0000100 goes out as 0x100, followed by the
    // count 16 and the area code 4, even in variant 1.
    gEepromArea.Base = 0xF0000000;
    route = RouteMemoryRead(gProtocolVariant, 0xF0000100, maEeprom, 16);
    EXPECT_EQ(route.kind, Kind::UploadData);
    EXPECT_EQ(route.request, (ByteArray{0, 1, 0, 0, 16, 0, 4, 0}));

    variant(2);
    struct Remap {
        MemoryArea area, sent;
    };
    for (const Remap r : {Remap{maBootloader, maRuntimeSystem}, Remap{maMemoryRetain, maNone},
                          Remap{maVarRetain, maNone}, Remap{maFileFlash, maFileFlash}, Remap{maRamData, maRamData}}) {
        route = RouteMemoryRead(gProtocolVariant, 0x1000, r.area, 32);
        EXPECT_EQ(route.kind, Kind::UploadData);
        EXPECT_EQ(route.request, (ByteArray{0, 0x10, 0, 0, 32, 0, static_cast<std::uint8_t>(r.sent), 0})) << r.area;
    }
    variant(3);
    EXPECT_EQ(RouteMemoryRead(gProtocolVariant, 0x1000, maVarRetain, 32).request,
              (ByteArray{0, 0x10, 0, 0, 32, 0, 11, 0}));
    gProtocolVariant = static_cast<ProtocolVariant>(4);
    EXPECT_EQ(RouteMemoryRead(gProtocolVariant, 0x1000, maRamData, 32).kind, Kind::Refused);
}

TEST_F(MemoryLayoutTest, WriteRoutesRefused)
{
    using Kind = MemoryWriteRoute::Kind;
    const ByteArray data{1, 2, 3};
    variant(3);
    EXPECT_EQ(RouteMemoryWrite(gProtocolVariant, 0xD0000000, maRamData, data, 3, false).kind, Kind::NotOffered);
    // Debug mode opens RAM writes in variant 3. It stays on for the variant 2 checks below, so
    // those areas are closed in debug mode too.
    gDebugMode = true;
    EXPECT_EQ(RouteMemoryWrite(gProtocolVariant, 0xD0000000, maRamData, data, 3, false).kind, Kind::DownloadData);
    variant(2);
    for (const MemoryArea area : {maRuntimeSystem, maApplicationProgram, maBootloader, maUnknownArea})
        EXPECT_EQ(RouteMemoryWrite(gProtocolVariant, 0, area, data, 3, false).kind, Kind::NotOffered) << area;
    for (const MemoryArea area : {maNone, static_cast<MemoryArea>(14), static_cast<MemoryArea>(-1)})
        EXPECT_EQ(RouteMemoryWrite(gProtocolVariant, 0, area, data, 3, false).kind, Kind::Refused) << area;
}

TEST_F(MemoryLayoutTest, Variant1ModifiesAtMostSixteenBytesOneAtATime)
{
    variant(1);
    ByteArray data(20);
    for (std::size_t i = 0; i < data.size(); ++i)
        data[i] = static_cast<std::uint8_t>(0xA0 + i);
    // Request 2 is for 0x2000FE + 2 = 0x200100, so the carry out of the low byte has to reach the
    // next one. The 20 bytes are cut to 16 requests.
    MemoryWriteRoute route = RouteMemoryWrite(gProtocolVariant, 0x2000FE, maRamData, data, 20, true);
    EXPECT_EQ(route.kind, MemoryWriteRoute::Kind::ModifyEachByte);
    ASSERT_EQ(route.requests.size(), 16u);
    EXPECT_EQ(route.requests[0], (ByteArray{204, 0, 0xFE, 0, 0x20, 0, 0xA0}));
    EXPECT_EQ(route.requests[2], (ByteArray{204, 0, 0x00, 0x01, 0x20, 0, 0xA2}));
    EXPECT_EQ(RouteMemoryWrite(gProtocolVariant, 0x200000, maPlcParameter, data, 1, true).requests.size(), 1u);
    // Never more requests than data bytes.
    EXPECT_EQ(RouteMemoryWrite(gProtocolVariant, 0x200000, maRamData, ByteArray{1, 2}, 5, true).requests.size(), 2u);
}

TEST_F(MemoryLayoutTest, DownloadWritesByArea)
{
    variant(2);
    const ByteArray data{1, 2, 3, 4};
    MemoryWriteRoute route = RouteMemoryWrite(gProtocolVariant, 0x214000, maVarRetain, data, 4, false);
    EXPECT_EQ(route.kind, MemoryWriteRoute::Kind::DownloadData);
    // The route reports the area that is sent, maNone for a retain area, which is the 3 in the
    // request after address and count.
    EXPECT_EQ(route.area, maNone);
    ASSERT_EQ(route.requests.size(), 1u);
    EXPECT_EQ(route.requests[0], (ByteArray{0, 0x40, 0x21, 0, 4, 0, 3, 0, 1, 2, 3, 4}));

    gEepromArea.Base = 0xF0000000;
    route = RouteMemoryWrite(gProtocolVariant, 0xF0000010, maEeprom, data, 4, false);
    EXPECT_EQ(route.requests[0], (ByteArray{0x10, 0, 0, 0, 4, 0, 4, 0, 1, 2, 3, 4}));

    variant(1);
    route = RouteMemoryWrite(gProtocolVariant, 0xF0000010, maEeprom, data, 4, false);
    EXPECT_EQ(route.kind, MemoryWriteRoute::Kind::DownloadData);
    EXPECT_EQ(route.area, maEeprom);
}

TEST_F(MemoryLayoutTest, FirstByteOfAFlashAreaGoesAlone)
{
    variant(2);
    const ByteArray data{0xA1, 0xA2, 0xA3};
    struct Case {
        MemoryArea area;
        MemoryRange* range;
    };
    // The range is moved away at the end of each round, so that no area already tested still
    // starts at 0xD0000 in the next.
    for (const Case c :
         {Case{maUserFlash, &gUserFlashArea}, Case{maDataFlash, &gDataFlashArea}, Case{maFileFlash, &gFileFlashArea}}) {
        SCOPED_TRACE(c.area);
        *c.range = {0xD0000, 0x20000};
        const auto area = static_cast<std::uint8_t>(c.area);
        // With the last argument true, a write at the area's base sends just the first byte, as a
        // long operation; with false it sends the rest from 0xD0001. The whole block therefore
        // takes both calls. Off the base, as at 0xD0010, the block goes whole even with true.
        MemoryWriteRoute first = RouteMemoryWrite(gProtocolVariant, 0xD0000, c.area, data, 3, true);
        EXPECT_TRUE(first.longOperation);
        EXPECT_EQ(first.requests.at(0), (ByteArray{0, 0, 0x0D, 0, 1, 0, area, 0, 0xA1}));
        MemoryWriteRoute rest = RouteMemoryWrite(gProtocolVariant, 0xD0000, c.area, data, 3, false);
        EXPECT_FALSE(rest.longOperation);
        EXPECT_EQ(rest.requests.at(0), (ByteArray{1, 0, 0x0D, 0, 2, 0, area, 0, 0xA2, 0xA3}));
        MemoryWriteRoute inside = RouteMemoryWrite(gProtocolVariant, 0xD0010, c.area, data, 3, true);
        EXPECT_FALSE(inside.longOperation);
        EXPECT_EQ(inside.requests.at(0), (ByteArray{0x10, 0, 0x0D, 0, 3, 0, area, 0, 0xA1, 0xA2, 0xA3}));
        *c.range = {0x1000000, 0x100};
    }
}

} // namespace
} // namespace plclink
