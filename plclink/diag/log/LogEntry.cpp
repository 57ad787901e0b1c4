/*
 * Turns the raw bytes of one log entry into display texts, a colour and the length to step by.
 * DecodeLogEntry copies the bytes into a zeroed 16-byte buffer, formats the time, finds the first
 * rule in kEventRules for the code and sub-code, resolves that rule's two texts and finally lets
 * showWords fill the data columns. That last step must follow the others, because an error code
 * entry replaces the event text and can replace the colour taken from the rule. The tables are
 * constant and nothing is kept between calls.
 */
#include "plclink/diag/log/LogEntry.h"

#include "plclink/diag/log/ErrorCodeTexts.h"
#include "plclink/link/base/HexText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <locale>
#include <map>
#include <variant>

namespace plclink {
namespace {

using Details = std::map<int, const char*>;

// A sub-code that is not in the map gives an empty text, so the entry still appears with its event
// name.
std::string detailOf(const Details& details, int sub)
{
    const auto found = details.find(sub);
    return found == details.end() ? std::string() : found->second;
}

std::string hexOf(std::uint32_t word) { return "0x" + DWordToHex(word); }
std::string hex8Of(std::uint32_t word) { return "0x" + FormatHex(static_cast<std::int32_t>(word), 8); }
std::string subDecimal(int sub) { return " " + std::to_string(sub); }

// Needs four bytes from `at` onward. DecodeLogEntry asks for offsets 8 and 12 of its 16-byte
// buffer, so a short entry yields zeros here rather than a read past its end.
std::uint32_t wordAt(ByteView entry, std::size_t at)
{
    return static_cast<std::uint32_t>(ReadDWordLE(entry.subspan(at)));
}

const Details kSystemSaveDetails{{0, "Run"}, {1, "Stop"}, {2, "Stop at Breakpoint"}, {3, "Step In"}, {4, "Step Over"}};
const Details kSaveErrorDetails{{0, "Restore 1 failed"}, {1, "Restore 2 failed"}};
const Details kMliDetails{{2, "connected (RTS)"},
                          {3, "Error (Init Phase)"},
                          {4, "Error (Main Loop)"},
                          {5, "Error (Level 4)"},
                          {6, "Error (Reported from Extended Board)"},
                          {7, "Reset (Hardware Reset of both Boards)"}};
const Details kMemoryErrorDetails{{1, "RAM"},
                                  {2, "FRAM"},
                                  {4, "FLASH STARTUPPER"},
                                  {5, "FLASH Bootloader"},
                                  {6, "FLASH Runtime System"},
                                  {7, "FLASH Application "},
                                  {8, "FLASH Data "}};
const Details kCalibrationDetails{{1, "(Standard Board)"}, {2, "(Extended Board)"}};
// Unlike the other maps, this one supplies the event column, not the detail. Sub-code 30 has a
// rule of its own that adds "Overvoltage", but its event text still comes from here.
const Details kIoEvents{{1, "Error"},
                        {2, "Error Short Q0"},
                        {3, "Break Q0"},
                        {4, "Current I0"},
                        {5, "IO"},
                        {6, "Temperature"},
                        {7, "Power"},
                        {8, "VBBO"},
                        {9, "VBBR"},
                        {10, "ERROR SHORT I0"},
                        {11, "ERROR BREAK I0"},
                        {20, "CAN1 Busoff"},
                        {21, "CAN1 Warning"},
                        {22, "CAN2 Busoff"},
                        {23, "CAN2 Warning"},
                        {24, "CAN3 Busoff"},
                        {25, "CAN3 Warning"},
                        {26, "CAN4 Busoff"},
                        {27, "CAN4 Warning"},
                        {30, "Power"},
                        {40, "FLASH Startupper"},
                        {41, "FLASH Bootloader"},
                        {42, "FLASH LZS"},
                        {43, "FLASH Bootproject"},
                        {44, "RAM Application"},
                        {45, "FRAM System Save"},
                        {46, "FRAM System Var"},
                        {47, "FRAM System Calib"},
                        {48, "FRAM System Param"},
                        {49, "RAM Code PCP"},
                        {51, "Timebase"},
                        {60, "Board Link Warning"},
                        {61, "Board Link Error"}};
const Details kTrap0Details{{0, "Virtual Address Fill"}, {1, "Virtual Address Protection"}};
const Details kTrap1Details{{1, "Privileged Instruction"},
                            {2, "Memory Protection Read"},
                            {3, "Memory Protection Write"},
                            {4, "Memory Protection Execution"},
                            {5, "Memory Protection Peripheral Access"},
                            {6, "Memory Protection Null Address"},
                            {7, "Global Register Write Protection"}};
const Details kTrap2Details{{1, "Illegal Opcode"},
                            {2, "Unimplemented Opcode"},
                            {3, "Invalid Operand specification"},
                            {4, "Data Address Alignment"},
                            {5, "Invalid Local Memory Address"}};
const Details kTrap3Details{{1, "Free Context List Depletion"},
                            {2, "Call Depth Overflow"},
                            {3, "Call Depth Underflow"},
                            {4, "Free Context List Underflow"},
                            {5, "Call Stack Underflow"},
                            {6, "Context Type"},
                            {7, "Nesting Error"}};
const Details kTrap4Details{{1, "Program Fetch Synchronous Error"},
                            {2, "Data Access Synchronous Error"},
                            {3, "Data Access Asynchronous Error"}};
const Details kTrap5Details{{1, "Arithmetic Overflow"}, {2, "Sticky Arithmetic Overflow"}};

// The sub-code is a set of bits, not a number: 5 is 1 + 4 and gives "(Retain First after
// Download)". Higher bits are ignored.
std::string initProgramDetail(int sub)
{
    std::string flags;
    if (sub & 1)
        flags += "Retain ";
    if (sub & 2)
        flags += "Init ";
    if (sub & 4)
        flags += "First after Download ";
    // With none of the three bits set there is no bracketed text; the test also keeps pop_back,
    // which removes the blank after the last word, from running on an empty string.
    if (flags.empty())
        return flags;
    flags.pop_back();
    return "(" + flags + ")";
}

// Digits of at least `width`, no leading zeros beyond them.
std::string atLeastDigits(long long value, int width)
{
    std::string digits = std::to_string(value);
    if (digits.size() < static_cast<std::size_t>(width))
        digits.insert(0, static_cast<std::size_t>(width) - digits.size(), '0');
    return digits;
}

// A text of an entry: fixed, looked up by the sub-code, or made from it.
using SubText = std::variant<const char*, const Details*, std::string (*)(int)>;

// Both texts of a rule are resolved here with the same sub-code. A further alternative in SubText
// needs its own branch before the last line, since std::get throws when the variant holds another
// type.
std::string textOf(const SubText& text, int sub)
{
    if (const auto* fixed = std::get_if<const char*>(&text))
        return *fixed;
    if (const auto* details = std::get_if<const Details*>(&text))
        return detailOf(**details, sub);
    return std::get<std::string (*)(int)>(text)(sub);
}

// What the two data words show; every kind but None makes a 16-byte entry.
enum class Words { None, Unshown, Hex, Hex8First, Hex8Both, DecimalFirst, ErrorCodeFirst };

// Cannot collide with a real sub-code, which comes from one byte and lies between 0 and 255.
constexpr int kAnySub = -1;

// One row of the decoding table. Besides choosing the data columns, `words` settles the entry's
// length, so it must match what the controller stores even where nothing is displayed.
struct EventRule {
    int code;
    int sub; // kAnySub: every sub-code without a rule of its own above
    SubText event;
    SubText detail;
    std::uint32_t colour;
    Words words;
};

// The first matching row wins, so rows for single sub-codes must stand above the kAnySub row of
// their code. Code 129 with sub-code 5 finds the red watchdog row with data words, while sub-code
// 9 falls through to the plain black "Reset". A code without any row, such as 138, is reported as
// unknown. A wrong `words` value would make a caller that steps by the length land inside the next
// entry or skip one.
const EventRule kEventRules[] = {
    {128, kAnySub, "TEST =", subDecimal, kColourGreen, Words::None},
    {129, 1, "Reset", "caused by Power-On", kColourGreen, Words::None},
    {129, 2, "Reset", "caused by Watchdog", kColourRed, Words::None},
    {129, 3, "Reset", "caused by Software", kColourGreen, Words::None},
    {129, 4, "Reset", "occured", kColourGreen, Words::None},
    {129, 5, "Reset", "caused by Watchdog", kColourRed, Words::Hex},
    {129, kAnySub, "Reset", "", kColourBlack, Words::None},
    {130, 1, "Download", " Boot Project", kColourBlue, Words::None},
    {130, 2, "Download", " Application", kColourBlue, Words::None},
    {130, 3, "Download", " Filesystem 2", kColourBlue, Words::None},
    {130, 4, "Runtime System", "has been loaded before", kColourBlue, Words::None},
    {130, kAnySub, "Download", "", kColourBlue, Words::None},
    {131, kAnySub, "InitProgram", initProgramDetail, kColourBlue, Words::None},
    {132, kAnySub, "SystemSave:", &kSystemSaveDetails, kColourBlue, Words::None},
    {133, kAnySub, "Application", subDecimal, kColourBlack, Words::Hex},
    {134, kAnySub, "System Save Error", &kSaveErrorDetails, kColourRed, Words::None},
    {135, kAnySub, "MLI", &kMliDetails, kColourBlack, Words::None},
    {136, kAnySub, "Memory Error:", &kMemoryErrorDetails, kColourRed, Words::None},
    {137, kAnySub, "Calibration changed", &kCalibrationDetails, kColourRed, Words::None},
    {139, 1, "", "Application Code changed", kColourBlue, Words::None},
    {139, kAnySub, "", "", kColourBlue, Words::None},
    {140, 1, "PLC Parameter", "changed", kColourBlue, Words::None},
    {140, kAnySub, "PLC Parameter", "", kColourBlue, Words::None},
    {144, 30, &kIoEvents, "Overvoltage", kColourPurple, Words::DecimalFirst},
    {144, kAnySub, &kIoEvents, "", kColourPurple, Words::None},
    {145, 1, "", "", kColourBlack, Words::ErrorCodeFirst},
    {145, 2, "Additional data of last/next error", "", kColourBlack, Words::Hex8Both},
    {145, kAnySub, "", "", kColourBlack, Words::Unshown},
    {146, kAnySub, "Error Reset", "", kColourBlue, Words::Hex8First},
    {147, 1, "Safety State", "", kColourRed, Words::Hex8First},
    {147, kAnySub, "", "", kColourRed, Words::Unshown},
    {240, kAnySub, "Trap 0:", &kTrap0Details, kColourRed, Words::Hex},
    {241, kAnySub, "Trap 1:", &kTrap1Details, kColourRed, Words::Hex},
    {242, kAnySub, "Trap 2:", &kTrap2Details, kColourRed, Words::Hex},
    {243, kAnySub, "Trap 3:", &kTrap3Details, kColourRed, Words::Hex},
    {244, kAnySub, "Trap 4:", &kTrap4Details, kColourRed, Words::Hex},
    {245, kAnySub, "Trap 5:", &kTrap5Details, kColourRed, Words::Hex},
    {246, kAnySub, "Trap 6:", "System Call", kColourRed, Words::Hex},
    {247, kAnySub, "Trap 7:", "Non-Maskable Interrupt", kColourRed, Words::Hex},
};

// The result points into the constant table and stays valid; null means that no row fits.
const EventRule* ruleOf(int code, int sub)
{
    const auto found = std::ranges::find_if(kEventRules, [&](const EventRule& rule) {
        return rule.code == code && (rule.sub == sub || rule.sub == kAnySub);
    });
    return found == std::end(kEventRules) ? nullptr : found;
}

// Expects the rule's texts and colour to be in the entry already, since the error code case builds
// on them. Columns that a kind does not fill stay empty.
void showWords(Words words, std::uint32_t word1, std::uint32_t word2, DecodedLogEntry& entry)
{
    switch (words) {
    case Words::None:
    // The two words are there and count in the length of 16, but both columns stay empty.
    case Words::Unshown: break;
    case Words::Hex:
        entry.data1 = hexOf(word1);
        entry.data2 = hexOf(word2);
        break;
    case Words::Hex8Both:
        entry.data1 = hex8Of(word1);
        entry.data2 = hex8Of(word2);
        break;
    case Words::Hex8First: entry.data1 = hex8Of(word1); break;
    // Read as signed, so a word of 0xFFFFFFFF shows as -1.
    case Words::DecimalFirst: entry.data1 = std::to_string(static_cast<std::int32_t>(word1)); break;
    case Words::ErrorCodeFirst:
        // The colour goes in holding the rule's black, which remains for error classes outside
        // 1-4. The event text from the rule is replaced altogether.
        entry.event = DecodeErrorCode(word1, entry.colour);
        entry.data1 = hex8Of(word1);
        break;
    }
}

} // namespace

// Splits the time by rounding down: 3725 seconds and 250 milliseconds make 3725.25, hence 1 hour,
// 2 minutes and 5.25 seconds, shown as "1:02:05.250". For a negative time only the hours carry the
// sign, so -1 second becomes "-1:59:59.000". Hours are neither padded nor limited to a day.
std::string FormatLogTime(std::int32_t seconds, std::int16_t milliseconds)
{
    const double t = seconds + milliseconds / 1000.0;
    const double hours = std::floor(t / 3600);
    const double minutes = std::floor((t - 3600 * hours) / 60);
    // Below 60 a float resolves steps of a few millionths, so the three decimals survive the
    // narrowing.
    const float rest = static_cast<float>(t - 3600 * hours - 60 * minutes);
    // Written without the C locale, whose decimal point may already be the user's, then given the
    // program's separator.
    std::array<char, 32> text{};
    // A fixed format with precision 3 writes a point every time, which the replacement of the
    // separator below relies on. Six characters are enough for a value under 60, well within the
    // buffer.
    const auto written =
        std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(rest), std::chars_format::fixed, 3);
    std::string restText(text.data(), written.ptr);
    // Pads to six characters, so "5.250" becomes "05.250". Taking the maximum first keeps the
    // unsigned subtraction from wrapping should the text be longer.
    restText.insert(0, std::max<std::size_t>(6, restText.size()) - restText.size(), '0');
    // A default-constructed std::locale is a copy of the global C++ locale at this moment, so a
    // change of it shows from the next call on.
    const char separator = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
    restText[restText.find('.')] = separator;
    return std::to_string(static_cast<long long>(hours)) + ":" + atLeastDigits(static_cast<long long>(minutes), 2) +
           ":" + restText;
}

// Empty input reads as code 0, which has no rule: the result is 2, with the time "0:00:00.000" and
// length 8.
int DecodeLogEntry(ByteView bytes, DecodedLogEntry& entry)
{
    // Zeroed first, so bytes that were not supplied read as 0, and the fixed offsets below need no
    // checks of their own.
    std::array<std::uint8_t, 16> b{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), b.size()), b.begin());
    const int code = b[0];
    const int sub = b[1];
    const std::int32_t seconds = ReadDWordLE(ByteView(b).subspan(2));
    const std::int16_t milliseconds = ReadWordLE(ByteView(b).subspan(6));
    // Clears what an earlier call left behind, as callers may pass the same object for entry after
    // entry.
    entry = DecodedLogEntry{};
    entry.time = FormatLogTime(seconds, milliseconds);
    // Set before the lookup, so that a caller can step past an unknown event too.
    entry.length = 8;
    const EventRule* rule = ruleOf(code, sub);
    if (!rule)
        return 2;
    entry.event = textOf(rule->event, sub);
    entry.detail = textOf(rule->detail, sub);
    entry.colour = rule->colour;
    if (rule->words != Words::None)
        entry.length = 16;
    // The words are taken from the buffer for every rule. For an 8-byte entry they may belong to
    // the next entry, which does no harm because Words::None ignores them.
    showWords(rule->words, wordAt(b, 8), wordAt(b, 12), entry);
    return 1;
}

} // namespace plclink
