/*
 * Turns zone changes of the watched parameters into list entries and pop-ups. check() compares a
 * parameter's zone with the one remembered in its watch entry and passes a new one to AddEvent and
 * AddPopup, whose queues drop their oldest entry when full. The paging functions hold no state and
 * work on row indexes alone.
 */
#include "monitor/pages/frame/EventWatcher.h"

#include "monitor/pages/frame/ClockText.h"
#include "qel/model/ModelText.h"
#include "qel/model/Qelmanager.h"

#include <algorithm>

namespace monitor {

PopupLook popupLook(std::uint32_t color)
{
    if (color == qel::ZONE_COLOR_GREEN)
        return {1, 2};
    return {0, 3};
}

int eventsPageUp(int first, int rows) { return std::max(first - std::max(rows, 1), 0); }

// With 18 rows and 40 events the top goes from 0 to 18, then to 22, and stays there; with 10
// events, 10 - 18 is negative and the outer max keeps the top at 0.
int eventsPageDown(int first, int rows, int eventCount)
{
    const int r = std::max(rows, 1);
    // The last screen is a full one; a page down never moves up.
    return std::max(first, std::min(first + r, eventCount - r));
}

std::string eventsPagingText(int first, int rows, int eventCount)
{
    if (eventCount < 2)
        return {};
    const int last = first + std::min(rows, eventCount - first);
    return "Показаны с " + std::to_string(first + 1) + " по " + std::to_string(last) + " из " +
           std::to_string(eventCount);
}

EventWatcher::EventWatcher(const qel::TQelManager& model, TimeText timeText)
    : m_popupsEnabled(model.MsgEnabled), m_timeText(timeText ? std::move(timeText) : TimeText(&currentTimeText))
{
    // The list keeps bare pointers, so the parameters must outlive the watcher.
    for (const qel::TQelParam* p : model.GetExtraParams(qel::epMessages))
        m_watchList.push_back({p, -1});
}

void EventWatcher::check()
{
    for (stc_obj_zone& watched : m_watchList) {
        const qel::TQelParam& p = *watched.Param;
        if (!p.Valid) {
            // Forgetting the zone makes a parameter that turns valid again in the same zone count
            // as entering it anew.
            watched.LastZone = -1;
            continue;
        }
        // Past its receive time-out a value keeps no zone until the next one arrives; that is
        // the same value waiting for its refresh, not a zone left, so it logs nothing again.
        if (p.ZoneIndex < 0 || p.ZoneIndex == watched.LastZone)
            continue;
        // Remembered before the tests below, so a zone without text or pop-up is dealt with once,
        // not at each check.
        watched.LastZone = p.ZoneIndex;
        const qel::stc_zone* zone = p.GetZone(p.ZoneIndex);
        if (!zone)
            continue;
        if (!qel::trimBlanks(zone->EventText).empty())
            AddEvent(p.Name, zone->EventText, zone->Color);
        // Independent of the text test: a zone with blank text is not listed, yet can still pop
        // up.
        if (zone->Msg == 1)
            AddPopup(p.Name, zone->EventText, zone->Color);
    }
}

void EventWatcher::AddEvent(const std::string& name, const std::string& text, std::uint32_t color)
{
    m_events.push_front({m_timeText(), name, text, color});
    if (m_events.size() > kMaxEvents)
        m_events.pop_back();
}

void EventWatcher::AddPopup(const std::string& name, const std::string& text, std::uint32_t color)
{
    m_popups.push_back({{}, name, text, color});
    if (m_popups.size() > kMaxPopups)
        m_popups.pop_front();
}

std::optional<stc_event> EventWatcher::takePopup()
{
    if (m_popups.empty())
        return std::nullopt;
    stc_event first = std::move(m_popups.front());
    m_popups.pop_front();
    return first;
}

} // namespace monitor
