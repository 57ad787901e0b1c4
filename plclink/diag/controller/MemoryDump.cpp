/*
 * Keeps sixteen lines of controller memory live on the screen. After open has copied the link
 * context, logged in and laid the lines out, the window calls pass until it returns false. Each
 * pass serves one line record: an edited one is written once typing has rested, another is read
 * when it is due. Timer ticks and the close request mostly set counters and flags, and pass acts
 * on them between two lines, so reads and writes do not overlap.
 */
#include "plclink/diag/controller/MemoryDump.h"

#include "plclink/image/files/MemoryMap.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/feedback/BusyHold.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/protocol/Requests.h"
#include "plclink/link/services/ControllerServices.h"
#include "plclink/link/services/MemoryServices.h"

namespace plclink {

namespace {

constexpr int kFirstArea = 0; // of the area menu
constexpr std::int16_t kNoService = 50;
constexpr std::int16_t kWrongPassword = 112;

void warnFor(Feedback& feedback, std::int16_t status)
{
    if (status == kNoService)
        feedback.showWarning("Not supported by this runtime system");
    else if (status == kWrongPassword)
        feedback.showWarning("Wrong password");
    else
        feedback.showWarning("Communication error");
}

} // namespace

bool MemoryDump::login()
{
    ByteArray response;
    return ConnectToController(*m_link, response) && SendPassword(*m_link);
}

bool MemoryDump::open(const LinkContext& link)
{
    m_link = std::make_unique<LinkContext>(link);
    // The menu has to be in place before begin, which starts at the menu's initial entry.
    setAreaMenu(BuildDumpAreaMenu(m_link->variant));
    m_closeRequested = false;
    if (!login()) {
        link.feedback.showWarning("Communication error");
        m_loggedIn = false;
        return false;
    }
    begin();
    m_loggedIn = true;
    return true;
}

bool MemoryDump::pass(const std::function<void()>& processEvents)
{
    if (m_closeRequested) {
        endLoop();
        return false;
    }
    if (!m_loggedIn)
        return false;
    processEvents();
    m_stall = 0;
    if (m_relogin)
        relogin();
    if (takeRestart())
        m_current = 0;
    if (m_backToFirstArea)
        returnToFirstArea();
    // m_current counts places in the ring, not lines of the screen, so all sixteen records get
    // their turn wherever scrolling has put the top line.
    serviceLine(record(m_current));
    m_current = (m_current + 1) % kLines;
    if (m_redisplay) {
        m_redisplay = false;
        redisplay(false);
    }
    return true;
}

void MemoryDump::endLoop()
{
    ByteArray response;
    // A failed read or write has already cleared m_loggedIn, and then no logout is sent.
    if (m_loggedIn)
        LogoutFromController(*m_link, response);
    m_closeRequested = false;
}

void MemoryDump::relogin()
{
    BusyPointer pointer(m_link->feedback);
    ByteArray response;
    // A close asked for meanwhile leaves the link as it is: the next pass ends the loop.
    if (!m_closeRequested)
        m_loggedIn = LogoutFromController(*m_link, response);
    if (!m_closeRequested)
        m_loggedIn = login();
    if (m_loggedIn)
        m_relogin = false;
}

void MemoryDump::returnToFirstArea()
{
    chooseArea(kFirstArea);
    reinitialise();
    m_backToFirstArea = false;
}

// An edited line waits for the engineer's pause and is not read meanwhile, so the edit stays shown.
void MemoryDump::serviceLine(Line& line)
{
    if (line.edited) {
        // Each release of a typing key renews editTick, so the pause counts from the last one: an
        // edit at tick 100 is written from tick 108 on.
        if (ticks() - line.editTick > kWriteDelayTicks)
            writeEditedLine(line);
    } else if (line.needsReading) {
        readDueLine(line);
    }
}

void MemoryDump::writeEditedLine(Line& line)
{
    setStatus(kDumpSending);
    m_loggedIn = writeLine(line);
    if (m_loggedIn)
        line.edited = false;
    else
        m_closeRequested = true;
}

void MemoryDump::readDueLine(Line& line)
{
    m_loggedIn = readLine(line);
    if (m_loggedIn) {
        m_redisplay = true;
        line.needsReading = false;
    } else {
        m_closeRequested = true;
    }
    showReading();
}

MemoryArea MemoryDump::areaCode(std::uint32_t address) const
{
    MemoryArea code = maRuntimeSystem;
    const bool known = FindAreaOfAddress(m_link->variant, address, code);
    // In debug mode an address outside the map keeps the code found above instead of becoming
    // maUnknownArea.
    return known || gDebugMode ? code : maUnknownArea;
}

bool MemoryDump::readLine(Line& line)
{
    // While a new login is pending nothing is sent. Reporting success keeps the caller from asking
    // for a close.
    if (m_relogin)
        return true;
    const MemoryArea code = areaCode(line.address);
    ByteArray data;
    std::int16_t status = 0;
    // An address in no area is read as RAM data; writeLine passes the unknown code on unchanged.
    if (!DumpMemory(*m_link, line.address, code == maUnknownArea ? maRamData : code, data, 16, status)) {
        if (status == kNoService)
            m_backToFirstArea = true;
        warnFor(m_link->feedback, status);
        return false;
    }
    takeRead(line, data);
    return true;
}

bool MemoryDump::writeLine(Line& line)
{
    MemoryArea code = areaCode(line.address);
    if (m_relogin)
        return true;
    std::int16_t status = 0;
    const bool written = ModifyMemory(*m_link, line.address, code, line.bytes, 16, line.firstByte, status);
    line.firstByte = false;
    if (written)
        return true;
    warnFor(m_link->feedback, status);
    // A missing write service does not end the session: the result stays true and the next pass
    // goes back to the first area.
    if (status != kNoService)
        return false;
    m_backToFirstArea = true;
    return true;
}

void MemoryDump::tick100ms()
{
    countTick();
    // pass sets m_stall back to 0, so only a pass that hangs or stays away lets it grow; the 31st
    // tick in a row asks for a new login.
    if (++m_stall > kStallTicks) {
        m_relogin = true;
        m_stall = 0;
    }
}

void MemoryDump::requestClose()
{
    m_closeRequested = true;
    if (m_relogin && m_link)
        m_link->cancel.request();
}

bool MemoryDump::workDue() const
{
    return m_closeRequested || m_relogin || m_backToFirstArea || m_redisplay || linesDue();
}

} // namespace plclink
