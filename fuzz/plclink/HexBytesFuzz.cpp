// PlcLink's hex text, byte array, text and bit helpers with any text and bytes: never a fault
// beyond the exceptions each documents, and the conversions that go both ways come back.
#include "fuzz/support/FuzzCheck.h"
#include "fuzz/support/FuzzInput.h"
#include "plclink/link/base/BitOps.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/TextHelpers.h"

#include <cstdint>
#include <string>

using namespace plclink;

// Takes three numbers and a text from the input and leaves the rest as the byte array, then runs
// the helpers group by group. Calls without a check are there only to show that they return for
// such arguments.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::FuzzInput input(data, size);
    const auto number = input.take<double>();
    const auto word = input.take<std::int32_t>();
    const auto small = input.take<std::int16_t>();
    const std::string text = input.takeText();
    ByteArray bytes = input.restBytes();
    if (bytes.size() > kMaxByteArrayLength)
        bytes.resize(kMaxByteArrayLength);

    // Hex text.
    IsHexString(text);
    HexDigitValue(word);
    // Each helper called with the copy gets a fresh one, so a change it makes to its argument
    // cannot reach the next call or the later uses of the text.
    std::string copy = text;
    HexToByte(copy);
    const ByteArray fromPairs = HexPairsToBytes(text);
    // Holds for text that is not hex too, and an odd last character adds nothing: 5 characters
    // give 2 bytes.
    fuzz::expect(fromPairs.size() == text.size() / 2, "hex digits give a byte per pair");
    HexToLong(text);
    copy = text;
    HexToDWord(copy);
    copy = text;
    AndWithHexMask(number, copy);
    copy = text;
    ValHexOrDecimal(copy);
    // Width 0 must give an empty text that still counts as hex, and 12 is wider than the 8 digits
    // a 32-bit word fills.
    for (const int width : {0, 1, 4, 8, 12}) {
        const std::string hex = FormatHex(word, width);
        fuzz::expect(static_cast<int>(hex.size()) == width && IsHexString(hex), "FormatHex gives width hex digits");
    }
    std::string dwordText = DWordToHex(word);
    // The word is compared as unsigned: -1 must read back as 4294967295, not as -1.
    fuzz::expect(HexToDWord(dwordText) == static_cast<double>(static_cast<std::uint32_t>(word)),
                 "a double word's hex text reads back as the double word");

    // Byte arrays.
    fuzz::expect(ByteArrayLength(bytes) == static_cast<std::int16_t>(bytes.size()), "a byte array knows its length");
    ByteArray withNuls = bytes;
    const std::string asText = BytesToString(withNuls, false);
    fuzz::expect(StringToBytes(asText) == bytes, "bytes as Windows-1252 text come back as the same bytes");
    ByteArray cut = bytes;
    BytesToString(cut, true);
    // Looks at the array rather than the returned text, because the cut is made in the array
    // passed in.
    fuzz::expect(std::find(cut.begin(), cut.end(), 0) == cut.end(), "cut at the first NUL leaves none");
    StringToBytes(text);
    // Maps a negative start to one from 0 up. Adding 1 before negating keeps -32768 in range, as
    // it becomes 32767, while -1 becomes 0.
    const std::int16_t start = small < 0 ? static_cast<std::int16_t>(-(small + 1)) : small;
    const ByteArray mid = MidBytes(bytes, start, static_cast<std::int16_t>(word));
    fuzz::expect(mid.size() <= bytes.size(), "a cut is never longer than its array");
    LeftBytes(bytes, small);
    fuzz::expect(BytesEqual(bytes, bytes), "an array equals itself");
    fuzz::expect(BytesToHexString(bytes).size() >= bytes.size(), "every byte has its hex text");
    // The double word checks compare with the first four bytes, so a shorter array has to skip
    // them.
    if (bytes.size() >= 4) {
        fuzz::expect(ReverseDWordBytes(ReverseDWordBytes(bytes)) == ByteArray(bytes.begin(), bytes.begin() + 4),
                     "reversing a double word twice gives it back");
        fuzz::expect(DWordToBytes(ReadDWordLEUnsigned(bytes)) == ByteArray(bytes.begin(), bytes.begin() + 4),
                     "a double word read and written gives its bytes back");
        ReadDWordLE(bytes);
        ReadWordLE(bytes);
    }
    WordToBytes(number);
    DWordToBytes(number);
    DWordOf(number);
    KeepAlphanumericBytes(bytes);

    // Text helpers: positions count characters, whatever the bytes are.
    Trim(text);
    PadRightSpaces(text, small);
    PadLeftZeros(text, small);
    TrimAndStripNuls(text);
    IsAlphanumericCode(word);
    IsDigitsAndDots(text);
    const std::size_t chars = CharCount(text);
    fuzz::expect(chars <= text.size(), "a text has at most a character per byte");
    // Going through the unsigned type turns a start of -1 into 65535 instead of a huge size, so
    // both arguments stay within 0 to 65535 and may still lie past the text's end.
    MidChars(text, static_cast<std::size_t>(static_cast<std::uint16_t>(small)),
             static_cast<std::size_t>(word & 0xFFFF));

    // Bits.
    ShiftLeft(word, small);
    ShiftRight(word, small);
    PowerOfTwo(small);
    // Patterns with all exponent bits set, infinities and NaNs, are exempt, because a NaN's bits
    // may change when it is passed as a float: 7F800001h can come back as 7FC00001h.
    fuzz::expect(SingleToLong(LongToSingle(word)) == word || (word & 0x7F800000) == 0x7F800000,
                 "a REAL's bit pattern comes back");
    return 0;
}
