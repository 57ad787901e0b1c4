// How the command language and the configuration file read the value behind a word or key.
#pragma once
#include "plclink/link/base/Address.h"
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plclink {

// The decimal number at the start of the text (blanks and tabs skipped wherever they stand, sign,
// fraction, exponent), rounded half to even; 0 when there is none.
double ReadDecimalNumber(const std::string& text);
// The number stored with its setting's width; a value beyond the width is held at the nearest limit.
std::int16_t ReadNumber16(const std::string& text);
std::int32_t ReadNumber32(const std::string& text);
std::uint8_t ReadNumber8(const std::string& text);

// The text as a whole number of decimal digits only, blanks and tabs around it allowed; nothing for
// any other text or a number beyond 32 bits (a port or a rate, where a sign, a fraction or a stray
// character means another value than the one written).
std::optional<std::int32_t> ReadWholeNumber(const std::string& text);

// The values a setting or a word takes, one rule for the command words and DOWNLOAD.CFG: the whole
// numbers from low to high (only those listed, when there is a list), and what to say of another: a
// value read as another number, or one the setting does not know, would do other than the job says.
struct ValueRange {
    std::int64_t low = 0;
    std::int64_t high = 0;
    std::vector<std::int64_t> only = {};
    std::string what; // said after "cannot take VALUE: "

    bool holds(std::int64_t number) const;
};

enum class RangedValue {
    ComPort,               // a serial port, COM1 to COM255
    Rate,                  // /BAUDRATE: a CAN bit rate in kbit/s or an RS232 rate in baud
    SerialRate,            // a rate the controller's serial line can be set to
    CanRate,               // a CAN bit rate in kbit/s the controller can be set to
    CanBitRate,            // a CAN bit rate in kbit/s the program has a code for
    ProtocolVariantNumber, // 1 to 3
    CanBoard,              // the CAN settings window's board list
    CanInterrupt,          // an ISA card's interrupt line
    CanBase,               // an ISA card's I/O base, hexadecimal
    ModuleNumber,          // the controller's CAN node number as the program keeps it, 0 standing for 32
    DownloadId,            // a CAN node number a controller can be given
    VciVersion,            // the VCI driver generation
    H86LineLength,         // data bytes of a written H86 record
    FileBlockSize,         // bytes of a file-write request, 0 for the protocol's own
    FillSize,              // where the checksum tools pad the image to, hexadecimal, within the image
    HexAddress,            // a base, a size or an address, hexadecimal
    ResetMode,             // warm, cold, hard
    Statistics,            // the statistics a clear selects
    Pause,                 // milliseconds of /DELAY
    Flag,                  // a settings-file switch: 0 or 1
    MapPosition,           // the memory window's area chosen last
    ByteValue,             // a byte /WRITEBYTE, writes, hexadecimal
};
const ValueRange& RangeOf(RangedValue value);

// Nothing when the text is a whole number (ReadWholeNumber) the range holds, else its `what`.
std::optional<std::string> OutsideRange(const std::string& text, const ValueRange& range);
// The same for a whole number or "H" and one to eight hexadecimal digits, the form a number the
// settings file writes in hexadecimal has.
std::optional<std::string> OutsideNumberRange(const std::string& text, const ValueRange& range);
// The number of that form: nothing for another text.
std::optional<std::int64_t> ReadWholeOrHexNumber(const std::string& text);
// The same for a hexadecimal text (IsHexNumber) with blanks and tabs around it, read as ReadHexValue
// reads it.
std::optional<std::string> OutsideHexRange(const std::string& text, const ValueRange& range);

// An unsigned 32-bit address or size: a leading "0x" in either case dropped (the value arrives
// upper-cased), every "H" and "&" ignored, the first eight digits.
Address ReadHexValue(std::string text);
// Whether the text is a number by the hex rule: one to eight hexadecimal digits once the prefix and
// every "H" and "&" are dropped. Other text reads as 0 or as its first eight digits.
bool IsHexNumber(std::string text);

} // namespace plclink
