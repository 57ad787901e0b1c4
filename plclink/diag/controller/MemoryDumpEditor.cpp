/*
 * Edits a fixed block of text in which a caret offset alone tells the line and the byte: offset /
 * 64 is the line, and the column from 14 on, divided by 3, is the cell. The sixteen records form a
 * ring whose m_top is the top line, so scrolling by one line reuses a single record. keyDown moves
 * the caret as a text box would, keyPress changes a byte, and keyUp then scrolls, skips gaps and
 * marks the line for writing. Reads come back through takeRead and reach the text with the next
 * redisplay that is not held back.
 */
#include "plclink/diag/controller/MemoryDumpEditor.h"

#include "plclink/link/base/HexText.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <algorithm>
#include <cctype>

namespace plclink {

namespace {

constexpr int kLineLength = 62;
// Column 60 is the low digit of the sixteenth byte, (60 - 14) / 3 = 15 with remainder 1; the ASCII
// view has its character one column earlier.
constexpr int kLastEditableHex = 15 * MemoryDumpEditor::kStride + 60;
constexpr int kLastEditableAsc = 15 * MemoryDumpEditor::kStride + 59;

} // namespace

std::string MemoryDumpEditor::addressText() const { return DWordToHex(m_start); }

int MemoryDumpEditor::lastEditable() const
{
    return m_view == DumpView::Asc ? kLastEditableAsc : m_view == DumpView::Hex ? kLastEditableHex : kTextLength - 1;
}

bool MemoryDumpEditor::editable(int position) const
{
    if (m_view == DumpView::Real)
        return true;
    const int column = position % kStride;
    if (position < 0 || position >= kTextLength || column < kFirstCell || column >= kLineLength)
        return false;
    // A cell is three columns wide. In the hex view column 17 is the high digit of byte 1, 18 its
    // low digit and 19 the gap; in the ASCII view only column 17 takes a character.
    const int inCell = (column - kFirstCell) % 3;
    return m_view == DumpView::Hex ? inCell < 2 : inCell == 0;
}

// A record that takes another address forgets what it read and drops its edit: nothing typed at
// one address is ever written to another.
void MemoryDumpEditor::moveLine(Line& line, std::uint32_t address)
{
    if (line.address != address) {
        line.address = address;
        line.edited = false;
        line.read = false;
        line.firstByte = false;
    }
    // Set for an unchanged address too, so laying the lines out again makes all of them due for a
    // fresh read, while an edit at the same address is kept.
    line.needsReading = true;
}

void MemoryDumpEditor::layOutLines()
{
    for (int k = 0; k < kLines; ++k)
        moveLine(lineAt(k), m_start + 16u * static_cast<std::uint32_t>(k));
}

void MemoryDumpEditor::reinitialise()
{
    for (int k = 0; k < kLines; ++k) {
        Line& line = lineAt(k);
        // Unlike moveLine this drops edits even when the address stays the same, so m_ticks can
        // start again from 0 without a stale editTick.
        line = Line{};
        line.address = m_start + 16u * static_cast<std::uint32_t>(k);
        line.shown = FormatDumpLine(line.address, nullptr, m_view);
    }
    m_restart = true;
    m_ticks = 0;
    redisplay(true);
}

void MemoryDumpEditor::begin()
{
    chooseArea(m_menu.initial);
    // The view is set before reinitialise, which formats the empty lines in it.
    m_view = DumpView::Hex;
    reinitialise();
}

void MemoryDumpEditor::redisplay(bool evenWhileTyping)
{
    m_type = DumpAreaName(*m_variant, m_start);
    // While typing holds the display back only the area name is renewed; the lines read meanwhile
    // wait in their records.
    if (m_holdOff != 0 && !evenWhileTyping)
        return;
    std::string text;
    for (int k = 0; k < kLines; ++k) {
        std::string line = lineAt(k).shown;
        // Every line must fill exactly 62 columns, or the caret arithmetic would point into the
        // wrong line.
        line.resize(kLineLength, ' ');
        text += line + "\r\n";
    }
    m_text = text;
}

void MemoryDumpEditor::tick500ms()
{
    // This is what keeps the display live: every half-second tick makes all lines due again.
    layOutLines();
    if (m_caret > lastEditable())
        m_caret = lastEditable();
    else if (m_caret % kStride <= 2)
        m_caret = m_caret - m_caret % kStride + kFirstCell;
}

void MemoryDumpEditor::keyDown(DumpKey key)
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
        // On the bottom line the caret stays put here, and keyUp decides about scrolling.
        if (m_caret + kStride < kTextLength)
            m_caret += kStride;
        break;
    case DumpKey::Left: m_caret = std::max(0, m_caret - 1); break;
    case DumpKey::Right: m_caret = std::min(kTextLength - 1, m_caret + 1); break;
    case DumpKey::Home: m_caret -= column; break;
    case DumpKey::End: m_caret += kLineLength - column; break;
    default: break;
    }
}

bool MemoryDumpEditor::keyPress(char typed)
{
    if (m_view == DumpView::Real || !editable(m_caret))
        return false;
    const int displayLine = m_caret / kStride;
    Line& line = lineAt(displayLine);
    // A line not yet read has no bytes to merge a digit into, and a later write would send the
    // other fifteen as well.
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
        // Only one half of the byte changes: F typed into 3A gives FA on the high digit and 3F on
        // the low one.
        byte = static_cast<std::uint8_t>(high ? (byte & 0x0F) | digit << 4 : (byte & 0xF0) | digit);
    } else {
        if (typed < 32 || typed > 126)
            return false;
        byte = static_cast<std::uint8_t>(typed);
    }
    line.shown = FormatDumpLine(line.address, &line.bytes, m_view);
    m_text.replace(static_cast<std::size_t>(displayLine * kStride), kLineLength, line.shown);
    ++m_caret;
    // The next 32 line reads, two rounds of the sixteen lines, count this down before the text is
    // refreshed again.
    m_holdOff = kHoldOffReads;
    return true;
}

void MemoryDumpEditor::keyUp(DumpKey key)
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
        // The write is queued here, on the key's release; keyPress alone changes only the bytes
        // and the text.
        takeAsEdited();
        moveRight();
        break;
    }
}

void MemoryDumpEditor::takeAsEdited()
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
    m_status = kDumpWriting;
}

void MemoryDumpEditor::stepRight()
{
    while (m_caret < lastEditable() && !editable(m_caret))
        ++m_caret;
}

void MemoryDumpEditor::moveRight()
{
    if (m_caret > lastEditable())
        scrollDown();
    stepRight();
}

void MemoryDumpEditor::moveLeft()
{
    if (m_caret < kFirstCell)
        scrollUp();
    // Going left from column 13 of the second line, offset 77, ends at offset 60, the last digit
    // of the line above.
    while (m_caret > kFirstCell && !editable(m_caret))
        --m_caret;
}

void MemoryDumpEditor::click(int caret)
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

void MemoryDumpEditor::scrollDown()
{
    m_start += 16;
    Line& old = lineAt(0);
    // The top record becomes the bottom one: with the start going from 1000 to 1010 hex it moves
    // from 1000 to 1100, and the other fifteen keep their bytes. It has to be fetched before m_top
    // changes, since lineAt counts from there.
    moveLine(old, m_start + 240);
    old.shown = FormatDumpLine(old.address, nullptr, m_view);
    m_top = (m_top + 1) % kLines;
    m_caret = lastEditable();
    redisplay(true);
}

void MemoryDumpEditor::scrollUp()
{
    m_start -= 16;
    Line& old = lineAt(kLines - 1);
    moveLine(old, m_start);
    old.shown = FormatDumpLine(old.address, nullptr, m_view);
    m_top = (m_top + kLines - 1) % kLines;
    m_caret = kFirstCell;
    redisplay(true);
}

void MemoryDumpEditor::scrollPage(int direction)
{
    // Sixteen lines of 16 bytes make a page, so no record keeps its address and unsent edits are
    // dropped.
    m_start += static_cast<std::uint32_t>(256 * direction);
    layOutLines();
    for (Line& line : m_lines)
        line.shown = FormatDumpLine(line.address, nullptr, m_view);
    m_restart = true;
    m_caret = kFirstCell;
    redisplay(true);
}

void MemoryDumpEditor::chooseArea(int position)
{
    if (position < 0 || position >= static_cast<int>(m_menu.entries.size()))
        return;
    m_start = m_menu.entries[static_cast<std::size_t>(position)].base;
    // Remembered globally, so that the next menu can open at this position.
    gMapSelected = static_cast<std::int16_t>(position);
    m_restart = true;
    layOutLines();
    redisplay(true);
}

// The lines keep their old text until they are read again, and takeRead then formats them in the
// new view.
void MemoryDumpEditor::chooseView(DumpView view) { m_view = view; }

void MemoryDumpEditor::confirmAddress(const std::string& box)
{
    if (!box.empty() && box.size() <= 8 && IsHexString(box)) {
        // The last digit becomes 0 so that lines start on a multiple of 16: "1234F" gives 12340.
        // Text that is empty, too long or not hex leaves the start where it was.
        std::string digits = box.substr(0, box.size() - 1) + "0";
        m_start = HexToDWord(digits);
    }
    layOutLines();
    redisplay(true);
}

bool MemoryDumpEditor::linesDue() const
{
    return std::ranges::any_of(m_lines, [](const Line& line) { return line.needsReading || line.edited; });
}

bool MemoryDumpEditor::takeRestart()
{
    const bool restart = m_restart;
    m_restart = false;
    return restart;
}

void MemoryDumpEditor::takeRead(Line& line, std::span<const std::uint8_t> data)
{
    // A short answer leaves the line unread: its cells show "??" and take no keys.
    line.read = data.size() >= line.bytes.size();
    if (line.read)
        std::copy_n(data.begin(), line.bytes.size(), line.bytes.begin());
    line.shown = FormatDumpLine(line.address, line.read ? &line.bytes : nullptr, m_view);
}

void MemoryDumpEditor::showReading()
{
    if (m_holdOff == 0)
        m_status = kDumpReading;
    else
        --m_holdOff;
}

std::string MemoryDumpEditor::clipboardText() const { return "\r\n" + header() + "\r\n" + m_text; }

} // namespace plclink
