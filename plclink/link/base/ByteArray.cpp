/*
 * Builds, cuts and converts byte arrays, taking views as input and returning new arrays, so a
 * caller may assign a result to the variable it passed in. BytesToString is the exception, as it
 * can shorten its argument. Numbers travel as doubles and pass through DWordOf, which folds them
 * into 32 bits before littleEndian splits them into bytes. The readers go the other way and check
 * the length before they touch a byte.
 */
#include "plclink/link/base/ByteArray.h"

#include "platform/codepage/Codepage.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/TextHelpers.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace plclink {

namespace {

void requireLength(ByteView bytes, std::size_t minimum, const char* operation)
{
    if (bytes.size() < minimum)
        throw std::out_of_range(std::string(operation) + ": array too short");
}

ByteArray littleEndian(std::uint32_t value, int count)
{
    ByteArray out(static_cast<std::size_t>(count));
    // The lowest byte goes first: 1234h with count 2 gives 34 12.
    for (int i = 0; i < count; ++i)
        out[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
    return out;
}

} // namespace

std::int16_t ByteArrayLength(ByteView bytes)
{
    return bytes.size() > kMaxByteArrayLength ? 0 : static_cast<std::int16_t>(bytes.size());
}

ByteArray AppendByte(ByteView bytes, std::uint8_t value)
{
    const std::uint8_t single[] = {value};
    return AppendBytes(bytes, single);
}

ByteArray AppendBytes(ByteView first, ByteView second)
{
    if (first.size() + second.size() > kMaxByteArrayLength)
        throw std::length_error("byte array longer than 32767 bytes");
    ByteArray out;
    out.reserve(first.size() + second.size());
    out.insert(out.end(), first.begin(), first.end());
    out.insert(out.end(), second.begin(), second.end());
    return out;
}

ByteArray MidBytes(ByteView bytes, std::int16_t start, std::int16_t count)
{
    if (start < 0)
        throw std::out_of_range("MidBytes: negative start");
    const auto from = static_cast<std::size_t>(start);
    if (from >= bytes.size() || count <= 0)
        return {};
    // The start lies inside the array here, so the subtraction cannot wrap; 10 bytes with start 8
    // and count 5 give the last 2.
    const std::size_t taken = std::min<std::size_t>(static_cast<std::size_t>(count), bytes.size() - from);
    return ByteArray(bytes.begin() + static_cast<std::ptrdiff_t>(from),
                     bytes.begin() + static_cast<std::ptrdiff_t>(from + taken));
}

ByteArray LeftBytes(ByteView bytes, std::int16_t count) { return MidBytes(bytes, 0, count); }

bool BytesEqual(ByteView first, ByteView second) { return std::ranges::equal(first, second); }

std::string BytesToString(ByteArray& bytes, bool stopAtNul)
{
    if (stopAtNul) {
        // Without a 0 byte the search returns the end, and the erase removes nothing.
        const auto nul = std::find(bytes.begin(), bytes.end(), std::uint8_t{0});
        bytes.erase(nul, bytes.end());
    }
    return platform::toUtf8(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()),
                            platform::Codepage::Windows1252);
}

ByteArray StringToBytes(const std::string& text)
{
    const std::string ansi = platform::fromUtf8(text, platform::Codepage::Windows1252);
    return ByteArray(ansi.begin(), ansi.end());
}

std::string BytesToHexString(ByteView bytes)
{
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const std::uint8_t b : bytes)
        out += FormatHex(b, 2);
    return out;
}

std::int16_t ReadWordLE(ByteView bytes)
{
    requireLength(bytes, 2, "ReadWordLE");
    // The bytes are joined as int and then narrowed, so FF FF reads as -1.
    return static_cast<std::int16_t>(bytes[0] | (bytes[1] << 8));
}

std::int32_t ReadDWordLE(ByteView bytes)
{
    requireLength(bytes, 4, "ReadDWordLE");
    // Each byte is widened to unsigned before its shift, because a top byte of 80h or more would
    // reach the sign bit of an int.
    return static_cast<std::int32_t>(
        static_cast<std::uint32_t>(bytes[0]) | (static_cast<std::uint32_t>(bytes[1]) << 8) |
        (static_cast<std::uint32_t>(bytes[2]) << 16) | (static_cast<std::uint32_t>(bytes[3]) << 24));
}

std::uint32_t ReadDWordLEUnsigned(ByteView bytes)
{
    // Tested here first, so that the exception of ReadDWordLE is not reached.
    if (bytes.size() < 4)
        return 0;
    return static_cast<std::uint32_t>(ReadDWordLE(bytes));
}

ByteArray ReverseDWordBytes(ByteView bytes)
{
    requireLength(bytes, 4, "ReverseDWordBytes");
    return {bytes[3], bytes[2], bytes[1], bytes[0]};
}

ByteArray WordToBytes(double value)
{
    // Rounding has to come before DWordOf, which floors: 2.5 gives 2, 3.5 gives 4, and -1 ends as
    // FF FF.
    const double rounded = std::nearbyint(value);
    return littleEndian(DWordOf(rounded) & 0xFFFFu, 2);
}

// Fractions are floored here, not rounded as in WordToBytes: 2.7 is stored as 2.
ByteArray DWordToBytes(double value) { return littleEndian(DWordOf(value), 4); }

std::uint32_t DWordOf(double value)
{
    // NaN and the infinities have no 32-bit pattern, and converting them to an integer would be
    // undefined.
    if (!std::isfinite(value))
        return 0;
    const double floored = std::floor(value);
    // Takes off whole multiples of 2^32, leaving 0 to 4294967295, which the cast can hold. For -1
    // the inner floor is -1, so 2^32 is added and the result is 4294967295.
    const double wrapped = floored - 4294967296.0 * std::floor(floored / 4294967296.0);
    return static_cast<std::uint32_t>(wrapped);
}

ByteArray KeepAlphanumericBytes(ByteView bytes)
{
    ByteArray out;
    for (const std::uint8_t b : bytes)
        if (IsAlphanumericCode(b))
            out.push_back(b);
    return out;
}

} // namespace plclink
