// When the floating unlock button shows itself: while the controller's control word has a value
// with its unlocked bit clear, and not within a second of the last touch, which sends the unlock
// command.
#pragma once

#include <cstdint>
#include <optional>

namespace qel {
class TQelManager;
}

namespace monitor {

class UnlockGate {
public:
    static constexpr std::uint32_t kUnlockedBit = 0x400;
    static constexpr std::uint32_t kQuietMs = 1000;

    // At every refresh of a hidden button: true when it is to appear now.
    bool shouldShow(const qel::TQelManager* model, std::uint32_t nowMs);
    // The button was touched: the unlock command is queued and the quiet second begins.
    void touched(qel::TQelManager* model, std::uint32_t nowMs);

private:
    // Kept as the tick of the touch, not as a tick to wait for, so that the comparison is of an
    // elapsed time and holds across the wrap of the millisecond counter.
    std::optional<std::uint32_t> m_touchedAt;
};

} // namespace monitor
