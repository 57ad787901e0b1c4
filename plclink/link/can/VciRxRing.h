// The receive ring of the second-generation VCI path: filled by the CAN settings window's receive
// event, emptied by the CAN receive path.
#pragma once
#include <array>
#include <cstdint>

namespace plclink {

struct VciRxMessage {
    std::uint32_t Value1 = 0; // as the wrapper's read gives them; nobody reads them
    std::uint32_t Value2 = 0;
    std::int16_t Length = 0; // 0..8
    std::array<std::uint8_t, 8> Data{};
};

inline constexpr std::size_t kVciRxRingSlots = 200;

// Queues the message. A full ring drops its oldest message, so a reader always gets the newest
// 200 in order. Returns the number waiting.
int PushVciRxMessage(const VciRxMessage& message);
// The oldest waiting message; false when none waits.
bool PopVciRxMessage(VciRxMessage& message);
int VciRxCount();
void ClearVciRxRing();

} // namespace plclink
