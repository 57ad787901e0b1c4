// The controller's system log ring and statistics block in RAM, as its run-time system keeps them:
// a 16-byte header (8 unused bytes, the write offset, the fill count), the entry ring, a 32-byte
// tail; and the 76-byte statistics block. The PC reads both with plain memory reads.
#pragma once
#include "sim/controller/services/MemoryModel.h"

namespace sim::controller {

inline constexpr std::uint32_t kLogHeaderSize = 16;
inline constexpr std::uint32_t kLogTailSize = 32;
inline constexpr std::uint32_t kStatisticsSize = 76;

// Writes the entry at the write offset, wrapping to the ring's start when it does not fit before
// its end, and moves the write offset (back to 0 at the ring's end) and the fill count on. False without a log in the map.
bool appendSystemLogEntry(MemoryModel& memory, const Bytes& entry);
// Empties the log: write offset and fill count 0.
void clearSystemLog(MemoryModel& memory);
// Zeroes the statistics block.
void clearStatistics(MemoryModel& memory);

} // namespace sim::controller
