// Writing image areas as H86 text: line by line for the upload, whole files for the converters.
#pragma once
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/feedback/Feedback.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plclink {

// Numbers bytes from a base: an extended linear address record first and before the first record of
// each further 64 KB block, data records of the line length (the last one shorter). A record is not
// cut at a 64 KB boundary.
class H86LineMaker {
public:
    // The line length is held to 1..255 bytes.
    H86LineMaker(std::uint32_t base, int lineLength);

    // Appends the next line, without its line end. `readByte(value)` gives the next byte and says
    // whether it was the last one. True with the last line.
    template <typename ReadByte>
    bool appendNextLine(std::string& out, ReadByte&& readByte)
    {
        if (m_extendedDue) {
            appendExtendedRecord(out);
            return false;
        }
        m_line.clear();
        bool last = false;
        while (!last && m_line.size() < m_lineLength) {
            std::uint8_t value = 0;
            last = readByte(value);
            m_line.push_back(value);
        }
        appendDataRecord(out, m_line);
        return last;
    }

    // The same for bytes at hand, which need no copy: the next line of the first of `bytes` (at least
    // one), without its line end. How many of them it took: none for an address record.
    std::size_t appendNextLine(std::string& out, ByteView bytes);

private:
    void appendExtendedRecord(std::string& out);
    void appendDataRecord(std::string& out, ByteView line);

    std::uint64_t m_nextExtended;
    std::uint16_t m_nextRecord;
    std::uint64_t m_running;
    bool m_extendedDue = true;
    std::size_t m_lineLength;
    ByteArray m_line;
};

// The whole H86 text of the bytes from the base, each line ended by CR LF: the identity record when an
// identity is given, the records of the bytes (none for no bytes), the end record ":00000001FF".
std::string H86FileText(ByteView bytes, std::uint32_t base, int lineLength, const std::string& identity);

// The records of an H86 text that a rewrite of its data keeps as they are: every record but the data,
// address and end records (identity, CRC information, start addresses and any other). Those before
// the first data or address record lead the rewritten file; the others come before its end record.
struct H86KeptRecords {
    std::vector<std::string> leading;
    std::vector<std::string> trailing;
    bool hasIdentity = false;
    friend bool operator==(const H86KeptRecords&, const H86KeptRecords&) = default;
};
H86KeptRecords KeptH86Records(std::string_view text);

// Where image area `area` is numbered from in an H86 file (gAnyFile's StartAddress in any-file mode);
// nullopt for codes without a buffer.
std::optional<Address> OutputBaseOfArea(MemoryArea area);

// The next line of the H86 text of the first `count` bytes of the image area, with gH86LineLen bytes a
// line; `first` on the first call of a run. 0 while more lines follow, 1 with the last; a code without
// a base gives 1 and an empty line. One run at a time (it shares the image's sequential reader).
int ImageToH86Line(Feedback& feedback, bool first, MemoryArea area, std::int32_t count, std::string& line);

// The file of the first `length` bytes of the area and the `crcWordBytes` of the CRC word behind them
// (0: no CRC word), with gLzsIdentity's record first unless it is empty or "NoIdentity"; bytes past the
// area's buffer are left out. False only when the file cannot be written.
bool WriteH86File(Feedback& feedback, const std::string& path, MemoryArea area, std::uint32_t length,
                  std::size_t crcWordBytes);

// WriteH86File over the H86 file at the path, which keeps its records besides the data; gLzsIdentity's
// record leads only a file that carried no identity. False when the file cannot be read or written.
bool RewriteH86File(Feedback& feedback, const std::string& path, MemoryArea area, std::uint32_t length,
                    std::size_t crcWordBytes);

} // namespace plclink
