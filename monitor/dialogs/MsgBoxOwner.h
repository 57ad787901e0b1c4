// What the message box asks of the window that owns it: the main form refreshes its file page on
// every second of the box's countdown.
#pragma once

namespace monitor {

class MsgBoxOwner {
public:
    virtual ~MsgBoxOwner() = default;
    virtual void RefreshFilePage() = 0;
};

} // namespace monitor
