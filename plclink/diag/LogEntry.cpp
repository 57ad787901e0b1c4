/*
 * Decodes one binary log record of the controller into display texts, data words and a colour.
 * DecodeLogEntry copies the record into a fixed 16-byte buffer, splits it into code, sub-code,
 * time and two data words, and then branches on the code. The constant tables translate the
 * sub-code, FormatLogTime renders the time, and DecodeErrorCode supplies the text where the first
 * data word is itself an error code. Nothing is kept between calls; the one outside influence
 * visible here is the global C++ locale, which sets the decimal separator.
 */
#include "plclink/diag/LogEntry.h"

#include "plclink/diag/ErrorCodeTexts.h"
#include "plclink/link/base/HexText.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <locale>
#include <map>

namespace plclink {
namespace {

using Details = std::map<int, const char*>;

// A sub-code that the table lacks gives an empty text, so an unlisted value still decodes.
std::string detailOf(const Details& details, int sub)
{
    const auto found = details.find(sub);
    return found == details.end() ? std::string() : found->second;
}

std::string hexOf(std::uint32_t word) { return "0x" + DWordToHex(word); }
std::string hex8Of(std::uint32_t word) { return "0x" + FormatHex(static_cast<std::int32_t>(word), 8); }
std::string subDecimal(int sub) { return " " + std::to_string(sub); }

// The cast keeps the bit pattern, so a word with its top bit set stays a large unsigned value. The
// entry must hold four bytes from `at` on.
std::uint32_t wordAt(ByteView entry, std::size_t at)
{
    return static_cast<std::uint32_t>(ReadDWordLE(entry.subspan(at)));
}

const Details kResetDetails{{1, "caused by Power-On"}, {2, "caused by Watchdog"}, {3, "caused by Software"},
                            {4, "occured"}, {5, "caused by Watchdog"}};
// Sub-codes 1 to 3 complete the event "Download"; 4 completes "Runtime System", which
// DecodeLogEntry chooses for it.
const Details kDownloadDetails{{1, " Boot Project"}, {2, " Application"}, {3, " Filesystem 2"},
                               {4, "has been loaded before"}};
const Details kSystemSaveDetails{{0, "Run"}, {1, "Stop"}, {2, "Stop at Breakpoint"}, {3, "Step In"}, {4, "Step Over"}};
const Details kSaveErrorDetails{{0, "Restore 1 failed"}, {1, "Restore 2 failed"}};
const Details kMliDetails{{2, "connected (RTS)"}, {3, "Error (Init Phase)"}, {4, "Error (Main Loop)"},
                          {5, "Error (Level 4)"}, {6, "Error (Reported from Extended Board)"},
                          {7, "Reset (Hardware Reset of both Boards)"}};
const Details kMemoryErrorDetails{{1, "RAM"}, {2, "FRAM"}, {4, "FLASH STARTUPPER"}, {5, "FLASH Bootloader"},
                                  {6, "FLASH Runtime System"}, {7, "FLASH Application "}, {8, "FLASH Data "}};
const Details kCalibrationDetails{{1, "(Standard Board)"}, {2, "(Extended Board)"}};
// Unlike the other tables, this one supplies the event text itself and not the detail. A number in
// a gap, such as 12 or 50, leaves the event empty.
const Details kIoEvents{
    {1, "Error"}, {2, "Error Short Q0"}, {3, "Break Q0"}, {4, "Current I0"}, {5, "IO"}, {6, "Temperature"},
    {7, "Power"}, {8, "VBBO"}, {9, "VBBR"}, {10, "ERROR SHORT I0"}, {11, "ERROR BREAK I0"}, {20, "CAN1 Busoff"},
    {21, "CAN1 Warning"}, {22, "CAN2 Busoff"}, {23, "CAN2 Warning"}, {24, "CAN3 Busoff"}, {25, "CAN3 Warning"},
    {26, "CAN4 Busoff"}, {27, "CAN4 Warning"}, {30, "Power"}, {40, "FLASH Startupper"}, {41, "FLASH Bootloader"},
    {42, "FLASH LZS"}, {43, "FLASH Bootproject"}, {44, "RAM Application"}, {45, "FRAM System Save"},
    {46, "FRAM System Var"}, {47, "FRAM System Calib"}, {48, "FRAM System Param"}, {49, "RAM Code PCP"},
    {51, "Timebase"}, {60, "Board Link Warning"}, {61, "Board Link Error"}};

struct Trap {
    const char* event;
    Details details;
    const char* anySub;  // the detail whatever the sub-code, when set
};
// The position is the key: code 240 takes element 0 and code 247 element 7, so the order must not
// change. Traps 6 and 7 have an empty table and show their fixed detail for every sub-code.
const std::array<Trap, 8> kTraps{{
    {"Trap 0:", {{0, "Virtual Address Fill"}, {1, "Virtual Address Protection"}}, nullptr},
    {"Trap 1:",
     {{1, "Privileged Instruction"}, {2, "Memory Protection Read"}, {3, "Memory Protection Write"},
      {4, "Memory Protection Execution"}, {5, "Memory Protection Peripheral Access"},
      {6, "Memory Protection Null Address"}, {7, "Global Register Write Protection"}},
     nullptr},
    {"Trap 2:",
     {{1, "Illegal Opcode"}, {2, "Unimplemented Opcode"}, {3, "Invalid Operand specification"},
      {4, "Data Address Alignment"}, {5, "Invalid Local Memory Address"}},
     nullptr},
    {"Trap 3:",
     {{1, "Free Context List Depletion"}, {2, "Call Depth Overflow"}, {3, "Call Depth Underflow"},
      {4, "Free Context List Underflow"}, {5, "Call Stack Underflow"}, {6, "Context Type"}, {7, "Nesting Error"}},
     nullptr},
    {"Trap 4:",
     {{1, "Program Fetch Synchronous Error"}, {2, "Data Access Synchronous Error"},
      {3, "Data Access Asynchronous Error"}},
     nullptr},
    {"Trap 5:", {{1, "Arithmetic Overflow"}, {2, "Sticky Arithmetic Overflow"}}, nullptr},
    {"Trap 6:", {}, "System Call"},
    {"Trap 7:", {}, "Non-Maskable Interrupt"},
}};

// The sub-code is a set of bits, so several words can appear together: 5 = 1 + 4 gives "(Retain
// First after Download)". Bits above the lowest three are ignored.
std::string initProgramDetail(int sub)
{
    std::string flags;
    if (sub & 1)
        flags += "Retain ";
    if (sub & 2)
        flags += "Init ";
    if (sub & 4)
        flags += "First after Download ";
    // Leaves before pop_back, which must not be called on an empty string. A sub-code of 0 or 8
    // thus shows no brackets at all.
    if (flags.empty())
        return flags;
    // Each flag brings a trailing space; the last one goes before the closing bracket.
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

} // namespace

// Gives hours:minutes:seconds with three decimals: 3725 s and 42 ms become 1, 2 and 5.042, written
// "1:02:05.042" where the separator is a point. Hours are neither padded nor wrapped into days, so
// 90000 s reads "25:00:00.000". Milliseconds of 1000 or more carry over into the seconds, since
// both are summed first.
std::string FormatLogTime(std::int32_t seconds, std::int16_t milliseconds)
{
    const double t = seconds + milliseconds / 1000.0;
    const double hours = std::floor(t / 3600);
    const double minutes = std::floor((t - 3600 * hours) / 60);
    const float rest = static_cast<float>(t - 3600 * hours - 60 * minutes);
    // Written without the C locale, whose decimal point may already be the user's, then given the
    // program's separator.
    std::array<char, 32> text{};
    const auto written = std::to_chars(text.data(), text.data() + text.size(), static_cast<double>(rest),
                                       std::chars_format::fixed, 3);
    std::string restText(text.data(), written.ptr);
    // Pads to the six characters of "05.042". The max keeps the unsigned subtraction from wrapping
    // round should the text be longer than that.
    restText.insert(0, std::max<std::size_t>(6, restText.size()) - restText.size(), '0');
    const char separator = std::use_facet<std::numpunct<char>>(std::locale()).decimal_point();
    // Three decimals are always written, so find meets a point.
    restText[restText.find('.')] = separator;
    return std::to_string(static_cast<long long>(hours)) + ":" +
           atLeastDigits(static_cast<long long>(minutes), 2) + ":" + restText;
}

// Returns 1 for a known code, even if its sub-code has no text, and 2 for an unknown one. The
// entry is overwritten in both cases.
int DecodeLogEntry(ByteView bytes, DecodedLogEntry& entry)
{
    // Missing bytes of a short record read as zero and bytes past the 16th are ignored, so the
    // fixed offsets below stay within the buffer.
    std::array<std::uint8_t, 16> b{};
    std::copy_n(bytes.begin(), std::min(bytes.size(), b.size()), b.begin());
    const int code = b[0];
    const int sub = b[1];
    // Layout: code in byte 0, sub-code in 1, seconds in 2 to 5, milliseconds in 6 and 7, the data
    // words from 8 and 12.
    const std::int32_t seconds = ReadDWordLE(ByteView(b).subspan(2));
    const std::int16_t milliseconds = ReadWordLE(ByteView(b).subspan(6));
    const std::uint32_t word1 = wordAt(b, 8);
    const std::uint32_t word2 = wordAt(b, 12);
    // Clears what an earlier record left in a reused entry, as most cases set only some of the
    // fields.
    entry = DecodedLogEntry{};
    entry.time = FormatLogTime(seconds, milliseconds);
    // Eight bytes hold code, sub-code and time. The cases whose records carry data words raise
    // this to 16.
    entry.length = 8;
    auto words = [&] {
        entry.data1 = hexOf(word1);
        entry.data2 = hexOf(word2);
    };
    switch (code) {
    case 128:
        entry.event = "TEST =";
        entry.detail = subDecimal(sub);
        entry.colour = kColourGreen;
        break;
    case 129:
        entry.event = "Reset";
        entry.detail = detailOf(kResetDetails, sub);
        // Sub-codes 2 and 5 share the watchdog text, but only 5 comes with the two data words.
        if (sub == 5) {
            entry.length = 16;
            words();
        }
        entry.colour = (sub == 1 || sub == 3 || sub == 4) ? kColourGreen
                       : (sub == 2 || sub == 5)           ? kColourRed
                                                          : kColourBlack;
        break;
    case 130:
        entry.event = sub == 4 ? "Runtime System" : "Download";
        entry.detail = detailOf(kDownloadDetails, sub);
        entry.colour = kColourBlue;
        break;
    case 131:
        entry.event = "InitProgram";
        entry.detail = initProgramDetail(sub);
        entry.colour = kColourBlue;
        break;
    case 132:
        entry.event = "SystemSave:";
        entry.detail = detailOf(kSystemSaveDetails, sub);
        entry.colour = kColourBlue;
        break;
    case 133:
        entry.event = "Application";
        entry.detail = subDecimal(sub);
        entry.length = 16;
        words();
        break;
    case 134:
        entry.event = "System Save Error";
        entry.detail = detailOf(kSaveErrorDetails, sub);
        entry.colour = kColourRed;
        break;
    case 135:
        entry.event = "MLI";
        entry.detail = detailOf(kMliDetails, sub);
        break;
    case 136:
        entry.event = "Memory Error:";
        entry.detail = detailOf(kMemoryErrorDetails, sub);
        entry.colour = kColourRed;
        break;
    case 137:
        entry.event = "Calibration changed";
        entry.detail = detailOf(kCalibrationDetails, sub);
        entry.colour = kColourRed;
        break;
    case 139:
        entry.detail = sub == 1 ? "Application Code changed" : "";
        entry.colour = kColourBlue;
        break;
    case 140:
        entry.event = "PLC Parameter";
        entry.detail = sub == 1 ? "changed" : "";
        entry.colour = kColourBlue;
        break;
    case 144:
        entry.event = detailOf(kIoEvents, sub);
        // The only event of this code with a 16-byte record. Its first word is shown as a signed
        // decimal, so FFFFFFFF reads -1, and the second is not shown.
        if (sub == 30) {
            entry.detail = "Overvoltage";
            entry.length = 16;
            entry.data1 = std::to_string(static_cast<std::int32_t>(word1));
        }
        entry.colour = kColourPurple;
        break;
    case 145:
        entry.length = 16;
        if (sub == 1) {
            // No colour is set in this case; entry.colour goes to DecodeErrorCode along with the
            // word.
            entry.event = DecodeErrorCode(word1, entry.colour);
            entry.data1 = hex8Of(word1);
        } else if (sub == 2) {
            entry.event = "Additional data of last/next error";
            entry.data1 = hex8Of(word1);
            entry.data2 = hex8Of(word2);
        }
        break;
    case 146:
        entry.event = "Error Reset";
        entry.length = 16;
        entry.data1 = hex8Of(word1);
        entry.colour = kColourBlue;
        break;
    case 147:
        // The length and the red colour hold for every sub-code; only 1 gets a text and its data
        // word.
        entry.length = 16;
        if (sub == 1) {
            entry.event = "Safety State";
            entry.data1 = hex8Of(word1);
        }
        entry.colour = kColourRed;
        break;
    default:
        // Example: code 244 with sub-code 2 picks element 4 and reads "Trap 4:" with "Data Access
        // Synchronous Error".
        if (code >= 240 && code <= 247) {
            const Trap& trap = kTraps[static_cast<std::size_t>(code - 240)];
            entry.event = trap.event;
            entry.detail = trap.anySub ? trap.anySub : detailOf(trap.details, sub);
            entry.length = 16;
            words();
            entry.colour = kColourRed;
            break;
        }
        // The time and the length of 8 are already filled in here, while the event and the detail
        // keep their defaults.
        return 2;
    }
    return 1;
}

} // namespace plclink
