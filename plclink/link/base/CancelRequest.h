// The user's request that the operation under way stop: a window's Cancel, the close of the main
// window or a dialog that is refused sets it while the operation processes events, and the
// operation's loops end at their next look.
#pragma once

namespace plclink {

class CancelRequest {
public:
    void request() { m_requested = true; }
    void clear() { m_requested = false; }
    // Puts back what a step that must run regardless (the logout) found.
    void set(bool requested) { m_requested = requested; }
    bool requested() const { return m_requested; }

    friend bool operator==(const CancelRequest&, const CancelRequest&) = default;

private:
    bool m_requested = false;
};

} // namespace plclink
