// The live memory viewer and editor without widgets: sixteen lines of sixteen bytes read over and
// over, a line written back when the engineer has typed into it and paused. The window forwards its
// keys, clicks, menus and timer ticks here and shows text(), caret() and the labels afterwards.
#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace plclink {

enum class DumpView { Hex, Asc, Real };

struct DumpAreaEntry {
    std::int16_t code = 0;
    double base = 0;
    std::string name;
    bool visible = true;
};

// The eleven area entries of the current memory map, sorted by base (equal bases in table order),
// and the position to open at.
struct DumpAreaMenu {
    std::vector<DumpAreaEntry> entries;
    int initial = 0;
};
DumpAreaMenu BuildDumpAreaMenu();
// "0001 0000 : Runtime System".
std::string DumpAreaMenuText(const DumpAreaEntry& entry);
// The name of the area holding the address, "?" for none.
std::string DumpAreaName(double address);

using DumpBytes = std::array<std::uint8_t, 16>;
// One line of the display: the address and sixteen cells in the view; cells are "??" when not read.
std::string FormatDumpLine(std::uint32_t address, const DumpBytes* bytes, DumpView view);

enum class DumpKey { Up, Down, Left, Right, Home, End, PageUp, PageDown, Enter, Other };

class MemoryDump {
public:
    static constexpr int kLines = 16;
    static constexpr int kStride = 64;      // a line and its CR LF
    static constexpr int kTextLength = kLines * kStride;
    static constexpr int kFirstCell = 14;
    static constexpr int kHoldOffReads = 32;
    static constexpr int kWriteDelayTicks = 7;
    static constexpr int kStallTicks = 30;

    // Logs in, builds the area menu and lays the lines out; false after the warning when the login
    // fails (the window is then not shown).
    bool open();
    // One pass of the loop; processEvents lets the window handle its events. False when the loop
    // has ended (after the logout when it was logged in).
    bool pass(const std::function<void()>& processEvents);

    // Events of the window.
    void tick100ms();
    void tick500ms();
    void keyDown(DumpKey key);
    // A typed character; true when it changed the text.
    bool keyPress(char typed);
    void keyUp(DumpKey key);
    // The caret where the text box put it on a click.
    void click(int caret);
    void chooseArea(int position);
    void chooseView(DumpView view);
    void scrollPage(int direction);  // +1 Page Down / "+", -1 Page Up / "-"
    // The OK button and Enter in the address box.
    void confirmAddress(const std::string& box);
    void requestClose();
    std::string clipboardText() const;

    const std::string& text() const { return m_text; }
    int caret() const { return m_caret; }
    std::string addressText() const;
    const std::string& typeText() const { return m_type; }
    const std::string& status() const { return m_status; }
    DumpView view() const { return m_view; }
    const DumpAreaMenu& areaMenu() const { return m_menu; }
    double startAddress() const { return m_start; }
    bool closeRequested() const { return m_closeRequested; }
    // A line to read or write, or a flag for the loop: the next pass has work to do.
    bool workDue() const;
    bool reloginPending() const { return m_relogin; }
    static std::string header();

private:
    struct Line {
        std::uint32_t address = 0;
        bool needsReading = true;
        bool edited = false;
        bool read = false;  // bytes hold what was read at this address, with the cells typed since
        DumpBytes bytes{};
        bool firstByte = false;
        std::int32_t editTick = 0;
        std::string shown;
    };

    int lastEditable() const;
    bool editable(int position) const;
    Line& lineAt(int displayLine) { return m_lines[static_cast<std::size_t>((m_top + displayLine) % kLines)]; }
    void moveLine(Line& line, std::uint32_t address);
    void layOutLines();
    void reinitialise();
    void redisplay(bool evenWhileTyping);
    void scrollDown();
    void scrollUp();
    void moveRight();
    void moveLeft();
    void stepRight();
    void takeAsEdited();
    std::int16_t areaCode(std::uint32_t address) const;
    bool readLine(Line& line);
    bool writeLine(Line& line);
    bool login();

    DumpAreaMenu m_menu;
    std::array<Line, kLines> m_lines{};
    std::string m_text = std::string(kTextLength, ' ');
    int m_caret = kFirstCell;
    std::uint32_t m_start = 0;
    int m_current = 0;
    int m_top = 0;
    std::int32_t m_ticks = 0;
    int m_stall = 0;
    int m_holdOff = 0;
    bool m_closeRequested = false;
    bool m_relogin = false;
    bool m_restart = false;
    bool m_backToFirstArea = false;
    bool m_redisplay = false;
    bool m_loggedIn = false;
    DumpView m_view = DumpView::Hex;
    std::string m_type;
    std::string m_status;
};

} // namespace plclink
