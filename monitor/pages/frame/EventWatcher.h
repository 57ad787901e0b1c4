// The event watcher apart from its page: the parameters marked for events with the zone each was
// last seen in, the list of the newest events and the queue of pop-ups waiting to be shown.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace qel {
class TQelManager;
class TQelParam;
} // namespace qel

namespace monitor {

struct stc_event {
    std::string Time; // local time of logging; empty for a pop-up
    std::string Name;
    std::string Text; // the zone's event text as configured
    std::uint32_t Color = 0;
    friend bool operator==(const stc_event&, const stc_event&) = default;
};

struct stc_obj_zone {
    // The parameter itself: two parameters may share one name.
    const qel::TQelParam* Param = nullptr;
    std::int32_t LastZone = -1; // -1 while the parameter was not valid
};

// How a pop-up shows: the green of a quiet zone briefly in its own style, anything else longer.
struct PopupLook {
    int style = 0;
    int seconds = 0;
    friend bool operator==(const PopupLook&, const PopupLook&) = default;
};
PopupLook popupLook(std::uint32_t color);

// The paging of the events list by whole screens: first is the index of the top event shown,
// rows the number of event rows that fit.
int eventsPageUp(int first, int rows);
int eventsPageDown(int first, int rows, int eventCount);
// "Показаны с 1 по 18 из 40" in grid rows, the header not counted; empty for fewer than two events.
std::string eventsPagingText(int first, int rows, int eventCount);

class EventWatcher {
public:
    static constexpr int kIntervalMs = 100;
    static constexpr std::size_t kMaxEvents = 100;
    static constexpr std::size_t kMaxPopups = 10;

    using TimeText = std::function<std::string()>;

    // The watched parameters and whether pop-ups show are fixed here; timeText gives the time
    // of an event (the current local time unless a test fixes it).
    explicit EventWatcher(const qel::TQelManager& model, TimeText timeText = {});

    // One look at every watched parameter: a zone entered logs its event and queues its pop-up.
    void check();

    void AddEvent(const std::string& name, const std::string& text, std::uint32_t color);
    void AddPopup(const std::string& name, const std::string& text, std::uint32_t color);
    void ClearEvents() { m_events.clear(); }
    void ClearPopups() { m_popups.clear(); }
    // The oldest waiting pop-up, out of the queue.
    std::optional<stc_event> takePopup();

    // Newest first.
    const std::deque<stc_event>& events() const { return m_events; }
    // Oldest first.
    const std::deque<stc_event>& popups() const { return m_popups; }
    const std::vector<stc_obj_zone>& WatchList() const { return m_watchList; }
    bool PopupsEnabled() const { return m_popupsEnabled; }

private:
    std::vector<stc_obj_zone> m_watchList;
    std::deque<stc_event> m_events;
    std::deque<stc_event> m_popups;
    bool m_popupsEnabled;
    TimeText m_timeText;
};

} // namespace monitor
