/*
 * Turns the text behind a word or key into a number, with lenient readers and strict ones.
 * ReadDecimalNumber and the ReadNumber functions make a number of whatever text they get and hold
 * it at the limits of its width, while ReadWholeNumber and ReadWholeOrHexNumber give nothing
 * unless the whole text has their form. The Outside checks join a strict reading to a ValueRange
 * from RangeOf and return that range's wording as the refusal. ReadHexValue is lenient as well, so
 * its check asks IsHexNumber first.
 */
#include "plclink/app/commands/CommandValues.h"

#include "plclink/link/base/HexText.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/can/CanLink.h"
#include "plclink/link/services/MemoryImage.h"

#include <algorithm>
#include <cctype>
#include <cfenv>
#include <cmath>
#include <limits>
#include <map>

namespace plclink {

namespace {

// Narrows to T by holding at the limits instead of wrapping: 40000 becomes 32767 as a 16-bit
// number, and -5 becomes 0 as an unsigned byte.
template <typename T>
T heldInWidth(double value)
{
    // NaN passes through clamp unchanged, because its comparisons are false, and converting it to
    // an integer is undefined.
    if (std::isnan(value))
        return 0;
    // The limits of the widths used here, up to 32 bits, are exact as double; those of a 64-bit
    // type would not be.
    const double low = std::numeric_limits<T>::min();
    const double high = std::numeric_limits<T>::max();
    return static_cast<T>(std::clamp(value, low, high));
}

// 2.5 becomes 2 and 3.5 becomes 4.
double roundHalfEven(double value)
{
    // nearbyint follows the thread's current rounding mode, so the mode is set for this one call
    // and put back after it; left changed, it would alter later arithmetic elsewhere.
    const int mode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const double rounded = std::nearbyint(value);
    std::fesetround(mode);
    return rounded;
}

// The hex readers drop "0x" in lower case only; a command or configuration line is upper-cased.
std::string withLowerHexPrefix(std::string text)
{
    if (text.starts_with("0X"))
        text[1] = 'x';
    return text;
}

} // namespace

double ReadDecimalNumber(const std::string& text)
{
    // Val skips blanks everywhere and stops at the first character that does not fit; "&H" is no
    // hex prefix here.
    const std::size_t start = text.find_first_not_of(" \t");
    // Decided before Val sees the text: " &H1F" reads as 0, not as 31.
    if (start != std::string::npos && text.compare(start, 2, "&H") == 0)
        return 0;
    return roundHalfEven(Val(text));
}

// Stricter than ReadDecimalNumber: "1 2", "+5" and "2.5" give nothing, while " 007 " gives 7.
// Without a sign the result is never negative.
std::optional<std::int32_t> ReadWholeNumber(const std::string& text)
{
    const std::size_t start = text.find_first_not_of(" \t");
    if (start == std::string::npos)
        return std::nullopt;
    // A character other than a blank was found above, so this search finds one too and the end
    // lies behind the start.
    const std::size_t end = text.find_last_not_of(" \t") + 1;
    std::int64_t number = 0;
    for (std::size_t i = start; i < end; ++i) {
        if (text[i] < '0' || text[i] > '9')
            return std::nullopt;
        // "250" grows as 2, 25, 250. The limit is tested after each digit, so the 64-bit number
        // cannot overflow however long the text is; 2147483648 is the first number refused.
        number = number * 10 + (text[i] - '0');
        if (number > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
    }
    return static_cast<std::int32_t>(number);
}

// Both ends belong to the range, and an empty list admits all between them. With a list, a number
// must be in it too: 10000 lies between 9600 and 115200 but is no SerialRate.
bool ValueRange::holds(std::int64_t number) const
{
    return number >= low && number <= high && (only.empty() || std::ranges::find(only, number) != only.end());
}

// The reference stays valid, since the table lives until the program ends.
const ValueRange& RangeOf(RangedValue value)
{
    using enum RangedValue;
    constexpr std::int64_t kWidth16 = std::numeric_limits<std::int16_t>::max();
    // The checksum tools put the CRC word, of at most 4 bytes at a word's boundary, behind the fill.
    constexpr std::uint32_t kLargestCrcWord = 4;
    // The mask rounds down to a multiple of 4, so the CRC word behind the highest fill still ends
    // within the image. A buffer of 1002 hex bytes would give FFE, rounded to FFC, and the word
    // would end at 1000.
    const std::int64_t highestFill = (ImageBufferSize(maRuntimeSystem) - kLargestCrcWord) & ~(kLargestCrcWord - 1);
    // Built at the first call and kept. A row holds the low end, the high end, the list (empty for
    // none) and the wording of a refusal, which has to be changed together with the numbers.
    static const std::map<RangedValue, ValueRange> ranges = {
        {ComPort, {1, 255, {}, "a port number is 1 to 255 (QEL_COMn names its device, as in QEL_COM1=/dev/ttyUSB0)"}},
        {Rate,
         {10,
          115200,
          {10, 20, 50, 100, 125, 250, 500, 800, 1000, 9600, 19200, 28800, 38400, 57600, 115200},
          "a rate is a CAN bit rate of 10, 20, 50, 100, 125, 250, 500, 800 or 1000 kbit/s, or a serial rate of "
          "9600, 19200, 28800, 38400, 57600 or 115200 baud"}},
        {SerialRate,
         {9600,
          115200,
          {9600, 19200, 28800, 38400, 57600, 115200},
          "the rates are 9600, 19200, 28800, 38400, 57600 and 115200"}},
        {CanRate, {10, 1000, {}, "a bit rate is 10 to 1000 kbit/s"}},
        {CanBitRate,
         {10,
          1000,
          {10, 20, 50, 100, 125, 250, 500, 800, 1000},
          "the bit rates are 10, 20, 50, 100, 125, 250, 500, 800 and 1000 kbit/s"}},
        {ProtocolVariantNumber, {1, 3, {}, "a protocol variant is 1, 2 or 3"}},
        {CanBoard, {0, 19, {}, "a board is 0 to 19, as the CAN settings list them"}},
        {CanInterrupt, {0, 15, {}, "an ISA interrupt is 0 to 15, decimal or H and hexadecimal digits"}},
        {CanBase, {0, 0xFFFF, {}, "an I/O base is hexadecimal, 0 to FFFF"}},
        {ModuleNumber, {0, kLastCanNode, {}, "a CAN node number is 1 to 127, or 0 for 32"}},
        {DownloadId, {1, kLastCanNode, {}, "a CAN node number is 1 to 127"}},
        {VciVersion, {1, 2, {}, "a VCI version is 1 or 2"}},
        {H86LineLength, {16, 32, {16, 32}, "a record holds 16 or 32 bytes"}},
        {FileBlockSize, {0, kWidth16, {}, "a request is 1 to 32767 bytes, or 0 for the protocol's own"}},
        {FillSize,
         {0,
          highestFill,
          {},
          "a fill size is hexadecimal, 0 to " + DWordToHex(static_cast<double>(highestFill)) + ", within the image"}},
        {HexAddress, {0, 0xFFFFFFFF, {}, "an address or a size is hexadecimal, one to eight digits"}},
        {ResetMode, {0, 2, {}, "0 resets warm, 1 cold and 2 hard"}},
        {Statistics, {0, 255, {}, "the statistics are chosen by a number from 0 to 255"}},
        {Pause, {0, kWidth16, {}, "a pause is 0 to 32767 ms"}},
        {Flag, {0, 1, {}, "a switch is 1 (on) or 0 (off)"}},
        {MapPosition, {0, kWidth16, {}, "an area of the memory window is 0 to 32767"}},
        {ByteValue, {0, 0xFF, {}, "a byte is hexadecimal, 0 to FF"}},
    };
    // Throws std::out_of_range for a value without a row, so a new RangedValue needs its row here.
    return ranges.at(value);
}

// An empty result means the value is accepted. Text that is no number and a number out of range
// get the same wording: for ComPort both "1A" and "256" do.
std::optional<std::string> OutsideRange(const std::string& text, const ValueRange& range)
{
    const std::optional<std::int32_t> number = ReadWholeNumber(text);
    if (number && range.holds(*number))
        return std::nullopt;
    return range.what;
}

// "H1F" gives 31, while "1F" gives nothing, because hexadecimal digits count only behind the "H".
// The result has 64 bits since "HFFFFFFFF" is 4294967295, beyond a signed 32-bit number.
std::optional<std::int64_t> ReadWholeOrHexNumber(const std::string& text)
{
    const std::string trimmed = TrimBlanksAndTabs(text);
    if (trimmed.starts_with('H')) {
        const std::string digits = trimmed.substr(1);
        // These tests also keep stoll from throwing, which it does on text without digits or on a
        // number too large for it.
        if (digits.empty() || digits.size() > 8 ||
            !std::ranges::all_of(digits, [](unsigned char c) { return std::isxdigit(c) != 0; }))
            return std::nullopt;
        return std::stoll(digits, nullptr, 16);
    }
    return ReadWholeNumber(trimmed);
}

// For CanInterrupt "10" is ten and "HF" is 15, both accepted; "H10" is 16 and refused.
std::optional<std::string> OutsideNumberRange(const std::string& text, const ValueRange& range)
{
    const std::optional<std::int64_t> number = ReadWholeOrHexNumber(text);
    if (number && range.holds(*number))
        return std::nullopt;
    return range.what;
}

std::optional<std::string> OutsideHexRange(const std::string& text, const ValueRange& range)
{
    // Trimmed first, because the prefix is looked for at the very start and a blank is no
    // hexadecimal digit.
    const std::string digits = TrimBlanksAndTabs(text);
    // The form is tested before the value: ReadHexValue makes a number of other text too, which
    // could then fall within the range. For ByteValue "FF" is accepted and "100", which is 256, is
    // not.
    if (IsHexNumber(digits) && range.holds(ReadHexValue(digits)))
        return std::nullopt;
    return range.what;
}

// These three do not refuse anything; a value that must be as written has to pass one of the
// checks first.
std::int16_t ReadNumber16(const std::string& text) { return heldInWidth<std::int16_t>(ReadDecimalNumber(text)); }
std::int32_t ReadNumber32(const std::string& text) { return heldInWidth<std::int32_t>(ReadDecimalNumber(text)); }
std::uint8_t ReadNumber8(const std::string& text) { return heldInWidth<std::uint8_t>(ReadDecimalNumber(text)); }

Address ReadHexValue(std::string text)
{
    text = withLowerHexPrefix(std::move(text));
    return HexToDWord(text);
}

bool IsHexNumber(std::string text)
{
    // The prefix goes before the signs are dropped, as its "x" would fail the digit test.
    text = withLowerHexPrefix(std::move(text));
    if (text.starts_with("0x"))
        text.erase(0, 2);
    std::erase(text, '&');
    std::erase(text, 'H');
    // Length is counted on what is left: "&HFFFFFFFF" has ten characters but eight digits and
    // passes, nine digits do not, and "H" alone leaves nothing and is no number.
    return !text.empty() && text.size() <= 8 &&
           std::ranges::all_of(text, [](unsigned char c) { return std::isxdigit(c) != 0; });
}

} // namespace plclink
