/*
 * Turns a raw 32-bit value into the text of one CSV cell; the channel's type decides how many low
 * bits count and whether they carry a sign.
 */
#include "monitor/core/records/format/CsvValueText.h"

#include "qel/model/ValueType.h"

#include <charconv>

namespace monitor::records {

namespace {
template <typename Number>
char* put(char* out, Number number)
{
    // No terminating zero is written: the returned end alone marks the text's length.
    return std::to_chars(out, out + kMaxCsvValueText, number).ptr;
}
} // namespace

char* PutCsvValueText(char* out, std::int32_t valType, std::uint32_t value)
{
    switch (valType) {
    case qel::vtBool: return put(out, unsigned(value != 0));
    // The low byte is read as signed: 0xFF gives -1 here, but 255 as vtUInt8.
    case qel::vtInt8: return put(out, int(std::int8_t(value & 0xFFu)));
    case qel::vtInt16: return put(out, int(std::int16_t(value & 0xFFFFu)));
    case qel::vtInt32: return put(out, std::int32_t(value));
    case qel::vtUInt8: return put(out, value & 0xFFu);
    case qel::vtUInt16: return put(out, value & 0xFFFFu);
    case qel::vtUInt32: return put(out, value);
    case qel::vtFloat:
        // Exact decimal expansion rounded to two places, as printf does; a float always fits.
        return std::to_chars(out, out + kMaxCsvValueText, double(qel::floatFromBits(value)), std::chars_format::fixed,
                             2)
            .ptr;
    // The CSV row then shows an empty pair of quotes.
    default: return out;
    }
}

} // namespace monitor::records
