// The memory window's editor without widgets: sixteen line records on the screen's text, the caret
// and its keys, the cells typed in, scrolling and the choice of area, address and view. Which line is
// read or written next, and when, is the pass over the link's (MemoryDump).
#pragma once
#include "plclink/diag/controller/MemoryDumpAreas.h"
#include "plclink/diag/controller/MemoryDumpLines.h"
#include "plclink/link/base/Address.h"
#include "plclink/link/base/LinkState.h"

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace plclink {

enum class DumpKey { Up, Down, Left, Right, Home, End, PageUp, PageDown, Enter, Other };

// What the window's status field shows: a line being read, typed into, and sent.
inline constexpr char kDumpReading[] = "Reading";
inline constexpr char kDumpWriting[] = "Writing";
inline constexpr char kDumpSending[] = " > > > ";
inline constexpr const char* kDumpStatusTexts[] = {kDumpReading, kDumpWriting, kDumpSending};

class MemoryDumpEditor {
public:
    static constexpr int kLines = 16;
    static constexpr int kStride = 64; // a line and its CR LF
    static constexpr int kTextLength = kLines * kStride;
    static constexpr int kFirstCell = 14;
    static constexpr int kHoldOffReads = 32;

    // The areas are named in the variant the program has at each display.
    explicit MemoryDumpEditor(const ProtocolVariant& variant) : m_variant(&variant) {}

    // Events of the window.
    void tick500ms();
    void keyDown(DumpKey key);
    // A typed character; true when it changed the text.
    bool keyPress(char typed);
    void keyUp(DumpKey key);
    // The caret where the text box put it on a click.
    void click(int caret);
    void chooseArea(int position);
    void chooseView(DumpView view);
    void scrollPage(int direction); // +1 Page Down / "+", -1 Page Up / "-"
    // The OK button and Enter in the address box.
    void confirmAddress(const std::string& box);
    std::string clipboardText() const;

    const std::string& text() const { return m_text; }
    int caret() const { return m_caret; }
    std::string addressText() const;
    const std::string& typeText() const { return m_type; }
    const std::string& status() const { return m_status; }
    DumpView view() const { return m_view; }
    const DumpAreaMenu& areaMenu() const { return m_menu; }
    Address startAddress() const { return m_start; }
    static std::string header() { return DumpHeader(); }

protected:
    struct Line {
        std::uint32_t address = 0;
        bool needsReading = true;
        bool edited = false;
        bool read = false; // bytes hold what was read at this address, with the cells typed since
        DumpBytes bytes{};
        bool firstByte = false;
        std::int32_t editTick = 0;
        std::string shown;
    };

    // What the pass over the link works with.
    void setAreaMenu(DumpAreaMenu menu) { m_menu = std::move(menu); }
    // The menu's initial area in the hex view, every line unread.
    void begin();
    void reinitialise();
    void redisplay(bool evenWhileTyping);
    void countTick() { ++m_ticks; }
    std::int32_t ticks() const { return m_ticks; }
    // A record by its place in the ring, not on the screen.
    Line& record(int index) { return m_lines[static_cast<std::size_t>(index)]; }
    bool linesDue() const;
    // True once after the lines were laid out anew: the pass starts again from the first record.
    bool takeRestart();
    // The bytes a read gave at the line's address; a short answer leaves it unread.
    void takeRead(Line& line, std::span<const std::uint8_t> data);
    // "Reading" unless typing holds the reads' status back.
    void showReading();
    void setStatus(std::string status) { m_status = std::move(status); }

private:
    const ProtocolVariant* m_variant;
    int lastEditable() const;
    bool editable(int position) const;
    Line& lineAt(int displayLine) { return m_lines[static_cast<std::size_t>((m_top + displayLine) % kLines)]; }
    void moveLine(Line& line, std::uint32_t address);
    void layOutLines();
    void scrollDown();
    void scrollUp();
    void moveRight();
    void moveLeft();
    void stepRight();
    void takeAsEdited();

    DumpAreaMenu m_menu;
    std::array<Line, kLines> m_lines{};
    std::string m_text = std::string(kTextLength, ' ');
    int m_caret = kFirstCell;
    Address m_start = 0;
    int m_top = 0;
    std::int32_t m_ticks = 0;
    int m_holdOff = 0;
    bool m_restart = false;
    DumpView m_view = DumpView::Hex;
    std::string m_type;
    std::string m_status;
};

} // namespace plclink
