/*
 * Turns a typed function-block call into the bytes of a request, and builds the code-coverage
 * request beside it. FunctionBlockRequest normalises the text, separates the name from the
 * argument list and hands the list on; the list is cut at ';' and one encoder is picked for an
 * argument by its type name. An empty ByteArray is the sign of failure between these steps, and
 * the outermost function turns it into none. The encoders compare with upper-case names without
 * blanks, so text that reaches them by another way must already have that form.
 */
#include "plclink/link/services/DebugServiceLayouts.h"

#include "plclink/link/base/BitOps.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/TextHelpers.h"
#include "plclink/link/services/ServiceMessages.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace plclink {
namespace {

// The size serves twice: as the number of bytes sent and as the alignment of the argument.
struct IntegerType {
    const char* name;
    int size;
    double min;
    double max;
};

constexpr IntegerType kIntegerTypes[] = {
    {"BOOL", 1, 0, 1},
    {"BYTE", 1, 0, 255},
    {"WORD", 2, 0, 65535},
    {"INT", 2, -32768, 32767},
};

constexpr double kMaxDWord = 4294967295.0;

// The pieces between the separators; one empty piece for an empty text.
std::vector<std::string> split(const std::string& text, char separator)
{
    // Starting with one piece means that a trailing separator yields an empty last piece.
    // "BYTE:1;" thus becomes two arguments, and the empty second one makes the whole list invalid.
    std::vector<std::string> parts(1);
    for (const char c : text) {
        if (c == separator)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

ByteArray firstBytes(ByteArray bytes, int count)
{
    bytes.resize(static_cast<std::size_t>(count));
    return bytes;
}

// BOOL to INT: whole numbers rounded as the word conversion does, the low bytes of it.
ByteArray integerBytes(const IntegerType& type, double value)
{
    // The range is tested before the rounding, so 255.4 is refused for a BYTE although it would
    // round to 255.
    if (value < type.min || value > type.max)
        return {};
    return firstBytes(WordToBytes(value), type.size);
}

ByteArray dwordBytes(const std::string& value)
{
    // The hexadecimal form goes its own way and skips the range test below, which is for decimal
    // values.
    if (value.starts_with("&H")) {
        std::string digits = value;
        return DWordToBytes(HexToDWord(digits));
    }
    const double number = Val(value);
    return number < 0 || number > kMaxDWord ? ByteArray() : DWordToBytes(number);
}

// Takes one number with one unit and gives milliseconds: "T#1.5S" splits into 1.5 and "S" and
// becomes 1500, "T#250MS" stays 250. The whole rest after the number has to be the unit, so
// "T#1S500MS" and a bare "T#5" are refused.
ByteArray timeBytes(const std::string& value)
{
    if (!value.starts_with("T#"))
        return {};
    const std::string rest = value.substr(2);
    const std::size_t unitAt = rest.find_first_not_of("0123456789.");
    const std::string unit = unitAt == std::string::npos ? std::string() : rest.substr(unitAt);
    const double number = Val(rest.substr(0, unitAt));
    if (unit == "S")
        return DWordToBytes(number * 1000);
    if (unit == "MS")
        return DWordToBytes(number);
    return {};
}

// STRING(n): the text and 0 bytes up to n + 1 bytes, at least one 0 byte.
ByteArray stringBytes(const std::string& type, const std::string& value)
{
    if (!type.starts_with("STRING(") || !type.ends_with(")"))
        return {};
    // The prefix has 7 characters and the closing bracket 1, hence the 8: STRING(10) has 10
    // characters, and 2 of them, "10", are the length.
    const double length = Val(type.substr(7, type.size() - 8));
    // Tested before the resize below, so that a huge length in the text cannot ask for a huge
    // buffer.
    if (length + 1 > static_cast<double>(kMaxByteArrayLength))
        return {};
    ByteArray bytes = StringToBytes(value);
    bytes.push_back(0);
    // STRING(4) with the value AB has 3 bytes here, its 0 byte included, and is filled up to 5.
    if (length + 1 > static_cast<double>(bytes.size()))
        bytes.resize(static_cast<std::size_t>(length + 1), 0);
    return bytes;
}

// 0 marks a type that cannot be an element. REAL and TIME are among these, although they are
// accepted as single arguments.
int arrayElementSize(const std::string& element)
{
    if (element == "BYTE" || element == "BOOL")
        return 1;
    if (element == "WORD" || element == "INT")
        return 2;
    if (element == "DINT" || element == "DWORD")
        return 4;
    return 0;
}

// ARRAY[a..b]OF T: the low bytes of each comma-separated value; the bounds are the block's business.
ByteArray arrayBytes(const std::string& type, const std::string& value, int& alignment)
{
    // The element type starts right behind "]OF" because the blanks are gone by then:
    // ARRAY[0..2]OFINT gives INT. With the value 1,2,3 that makes 6 bytes, aligned to 2.
    const std::size_t of = type.find("]OF");
    if (!type.starts_with("ARRAY[") || of == std::string::npos)
        return {};
    const int size = arrayElementSize(type.substr(of + 3));
    if (size == 0)
        return {};
    ByteArray bytes;
    for (const std::string& element : split(value, ',')) {
        const ByteArray low = firstBytes(DWordToBytes(Val(element)), size);
        bytes.insert(bytes.end(), low.begin(), low.end());
    }
    alignment = size;
    return bytes;
}

} // namespace

bool BracketsBalanced(const std::string& text, char open, char close)
{
    return std::ranges::count(text, open) == std::ranges::count(text, close);
}

ByteArray EncodeFunctionBlockArgument(const std::string& text, int& alignment)
{
    alignment = 1;
    // The first colon divides type and value, so a STRING value may hold further colons.
    const std::size_t colon = text.find(':');
    if (colon == std::string::npos)
        return {};
    const std::string type = text.substr(0, colon);
    const std::string value = text.substr(colon + 1);
    for (const IntegerType& integer : kIntegerTypes) {
        if (type == integer.name) {
            alignment = integer.size;
            return integerBytes(integer, Val(value));
        }
    }
    if (type == "DWORD" || type == "DINT" || type == "REAL" || type == "TIME")
        alignment = 4;
    if (type == "DWORD")
        return dwordBytes(value);
    if (type == "DINT")
        return DWordToBytes(Val(value));
    if (type == "REAL")
        return DWordToBytes(SingleToLong(static_cast<float>(Val(value))));
    if (type == "TIME")
        return timeBytes(value);
    if (type.starts_with("ARRAY"))
        return arrayBytes(type, value, alignment);
    // Whatever matched no type above ends here too, and is refused for lacking the STRING( prefix.
    return stringBytes(type, value);
}

ByteArray EncodeFunctionBlockArguments(const std::string& list)
{
    ByteArray area;
    for (const std::string& part : split(list, ';')) {
        int alignment = 1;
        const ByteArray bytes = EncodeFunctionBlockArgument(Trim(part), alignment);
        if (bytes.empty())
            return {};
        // Rounds the area up to the next multiple of the alignment before the argument is added.
        // For BYTE:1;INT:2 the area holds 1 byte, (1 + 2 - 1) / 2 * 2 gives 2, and the INT lies in
        // bytes 2 and 3 behind one 0 byte.
        area.resize((area.size() + static_cast<std::size_t>(alignment) - 1) / static_cast<std::size_t>(alignment) *
                        static_cast<std::size_t>(alignment),
                    0);
        area.insert(area.end(), bytes.begin(), bytes.end());
    }
    return area;
}

std::optional<ByteArray> FunctionBlockRequest(ProtocolVariant variant, std::string& text)
{
    // This comes first because the comparisons that follow rely on it. It reaches STRING values as
    // well, and the caller's text stays changed even when the call is then refused.
    std::erase(text, ' ');
    // The cast to unsigned char is needed: toupper is undefined for the negative values a plain
    // char can have.
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    if (!BracketsBalanced(text, '(', ')') || !BracketsBalanced(text, '[', ']'))
        return std::nullopt;
    const std::size_t open = text.find('(');
    if (open == std::string::npos || text.back() != ')')
        return std::nullopt;
    std::string name = text.substr(0, open);
    // The controller's initialisation blocks end in lower case.
    if (name.ends_with("INIT"))
        name.replace(name.size() - 4, 4, "init");
    const ByteArray nameBytes = StringToBytes(name);
    // The bytes are counted after the conversion. A name of exactly 32 fills the field and has no
    // 0 byte behind it.
    if (nameBytes.size() > kFunctionBlockNameSize)
        return std::nullopt;
    // The text ends in ')' and holds an earlier '(', so the length cannot wrap below 0: FB(INT:5)
    // has 9 characters with the bracket at 2, which leaves 5 for "INT:5". A call with empty
    // brackets gives an empty list and is refused.
    const ByteArray arguments = EncodeFunctionBlockArguments(text.substr(open + 1, text.size() - open - 2));
    if (arguments.empty())
        return std::nullopt;
    ByteArray request = MakerCodeWord(variant, msFunctionBlock);
    request.insert(request.end(), {0, 0});
    request.insert(request.end(), nameBytes.begin(), nameBytes.end());
    // Filling up the name puts the arguments at byte 36, after 2 + 2 + 32. As 36 is a multiple of
    // 4, an alignment within the argument area also holds within the request.
    request.resize(request.size() + kFunctionBlockNameSize - nameBytes.size(), 0);
    request.insert(request.end(), arguments.begin(), arguments.end());
    if (request.size() > kMaxByteArrayLength)
        return std::nullopt;
    return request;
}

ByteArray CodeCoverageRequest(ProtocolVariant variant, std::uint16_t command, Address low, Address high)
{
    ByteArray request = MakerCodeWord(variant, msCodeCoverage);
    // The 16-bit command is widened to four bytes like the two addresses, which with the code word
    // makes 2 + 4 + 4 + 4 = 14.
    AppendDWord(request, command);
    AppendDWord(request, low);
    AppendDWord(request, high);
    return request;
}

} // namespace plclink
