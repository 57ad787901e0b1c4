/*
 * Keeps a window of 256 controller bytes as sixteen line records, refreshed and written back by a
 * loop that handles at most one line per call. open logs in and lays the lines out; pass is then
 * called over and over while the window's events change the caret, the start address and the
 * records. One timer measures typing pauses and stalled passes, the other marks the lines for
 * another read. The records form a ring turned by m_top, so lineAt gives display order while pass
 * walks storage order. A communication error on a line sets m_closeRequested, and the next pass
 * ends the loop.
 */
#include "plclink/diag/MemoryDump.h"

#include "plclink/app/operations/BusyState.h"
#include "plclink/image/MemoryMap.h"
#include "plclink/link/base/BitOps.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/GlobalState.h"
#include "plclink/link/base/HexText.h"
#include "plclink/link/feedback/MessageBoxes.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryServices.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>

namespace plclink {

namespace {

// Marks an address that no area holds; readLine then asks with kRamData instead, while writeLine
// passes it on as it is.
constexpr std::int16_t kNoKnownArea = 13;
constexpr std::int16_t kRamData = 5;
constexpr std::int16_t kNoService = 50;
constexpr std::int16_t kWrongPassword = 112;
// Fourteen characters of address and sixteen cells of three: 14 + 48 = 62, which with CR LF makes
// kStride.
constexpr int kLineLength = 62;
// Column 60 is the low digit of the sixteenth cell (14 + 15 * 3 + 1); an Asc cell has its one
// character at column 59.
constexpr int kLastEditableHex = 15 * MemoryDump::kStride + 60;
constexpr int kLastEditableAsc = 15 * MemoryDump::kStride + 59;

std::string hex8(std::uint32_t value) { return FormatHex(static_cast<std::int32_t>(value), 8); }

// "0.000E+0#" with a place for the sign.
std::string realText(float value)
{
    // These would print without an 'E', and the exponent handling below needs one.
    if (!std::isfinite(value))
        return std::isnan(value) ? " NaN" : (value > 0 ? " Inf" : "-Inf");
    char digits[32];
    std::snprintf(digits, sizeof digits, "%.3E", static_cast<double>(value));
    std::string text = digits;
    const std::size_t e = text.find('E');
    // Skips the 'E' and the sign, then drops leading zeros but keeps the last digit: 1500 prints
    // as 1.500E+03 and becomes 1.500E+3, while 1.5 ends in E+0.
    std::string exponent = text.substr(e + 2);
    exponent.erase(0, std::min(exponent.find_first_not_of('0'), exponent.size() - 1));
    text = text.substr(0, e + 2) + exponent;
    return value >= 0 ? " " + text : text;
}

// As wide as sixteen read cells, so caret positions hold when the line is read later.
std::string unreadCells()
{
    std::string cells;
    for (int i = 0; i < 16; ++i)
        cells += "?? ";
    return cells;
}

void warnFor(std::int16_t status)
{
    if (status == kNoService)
        ShowWarning("Not supported by this runtime system");
    else if (status == kWrongPassword)
        ShowWarning("Wrong password");
    else
        ShowWarning("Communication error");
}

} // namespace

// Hidden entries stay in the list, so a position, and with it gMapSelected, counts them too.
DumpAreaMenu BuildDumpAreaMenu()
{
    const int variant = gProtocolVariant;
    DumpAreaMenu menu;
    menu.entries = {
        {9, gBootArea.Base, "Bootloader", true},
        {0, gLzsArea.Base, "Runtime System", true},
        {1, gUserProgramArea.Base, "Application Program", !(variant == 3 && gUserProgramArea.Base == 0)},
        {8, gFileFlashArea.Base, "File Flash", gFileFlashArea.Size != 0},
        {2, gUserFlashArea.Base, "User Flash", true},
        {7, gDataFlashArea.Base, "Data Flash", true},
        {5, gRamArea.Base, "RAM Data", true},
        {6, gDataArea.Base, "Application Data", !(variant == 3 && gDataArea.Base == 0)},
        {10, gMemoryRetainArea.Base, "Memory Retain Data", gMemoryRetainArea.Size != 0 && variant != 2},
        {11, gVarRetainArea.Base, "Var Retain Data", variant != 1 && !(variant == 3 && gVarRetainArea.Base == 0)},
        {4, gEepromArea.Base, "EEPROM / FRAM Data", true},
    };
    // Stable: equal bases keep the order above.
    std::ranges::stable_sort(menu.entries, {}, &DumpAreaEntry::base);
    const int count = static_cast<int>(menu.entries.size());
    // Searches from the remembered position for the first base above 0: with bases 0, 0, 4096 and
    // gMapSelected 0 it opens at 2. If there is none, initial stays 0.
    if (variant == 3) {
        for (int n = std::max<int>(gMapSelected, 0); gMapSelected < count && n < count; ++n)
            if (menu.entries[static_cast<std::size_t>(n)].base > 0) {
                menu.initial = n;
                break;
            }
    } else if (gMapSelected >= 0 && gMapSelected < count) {
        menu.initial = gMapSelected;
    }
    return menu;
}

std::string DumpAreaMenuText(const DumpAreaEntry& entry)
{
    const std::string digits = hex8(static_cast<std::uint32_t>(entry.base));
    return digits.substr(0, 4) + " " + digits.substr(4) + " : " + entry.name;
}

std::string DumpAreaName(double address)
{
    // Indexed by area code, the same numbers the menu entries carry; code 3 has no menu entry.
    static const char* const kNames[] = {"Runtime System", "Application Program", "User Flash", "?",
                                         "EEPROM/FRAM DATA", "RAM Data", "Application Data", "Data Flash",
                                         "File Flash", "Bootloader", "Memory Retain Data", "Var Retain Data"};
    std::int16_t code = 0;
    if (!FindAreaOfAddress(address, code) || code < 0 || code >= static_cast<int>(std::size(kNames)))
        return "?";
    return kNames[code];
}

std::string FormatDumpLine(std::uint32_t address, const DumpBytes* bytes, DumpView view)
{
    const std::string digits = hex8(address);
    std::string line = "  " + digits.substr(0, 4) + " " + digits.substr(4) + " : ";
    if (!bytes)
        return line + unreadCells();
    const DumpBytes& b = *bytes;
    for (std::size_t i = 0; i < b.size(); ++i) {
        if (view == DumpView::Hex)
            line += FormatHex(b[i], 2) + " ";
        else if (view == DumpView::Asc)
            line += b[i] >= 32 && b[i] <= 126 ? std::string(1, static_cast<char>(b[i])) + "  " : "   ";
    }
    if (view == DumpView::Real)
        for (std::size_t group = 0; group < 4; ++group) {
            // Four bytes take 11 characters and a blank, the width of four Hex cells, so the line
            // stays 62 long.
            std::string cell = realText(LongToSingle(ReadDWordLE(ByteView(b).subspan(group * 4))));
            cell.resize(11, ' ');
            line += cell + " ";
        }
    return line;
}

std::string MemoryDump::header() { return "   Address     0  1  2  3  4  5  6  7  8  9  A  B  C  D  E  F"; }

std::string MemoryDump::addressText() const { return DWordToHex(m_start); }

int MemoryDump::lastEditable() const
{
    return m_view == DumpView::Asc ? kLastEditableAsc : m_view == DumpView::Hex ? kLastEditableHex : kTextLength - 1;
}

// Real answers true everywhere, so the loops of stepRight and moveLeft stop at once; keyPress
// refuses that view itself. In Hex, position 78 is column 14, the high digit of the second line's
// first cell, and column 16 is a gap.
bool MemoryDump::editable(int position) const
{
    if (m_view == DumpView::Real)
        return true;
    const int column = position % kStride;
    if (position < 0 || position >= kTextLength || column < kFirstCell || column >= kLineLength)
        return false;
    const int inCell = (column - kFirstCell) % 3;
    return m_view == DumpView::Hex ? inCell < 2 : inCell == 0;
}

// A record that takes another address forgets what it read and drops its edit: nothing typed at
// one address is ever written to another.
void MemoryDump::moveLine(Line& line, std::uint32_t address)
{
    if (line.address != address) {
        line.address = address;
        line.edited = false;
        line.read = false;
        line.firstByte = false;
    }
    // Set even when the address stays the same: this is how the timer's layOutLines gets the lines
    // read again.
    line.needsReading = true;
}

void MemoryDump::layOutLines()
{
    for (int k = 0; k < kLines; ++k)
        moveLine(lineAt(k), m_start + 16u * static_cast<std::uint32_t>(k));
}

// Wipes the records, pending edits included, so m_ticks can restart at 0 without being compared
// with an old editTick.
void MemoryDump::reinitialise()
{
    for (int k = 0; k < kLines; ++k) {
        Line& line = lineAt(k);
        line = Line{};
        line.address = m_start + 16u * static_cast<std::uint32_t>(k);
        line.shown = FormatDumpLine(line.address, nullptr, m_view);
    }
    m_restart = true;
    m_ticks = 0;
    redisplay(true);
}

// Without evenWhileTyping the text waits until the hold-off has run down, so it does not change
// under the typist; the area name is updated in either case.
void MemoryDump::redisplay(bool evenWhileTyping)
{
    m_type = DumpAreaName(m_start);
    if (m_holdOff != 0 && !evenWhileTyping)
        return;
    std::string text;
    for (int k = 0; k < kLines; ++k) {
        std::string line = lineAt(k).shown;
        // The exact length keeps line k at k * kStride, on which the caret arithmetic and the
        // replace in keyPress rely.
        line.resize(kLineLength, ' ');
        text += line + "\r\n";
    }
    m_text = text;
}

bool MemoryDump::login()
{
    ByteArray response;
    return ConnectToController(response) && SendPassword();
}

bool MemoryDump::open()
{
    m_menu = BuildDumpAreaMenu();
    m_closeRequested = false;
    if (!login()) {
        ShowWarning("Communication error");
        m_loggedIn = false;
        return false;
    }
    chooseArea(m_menu.initial);
    m_view = DumpView::Hex;
    reinitialise();
    m_loggedIn = true;
    return true;
}

// Events, relogin, restart and area change come before the line, since they can replace its
// address and contents.
bool MemoryDump::pass(const std::function<void()>& processEvents)
{
    ByteArray response;
    if (m_closeRequested) {
        if (m_loggedIn)
            LogoutFromController(response);
        m_closeRequested = false;
        return false;
    }
    if (!m_loggedIn)
        return false;
    processEvents();
    m_stall = 0;
    if (m_relogin) {
        BusyPointer pointer;
        if (!m_closeRequested)
            m_loggedIn = LogoutFromController(response);
        // Tested again, so a close that arrives during the logout skips the login.
        if (!m_closeRequested)
            m_loggedIn = login();
        if (m_loggedIn)
            m_relogin = false;
    }
    if (m_restart) {
        m_restart = false;
        m_current = 0;
    }
    if (m_backToFirstArea) {
        chooseArea(0);
        reinitialise();
        m_backToFirstArea = false;
    }
    Line& line = m_lines[static_cast<std::size_t>(m_current)];
    // An edited line is not read, otherwise the answer would overwrite the typed bytes before they
    // are sent.
    if (line.edited) {
        // editTick moves with each released typing key, so the write waits for a pause: an edit at
        // tick 20 is sent at tick 28 or later.
        if (m_ticks - line.editTick > kWriteDelayTicks) {
            m_status = " > > > ";
            m_loggedIn = writeLine(line);
            if (m_loggedIn)
                line.edited = false;
            else
                m_closeRequested = true;
        }
    } else if (line.needsReading) {
        m_loggedIn = readLine(line);
        if (m_loggedIn) {
            m_redisplay = true;
            line.needsReading = false;
        } else {
            m_closeRequested = true;
        }
        // Counts reads, not time: refreshes resume when it reaches 0, two rounds of sixteen lines
        // after the last typed character.
        if (m_holdOff == 0)
            m_status = "Reading";
        else
            --m_holdOff;
    }
    m_current = (m_current + 1) % kLines;
    if (m_redisplay) {
        m_redisplay = false;
        redisplay(false);
    }
    return true;
}

std::int16_t MemoryDump::areaCode(std::uint32_t address) const
{
    std::int16_t code = 0;
    const bool known = FindAreaOfAddress(address, code);
    return known || gDebugMode ? code : kNoKnownArea;
}

bool MemoryDump::readLine(Line& line)
{
    // A pending login leaves the line alone and reports success, so pass does not end the loop
    // before it can log in again.
    if (m_relogin)
        return true;
    const std::int16_t code = areaCode(line.address);
    ByteArray data;
    std::int16_t status = 0;
    if (!DumpMemory(line.address, code == kNoKnownArea ? kRamData : code, data, 16, status)) {
        if (status == kNoService)
            m_backToFirstArea = true;
        warnFor(status);
        return false;
    }
    // A short answer leaves the line unread: its cells show "??" and take no keys.
    line.read = data.size() >= line.bytes.size();
    if (line.read)
        std::copy_n(data.begin(), line.bytes.size(), line.bytes.begin());
    line.shown = FormatDumpLine(line.address, line.read ? &line.bytes : nullptr, m_view);
    return true;
}

bool MemoryDump::writeLine(Line& line)
{
    std::int16_t code = areaCode(line.address);
    if (m_relogin)
        return true;
    std::int16_t status = 0;
    // Hands over the whole line, so cells not typed into go back with the values last read.
    const bool written = ModifyMemory(line.address, code, line.bytes, 16, line.firstByte, status);
    line.firstByte = false;
    if (written)
        return true;
    warnFor(status);
    if (status != kNoService)
        return false;
    // An unsupported service does not end the session: true keeps pass going, and the next pass
    // returns to the first menu entry and wipes the lines.
    m_backToFirstArea = true;
    return true;
}

void MemoryDump::tick100ms()
{
    ++m_ticks;
    // pass sets m_stall to 0, so this counts ticks since the last pass began its work; the 31st,
    // after about 3.1 seconds, asks for a new login.
    if (++m_stall > kStallTicks) {
        m_relogin = true;
        m_stall = 0;
    }
}

// Marks the sixteen lines for another read and keeps the caret near the cells: past the last cell
// it goes back to that cell, at columns 0 to 2 it goes to column 14 of its line.
void MemoryDump::tick500ms()
{
    layOutLines();
    if (m_caret > lastEditable())
        m_caret = lastEditable();
    else if (m_caret % kStride <= 2)
        m_caret = m_caret - m_caret % kStride + kFirstCell;
}

void MemoryDump::keyDown(DumpKey key)
{
    // What the text box itself does with the key.
    const int column = m_caret % kStride;
    switch (key) {
    case DumpKey::Up:
        if (m_caret < kStride)
            scrollUp();
        else
            m_caret -= kStride;
        break;
    case DumpKey::Down:
        if (m_caret + kStride < kTextLength)
            m_caret += kStride;
        break;
    case DumpKey::Left: m_caret = std::max(0, m_caret - 1); break;
    case DumpKey::Right: m_caret = std::min(kTextLength - 1, m_caret + 1); break;
    case DumpKey::Home: m_caret -= column; break;
    // Column 62 lies behind the last cell, on the CR.
    case DumpKey::End: m_caret += kLineLength - column; break;
    default: break;
    }
}

// Changes the bytes and the shown text but does not mark the line; keyUp does that through
// takeAsEdited, so the key release must follow for the byte to be written.
bool MemoryDump::keyPress(char typed)
{
    if (m_view == DumpView::Real || !editable(m_caret))
        return false;
    const int displayLine = m_caret / kStride;
    Line& line = lineAt(displayLine);
    // An unread line holds no controller bytes, and a write would send all sixteen.
    if (!line.read)
        return false;
    const int cell = (m_caret % kStride - kFirstCell) / 3;
    std::uint8_t& byte = line.bytes[static_cast<std::size_t>(cell)];
    if (m_view == DumpView::Hex) {
        const int upper = std::toupper(static_cast<unsigned char>(typed));
        if (!std::isdigit(upper) && (upper < 'A' || upper > 'F'))
            return false;
        const int digit = HexDigitValue(upper);
        const bool high = (m_caret % kStride - kFirstCell) % 3 == 0;
        // Replaces one half of the byte: with 3C, typing A gives AC on the high digit and 3A on
        // the low one.
        byte = static_cast<std::uint8_t>(high ? (byte & 0x0F) | digit << 4 : (byte & 0xF0) | digit);
    } else {
        if (typed < 32 || typed > 126)
            return false;
        byte = static_cast<std::uint8_t>(typed);
    }
    line.shown = FormatDumpLine(line.address, &line.bytes, m_view);
    // Patched directly, as the hold-off set below keeps redisplay(false) from doing it.
    m_text.replace(static_cast<std::size_t>(displayLine * kStride), kLineLength, line.shown);
    ++m_caret;
    m_holdOff = kHoldOffReads;
    return true;
}

void MemoryDump::keyUp(DumpKey key)
{
    switch (key) {
    case DumpKey::Home: stepRight(); break;
    case DumpKey::End:
    case DumpKey::Up:
    case DumpKey::Enter: break;
    case DumpKey::Down:
        if (m_caret > lastEditable())
            scrollDown();
        break;
    case DumpKey::Right:
        if (!editable(m_caret))
            moveRight();
        break;
    case DumpKey::Left:
        if (!editable(m_caret))
            moveLeft();
        break;
    case DumpKey::PageDown: scrollPage(1); break;
    case DumpKey::PageUp: scrollPage(-1); break;
    case DumpKey::Other:
        // Must come before moveRight, which can go to the next line: after keyPress the caret is
        // at column 61 at most, still on the typed line.
        takeAsEdited();
        moveRight();
        break;
    }
}

void MemoryDump::takeAsEdited()
{
    if (m_view == DumpView::Real || m_caret < 0 || m_caret >= kTextLength)
        return;
    Line& line = lineAt(m_caret / kStride);
    if (!line.read)
        return;
    line.edited = true;
    line.editTick = m_ticks;
    if (m_caret % kStride < 16)
        line.firstByte = true;
    m_status = "Writing";
}

void MemoryDump::stepRight()
{
    while (m_caret < lastEditable() && !editable(m_caret))
        ++m_caret;
}

void MemoryDump::moveRight()
{
    if (m_caret > lastEditable())
        scrollDown();
    stepRight();
}

// Walks back over the address, the CR LF and the gap: in Hex, 77 ends at 60, the last digit of the
// line above. Before the first cell of the top line it scrolls instead.
void MemoryDump::moveLeft()
{
    if (m_caret < kFirstCell)
        scrollUp();
    while (m_caret > kFirstCell && !editable(m_caret))
        --m_caret;
}

void MemoryDump::click(int caret)
{
    if (m_view == DumpView::Real)
        return;
    m_caret = std::clamp(caret, 0, kTextLength);
    if (m_caret < kFirstCell)
        m_caret = kFirstCell;
    else if (m_caret > lastEditable())
        m_caret = lastEditable();
    else
        stepRight();
}

// Turns the ring instead of copying records: with start 1000 hex the top record takes address 1100
// and becomes the last line once m_top advances. The others already match their new places and
// keep their bytes and pending edits.
void MemoryDump::scrollDown()
{
    m_start += 16;
    Line& old = lineAt(0);
    moveLine(old, m_start + 240);
    old.shown = FormatDumpLine(old.address, nullptr, m_view);
    m_top = (m_top + 1) % kLines;
    m_caret = lastEditable();
    redisplay(true);
}

void MemoryDump::scrollUp()
{
    m_start -= 16;
    Line& old = lineAt(kLines - 1);
    moveLine(old, m_start);
    old.shown = FormatDumpLine(old.address, nullptr, m_view);
    // Stepped back after lineAt has found the old last record; adding kLines - 1 keeps the index
    // from going negative.
    m_top = (m_top + kLines - 1) % kLines;
    m_caret = kFirstCell;
    redisplay(true);
}

void MemoryDump::scrollPage(int direction)
{
    // Unsigned arithmetic: -256 wraps to a subtraction, and the address wraps round at either end
    // of the 32-bit range.
    m_start += static_cast<std::uint32_t>(256 * direction);
    layOutLines();
    for (Line& line : m_lines)
        line.shown = FormatDumpLine(line.address, nullptr, m_view);
    m_restart = true;
    m_caret = kFirstCell;
    redisplay(true);
}

void MemoryDump::chooseArea(int position)
{
    if (position < 0 || position >= static_cast<int>(m_menu.entries.size()))
        return;
    m_start = static_cast<std::uint32_t>(m_menu.entries[static_cast<std::size_t>(position)].base);
    // A position in the sorted menu, not an area code; BuildDumpAreaMenu reads it to choose where
    // to open.
    gMapSelected = static_cast<std::int16_t>(position);
    m_restart = true;
    layOutLines();
    redisplay(true);
}

// Lines keep their old look until each is next read or typed into.
void MemoryDump::chooseView(DumpView view) { m_view = view; }

void MemoryDump::confirmAddress(const std::string& box)
{
    if (!box.empty() && box.size() <= 8 && IsHexString(box)) {
        // The last digit becomes 0 so that the lines start on a multiple of 16: 1234F gives 12340,
        // a lone 7 gives 0. Empty, longer or non-hex text keeps the old address.
        std::string digits = box.substr(0, box.size() - 1) + "0";
        m_start = static_cast<std::uint32_t>(HexToDWord(digits));
    }
    layOutLines();
    redisplay(true);
}

void MemoryDump::requestClose()
{
    m_closeRequested = true;
    // A login may be running then, and pass looks at m_closeRequested only between its steps.
    if (m_relogin)
        gCancel = true;
}

bool MemoryDump::workDue() const
{
    return m_closeRequested || m_relogin || m_backToFirstArea || m_redisplay ||
           std::ranges::any_of(m_lines, [](const Line& line) { return line.needsReading || line.edited; });
}

std::string MemoryDump::clipboardText() const { return "\r\n" + header() + "\r\n" + m_text; }

} // namespace plclink
