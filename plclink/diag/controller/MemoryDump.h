// The live memory viewer and editor without widgets: the editor's sixteen lines read over the link
// over and over, a line written back when the engineer has typed into it and paused. The window
// forwards its keys, clicks, menus and timer ticks here and shows text(), caret() and the labels
// afterwards.
#pragma once
#include "plclink/diag/controller/MemoryDumpEditor.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/context/LinkContext.h"

#include <cstdint>
#include <functional>
#include <memory>

namespace plclink {

class MemoryDump : public MemoryDumpEditor {
public:
    static constexpr int kWriteDelayTicks = 7;
    static constexpr int kStallTicks = 30;

    explicit MemoryDump(const ProtocolVariant& variant) : MemoryDumpEditor(variant) {}

    // Logs in, builds the area menu and lays the lines out; false after the warning when the login
    // fails (the window is then not shown). The session goes over the link until its logout.
    bool open(const LinkContext& link);
    // One pass of the loop; processEvents lets the window handle its events. False when the loop
    // has ended (after the logout when it was logged in).
    bool pass(const std::function<void()>& processEvents);

    void tick100ms();
    void requestClose();
    bool closeRequested() const { return m_closeRequested; }
    // A line to read or write, or a flag for the loop: the next pass has work to do.
    bool workDue() const;
    bool reloginPending() const { return m_relogin; }

private:
    MemoryArea areaCode(std::uint32_t address) const;
    bool readLine(Line& line);
    bool writeLine(Line& line);
    bool login();
    void endLoop();
    void relogin();
    void returnToFirstArea();
    void serviceLine(Line& line);
    void writeEditedLine(Line& line);
    void readDueLine(Line& line);

    std::unique_ptr<LinkContext> m_link;
    int m_current = 0;
    int m_stall = 0;
    bool m_closeRequested = false;
    bool m_relogin = false;
    bool m_backToFirstArea = false;
    bool m_redisplay = false;
    bool m_loggedIn = false;
};

} // namespace plclink
