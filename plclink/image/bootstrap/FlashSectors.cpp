/*
 * Finds out which flash sectors an H86 file touches and erases those. A sector table is a list of
 * bounds in which sector i runs from bound i up to, but not including, bound i + 1. One pass over
 * the file marks sectors in gSectorMarks and a second pass over the marks erases them, so a stray
 * record stops the job before any erase. Lines must be noted in file order, because address
 * records set gH86BaseAddress for the data records after them.
 */
#include "plclink/image/bootstrap/FlashSectors.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/bootstrap/LoaderLink.h"
#include "plclink/image/bootstrap/LoaderSteps.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"

namespace plclink {

namespace {

constexpr std::uint32_t kFirstTableEraseMs = 60000;
constexpr std::uint32_t kSecondTableEraseMs = 3000;

// An address on a bound belongs to the upper sector: 0x7A000 lies in sector 9 of the non-Tricore
// table, not 8. An index past the end, or an empty table, gives false.
bool holds(const std::vector<std::uint32_t>& bounds, int i, std::uint64_t address)
{
    const auto at = static_cast<std::size_t>(i);
    return at + 1 < bounds.size() && bounds[at] <= address && address < bounds[at + 1];
}

bool markSectorOf(std::uint64_t address)
{
    SectorMarks& m = gSectorMarks;
    for (int i = 0; i < m.tables.sectorCount; ++i) {
        if (holds(m.tables.first, i, address)) {
            m.used1[static_cast<std::size_t>(i)] = true;
            return true;
        }
        if (holds(m.tables.second, i, address)) {
            m.used2[static_cast<std::size_t>(i)] = true;
            return true;
        }
    }
    return false;
}

Address hexValue(std::string digits) { return HexToDWord(digits); }

} // namespace

FlashSectorTables FlashSectorTablesFor(ProtocolVariant protocolVariant)
{
    // Twelve bounds make 11 sectors, the last one ending below 0x80000. The empty second table
    // matches no address.
    if (protocolVariant != pvTricore)
        return {
            {0x0, 0x10000, 0x20000, 0x30000, 0x40000, 0x50000, 0x60000, 0x70000, 0x78000, 0x7A000, 0x7C000, 0x80000},
            {},
            11};
    // The count limits the loops over both tables and sizes both mark lists. The first table has
    // fewer sectors, and holds() answers false for the indices beyond them.
    FlashSectorTables tables{{0xA0000000, 0xA0004000, 0xA0008000, 0xA000C000, 0xA0010000, 0xA0014000, 0xA0018000,
                              0xA001C000, 0xA0020000, 0xA0040000, 0xA0080000, 0xA0100000, 0xA0180000, 0xA0200000},
                             {},
                             35};
    for (std::uint32_t bound = 0xA0800000; bound <= 0xA0BE0000; bound += 0x20000)
        tables.second.push_back(bound);
    tables.second.insert(tables.second.end(), {0xA0BF0000, 0xA0BF4000, 0xA0BF8000});
    return tables;
}

void ClearSectorMarks(LinkContext& link)
{
    gSectorMarks.tables = FlashSectorTablesFor(link.variant);
    const auto count = static_cast<std::size_t>(gSectorMarks.tables.sectorCount);
    gSectorMarks.used1.assign(count, false);
    gSectorMarks.used2.assign(count, false);
}

bool NoteSectorOfRecord(const std::string& line)
{
    switch (ClassifyH86Line(line)) {
    // The four data digits become the upper half of the address: "A000" gives 0xA0000000. For a
    // segment record one appended zero multiplies by 16, so "1000" gives 0x10000.
    case H86Record::ExtendedLinear: gH86BaseAddress = hexValue(line.substr(9, 4) + "0000"); return true;
    case H86Record::ExtendedSegment: gH86BaseAddress = hexValue(line.substr(9, 4) + "0"); return true;
    case H86Record::Data: {
        // Added in 64 bits, so a record at the top of the 32-bit range does not wrap round to low
        // addresses.
        const auto start =
            static_cast<std::uint64_t>(hexValue(line.substr(3, 4))) + static_cast<std::uint64_t>(gH86BaseAddress);
        const int length = GetH86DataLength(line);
        // A record at 0x1FFF8 with 16 bytes ends at 0x20007 and so marks sectors 1 and 2 of the
        // non-Tricore table. Checking the two ends is enough: a record holds at most 255 bytes,
        // less than the smallest sector.
        const std::uint64_t last = start + static_cast<std::uint64_t>(length > 0 ? length - 1 : 0);
        const bool startMarked = markSectorOf(start);
        // The call stands before the && so that the last byte's sector is marked even when the
        // first byte had none.
        return markSectorOf(last) && startMarked;
    }
    default: return true;
    }
}

bool EraseUsedSectors(LinkContext& link, const std::string& programFile)
{
    ClearSectorMarks(link);
    // The base left by an earlier file must not shift the records before this file's first address
    // record.
    gH86BaseAddress = 0;
    bool outOfRange = false;
    for (const std::string& line : LoaderFileLines(programFile)) {
        if (link.cancel.requested())
            break;
        link.feedback.processWindowEvents();
        if (!NoteSectorOfRecord(line))
            outOfRange = true;
    }
    if (outOfRange) {
        link.feedback.showWarning("Data record outside of range");
        return false;
    }
    for (int i = 0; i < gSectorMarks.tables.sectorCount; ++i) {
        const auto at = static_cast<std::size_t>(i);
        if (gSectorMarks.used1[at]) {
            gLastEraseExtended = false;
            if (!EraseFlashSector(link, DWordToHex(i), false))
                return false;
        }
        if (gSectorMarks.used2[at]) {
            // Whichever table is erased last leaves its value here, and programFlash uses it to
            // choose between "!PROG" and "!PROG_EXT".
            gLastEraseExtended = true;
            // Sector numbers of the second table are padded to two digits, those of the first are
            // sent as they are.
            if (!EraseFlashSector(link, PadLeftZeros(DWordToHex(i), 2), true))
                return false;
        }
    }
    return true;
}

bool EraseFlashSector(LinkContext& link, const std::string& sector, bool secondTable)
{
    link.feedback.showStatus("Erasing sector " + sector);
    link.feedback.setBusyPointer(true);
    const bool echoed = secondTable ? SendEchoedCommand(link, StringToBytes("!ERASE_EXT" + sector), kSecondTableEraseMs)
                                    : SendEchoedCommand(link, StringToBytes("!ERASE" + sector), kFirstTableEraseMs);
    link.feedback.setBusyPointer(false);
    return echoed;
}

} // namespace plclink
