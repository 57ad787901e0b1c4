/*
 * Holds the decisions of a message box without its widgets. A style number picks the colours and a
 * question flag, and the layout takes such a flag to place one button or three. The countdown is
 * started once and then ticked; dismissal reads nothing but its running flag.
 */
#include "monitor/core/dialogs/MsgBoxModel.h"

#include <algorithm>

namespace monitor {

namespace {
constexpr std::array<MsgStyle, 5> kStyles{{
    {0x000080, 0x0000FF, 0xFFFFFF, false}, // red
    {0x664000, 0xC88000, 0xFFFFFF, false}, // blue
    {0x316200, 0x61C100, 0xFFFFFF, false}, // green
    {0x316200, 0x61C100, 0xFFFFFF, true},  // green question
    {0x4080FF, 0x00FFFF, 0x000000, true},  // orange and yellow question
}};
} // namespace

const MsgStyle& msgStyle(int style) { return kStyles[static_cast<std::size_t>(std::clamp(style, 0, 4))]; }

std::array<MsgButtonPlace, 3> layoutMsgButtons(bool question, int clientWidth, int clientHeight)
{
    std::array<MsgButtonPlace, 3> places{};
    places[static_cast<int>(MsgButton::No)].visible = question;
    places[static_cast<int>(MsgButton::Ok)].visible = true;
    places[static_cast<int>(MsgButton::Cancel)].visible = question;
    const int shown = question ? 3 : 1;
    // Integer division drops the remainder: 550 / 3 gives 183, so one pixel stays uncovered at the
    // right edge.
    const int width = clientWidth / shown;
    int left = 0;
    for (auto& p : places) {
        if (!p.visible)
            continue;
        p.left = left;
        p.top = clientHeight - kMsgButtonHeight;
        p.width = width;
        p.height = kMsgButtonHeight;
        left += width;
    }
    return places;
}

void MsgCountdown::start(int seconds)
{
    m_count = seconds;
    // A negative count also runs, and its first tick closes.
    m_running = seconds != 0;
    m_interval = kFirstIntervalMs;
}

MsgCountdown::Tick MsgCountdown::tick()
{
    Tick t;
    // Built before the decrement, so start(2) shows 2, 1, 0 and the third tick closes.
    t.okText = "OK ( " + std::to_string(m_count) + " )";
    --m_count;
    if (m_count < 0) {
        m_running = false;
        t.close = true;
    }
    m_interval = kIntervalMs;
    return t;
}

MsgResult dismissResult(const MsgCountdown& countdown)
{
    return countdown.running() ? MsgResult::Ok : MsgResult::Close;
}

} // namespace monitor
