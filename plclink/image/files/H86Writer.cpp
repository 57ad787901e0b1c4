/*
 * Turns the bytes of an image area into H86 text, as a whole file or one line per call. Both ways
 * number the bytes from OutputBaseOfArea and let an H86LineMaker put in an address record at each
 * 64 KB step. Whole files pass through writeH86 and h86Text, which frame the data with the records
 * to keep and the end record. A rewrite first collects those records from the old file. The
 * line-by-line way keeps its place in module state, so a run must begin with a first call.
 */
#include "plclink/image/files/H86Writer.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/FileBytes.h"
#include "plclink/image/files/H86Lines.h"
#include "plclink/image/files/H86Records.h"
#include "plclink/link/base/ModuleStateReset.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"

#include <algorithm>

namespace plclink {

namespace {

constexpr char kEndRecord[] = ":00000001FF";
constexpr char kLineEnd[] = "\r\n";
constexpr char kWritingStatus[] = "Writing to File";

// Below 1 no call would take a byte and the loop in h86Text would not end; above 255 the count no
// longer fits a record's two length digits.
std::size_t heldLineLength(int lineLength) { return static_cast<std::size_t>(std::clamp(lineLength, 1, 255)); }

bool hasIdentity(const std::string& identity) { return !identity.empty() && identity != kNoIdentity; }

// The run of ImageToH86Line.
struct H86LineState {
    // Set only while a run is under way; without it a call that is not the first returns 1.
    std::optional<H86LineMaker> maker;
    MemoryArea area = maRuntimeSystem;
    // Bytes read so far, held against the size of the area's buffer.
    std::uint32_t cursor = 0;
    bool firstRead = true;
};
H86LineState gLineState;

// The reset drops a run under way, and its next call then has to be a first one.
const ModuleStateReset s_reset{StateLayer::Image, [] { gLineState = {}; }};

} // namespace

// Splits the base: 08001234h gives 08000000h for the next address record and 1234h for the next
// data record.
H86LineMaker::H86LineMaker(std::uint32_t base, int lineLength)
    : m_nextExtended(base & 0xFFFF0000u),
      m_nextRecord(static_cast<std::uint16_t>(base & 0xFFFFu)),
      m_running(base),
      m_lineLength(heldLineLength(lineLength))
{
    m_line.reserve(m_lineLength);
}

// A result of 0 means that an address record was written and no byte taken, so the caller passes
// the same bytes again. Call it only with bytes left, or with none due it makes a data record
// without data.
std::size_t H86LineMaker::appendNextLine(std::string& out, ByteView bytes)
{
    if (m_extendedDue) {
        appendExtendedRecord(out);
        return 0;
    }
    const std::size_t taken = std::min(bytes.size(), m_lineLength);
    appendDataRecord(out, bytes.first(taken));
    return taken;
}

void H86LineMaker::appendExtendedRecord(std::string& out)
{
    m_extendedDue = false;
    // The mask keeps the address to eight digits: after block FFFF0000h comes 00000000h.
    out += MakeExtendedLinearRecord(m_nextExtended & 0xFFFFFFFFu);
    m_nextExtended += 0x10000;
}

// The 16-bit record address wraps by itself. From 0800FFF0h a line of 16 bytes ends at 08010000h:
// the next record address becomes 0000 and the address record for 0801 falls due.
void H86LineMaker::appendDataRecord(std::string& out, ByteView line)
{
    AppendH86DataRecord(out, line, m_nextRecord);
    m_nextRecord = static_cast<std::uint16_t>(m_nextRecord + line.size());
    // A line that reaches the next 64 KB block ends before its address record.
    const std::uint64_t end = m_running + line.size();
    m_extendedDue = m_running < m_nextExtended && end >= m_nextExtended;
    m_running = end;
}

namespace {

std::string h86Text(ByteView bytes, std::uint32_t base, int lineLength, const H86KeptRecords& kept)
{
    std::string text;
    // A data line of n bytes takes 2n + 13 characters with its line end.
    text.reserve(bytes.size() * 2 + bytes.size() / heldLineLength(lineLength) * 13 + 64);
    for (const std::string& record : kept.leading)
        text.append(record).append(kLineEnd);
    H86LineMaker maker(base, lineLength);
    // The loop ends with the last byte, so an address record that falls due just then is not
    // written. Without bytes, only the kept records and the end record make up the text.
    for (std::size_t next = 0; next < bytes.size(); text += kLineEnd)
        next += maker.appendNextLine(text, bytes.subspan(next));
    for (const std::string& record : kept.trailing)
        text.append(record).append(kLineEnd);
    return text.append(kEndRecord).append(kLineEnd);
}

bool isEndRecord(std::string_view line) { return line.size() >= 9 && line.substr(7, 2) == "01"; }

// The bytes of the area that a file of `length` bytes (and the CRC word) holds, as far as its buffer
// reaches, and where they are numbered from.
ByteView areaBytes(Feedback& feedback, MemoryArea area, std::uint32_t length, std::size_t crcWordBytes,
                   std::uint32_t& base)
{
    const std::optional<Address> areaBase = OutputBaseOfArea(area);
    base = areaBase.value_or(0);
    if (length == 0 || !areaBase)
        return {};
    // Added in 64 bits, since a length near 2^32 plus the CRC word would wrap to a small count.
    const std::uint64_t wanted = std::uint64_t{length} + crcWordBytes;
    feedback.showStatus(kWritingStatus);
    return ImageBytesAt(area, 0, static_cast<std::uint32_t>(std::min<std::uint64_t>(wanted, ImageBufferSize(area))));
}

bool writeH86(Feedback& feedback, const std::string& path, MemoryArea area, std::uint32_t length,
              std::size_t crcWordBytes, const H86KeptRecords& kept)
{
    std::uint32_t base = 0;
    const ByteView bytes = areaBytes(feedback, area, length, crcWordBytes, base);
    const bool written = WriteFileBytes(path, h86Text(bytes, base, gH86LineLen, kept));
    feedback.showStatus("");
    return written;
}

H86KeptRecords identityRecordOf(const std::string& identity)
{
    H86KeptRecords kept;
    if (!identity.empty())
        kept.leading.push_back(MakeIdentityRecord(identity));
    kept.hasIdentity = !identity.empty();
    return kept;
}

} // namespace

std::string H86FileText(ByteView bytes, std::uint32_t base, int lineLength, const std::string& identity)
{
    return h86Text(bytes, base, lineLength, identityRecordOf(identity));
}

// Address records are dropped because the line maker writes its own, and lines without ":" because
// they are no records. What stands before the first data or address record goes to leading, the
// rest to trailing.
H86KeptRecords KeptH86Records(std::string_view text)
{
    H86KeptRecords kept;
    bool dataSeen = false;
    std::string upperCase;
    LineReader lines(text);
    for (std::string_view given; lines.next(given);) {
        const std::string_view line = UpperCaseH86Line(given, upperCase);
        if (line.empty() || line.front() != ':')
            continue;
        const H86Record record = ClassifyH86Line(line);
        if (record == H86Record::Data || record == H86Record::ExtendedLinear || record == H86Record::ExtendedSegment) {
            dataSeen = true;
            continue;
        }
        // h86Text ends the text with its own end record; a kept one would come before it.
        if (record == H86Record::Skipped && isEndRecord(line))
            continue;
        kept.hasIdentity = kept.hasIdentity || record == H86Record::Identity;
        // Read in upper case, kept as the file gives it.
        (dataSeen ? kept.trailing : kept.leading).emplace_back(given);
    }
    return kept;
}

// The address of the byte at offset 0 of the area's buffer. In any-file mode one start address
// serves whichever area is asked for.
std::optional<Address> OutputBaseOfArea(MemoryArea area)
{
    if (ImageBufferSize(area) == 0)
        return std::nullopt;
    if (gAnyFile.Enabled)
        return gAnyFile.StartAddress;
    switch (area) {
    case maRuntimeSystem: return gLzsArea.Base;
    case maApplicationProgram: return gUserProgramArea.Base;
    case maUserFlash: return gUserFlashArea.Base;
    case maEeprom: return gEepromArea.Base;
    case maDataFlash: return gDataFlashArea.Base;
    case maFileFlash: return gFileFlashArea.Base;
    case maBootloader: return gBootArea.Base;
    case maMemoryRetain: return gMemoryRetainArea.Base;
    case maVarRetain: return gVarRetainArea.Base;
    default: return gPlcParameterArea.Base;
    }
}

// Returns 0 while more lines follow and 1 at the end of the run; with no base or no run under way,
// 1 comes with an empty line. The area and line length of the first call hold for the whole run,
// but count is read anew at each call.
int ImageToH86Line(Feedback& feedback, bool first, MemoryArea area, std::int32_t count, std::string& line)
{
    line.clear();
    if (first) {
        const std::optional<Address> base = OutputBaseOfArea(area);
        if (!base)
            return 1;
        feedback.showStatus(kWritingStatus);
        gLineState = {H86LineMaker(*base, gH86LineLen), area, 0, true};
    }
    if (!gLineState.maker)
        return 1;
    const std::uint32_t bufferSize = ImageBufferSize(gLineState.area);
    // The end of the count, or of the area's buffer, ends the run.
    const auto readByte = [&](std::uint8_t& value) {
        const std::uint8_t status = ReadNextImageByte(gLineState.firstRead, gLineState.area, count, value);
        gLineState.firstRead = false;
        return status != irsMore || ++gLineState.cursor >= bufferSize;
    };
    const bool last = gLineState.maker->appendNextLine(line, readByte);
    if (!last)
        return 0;
    gLineState.maker.reset();
    feedback.showStatus("");
    return 1;
}

bool WriteH86File(Feedback& feedback, const std::string& path, MemoryArea area, std::uint32_t length,
                  std::size_t crcWordBytes)
{
    return writeH86(feedback, path, area, length, crcWordBytes,
                    identityRecordOf(hasIdentity(gLzsIdentity) ? gLzsIdentity : ""));
}

bool RewriteH86File(Feedback& feedback, const std::string& path, MemoryArea area, std::uint32_t length,
                    std::size_t crcWordBytes)
{
    // Read before writeH86 replaces the file at the same path; if that fails, nothing is written.
    const std::optional<std::string> text = ReadFileWhole(path);
    if (!text)
        return false;
    H86KeptRecords kept = KeptH86Records(*text);
    // An identity already in the file wins over the current one, which is put in front only when
    // the file has none.
    if (!kept.hasIdentity && hasIdentity(gLzsIdentity))
        kept.leading.insert(kept.leading.begin(), MakeIdentityRecord(gLzsIdentity));
    return writeH86(feedback, path, area, length, crcWordBytes, kept);
}

} // namespace plclink
