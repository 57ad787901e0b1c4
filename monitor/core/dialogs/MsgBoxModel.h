// The message box's look and behaviour apart from its widgets: the five colour styles, the
// placement of its answer buttons and the countdown of its automatic close.
#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace monitor {

// Modal results of the box; callers act on Ok only.
enum class MsgResult : int { Ok = 1, Cancel = 2, No = 7, Close = 8 };

struct MsgStyle {
    std::uint32_t dark; // TColor, 0x00BBGGRR
    std::uint32_t light;
    std::uint32_t text;
    bool question; // "Нет", "Да", "Отмена" instead of "OK"
};

// Styles 0..4; any other number is taken as the nearest of them.
const MsgStyle& msgStyle(int style);

enum class MsgButton { No, Ok, Cancel };

struct MsgButtonPlace {
    bool visible = false;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// The visible buttons share the client width in the order No, Ok, Cancel along the bottom.
std::array<MsgButtonPlace, 3> layoutMsgButtons(bool question, int clientWidth, int clientHeight);

inline constexpr int kMsgButtonHeight = 56;

// The automatic close: the first tick comes 1 ms after the box is shown, the following ones
// every second; the tick that shows "OK ( 0 )" closes the box with Ok.
class MsgCountdown {
public:
    static constexpr int kFirstIntervalMs = 1;
    static constexpr int kIntervalMs = 1000;

    // Seconds 0: no countdown.
    void start(int seconds);
    bool running() const { return m_running; }
    int intervalMs() const { return m_interval; }

    struct Tick {
        std::string okText;
        bool close = false;
    };
    Tick tick();

private:
    int m_count = 0;
    int m_interval = kFirstIntervalMs;
    bool m_running = false;
};

// Leaving the box without one of its buttons (Escape, the window manager's close) counts as its
// close box, unless the countdown runs: the box was about to close with Ok by itself.
MsgResult dismissResult(const MsgCountdown& countdown);

} // namespace monitor
