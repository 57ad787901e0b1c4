/*
 * Uses a fixed array as a circle, with a read index, a write index and a count. The two indexes
 * are equal both when the ring is empty and when it is full, so the count alone tells these apart.
 * There is no lock, so pushes and pops must not run at the same time.
 */
#include "plclink/link/can/VciRxRing.h"

#include "plclink/link/base/ModuleStateReset.h"

namespace plclink {

namespace {
std::array<VciRxMessage, kVciRxRingSlots> gVciRxRing{};
std::size_t gVciRxReadIndex = 0;
std::size_t gVciRxWriteIndex = 0;
std::size_t gVciRxCount = 0;

const ModuleStateReset s_reset{StateLayer::Link, ClearVciRxRing};

} // namespace

int PushVciRxMessage(const VciRxMessage& message)
{
    gVciRxRing[gVciRxWriteIndex] = message;
    gVciRxWriteIndex = (gVciRxWriteIndex + 1) % kVciRxRingSlots;
    if (gVciRxCount == kVciRxRingSlots)
        gVciRxReadIndex = (gVciRxReadIndex + 1) % kVciRxRingSlots; // the oldest was just overwritten
    else
        ++gVciRxCount;
    return static_cast<int>(gVciRxCount);
}

bool PopVciRxMessage(VciRxMessage& message)
{
    if (gVciRxCount == 0)
        return false;
    message = gVciRxRing[gVciRxReadIndex];
    gVciRxReadIndex = (gVciRxReadIndex + 1) % kVciRxRingSlots;
    --gVciRxCount;
    return true;
}

int VciRxCount() { return static_cast<int>(gVciRxCount); }

void ClearVciRxRing()
{
    // The slots keep their old contents, but with a count of zero none of them can be popped.
    gVciRxReadIndex = 0;
    gVciRxWriteIndex = 0;
    gVciRxCount = 0;
}

} // namespace plclink
