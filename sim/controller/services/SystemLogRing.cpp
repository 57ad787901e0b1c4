/*
 * Keeps the log ring and the statistics block inside the simulated RAM, at the addresses the
 * memory layout gives. Write offset and fill count live only in the log's header in that RAM, so
 * an append reads them from there, stores the entry and then writes both back.
 */
#include "sim/controller/services/SystemLogRing.h"

namespace sim::controller {
namespace {

void writeHeader(MemoryModel& memory, std::uint32_t writeOffset, std::uint32_t fillCount)
{
    Bytes words;
    putLe32(words, writeOffset);
    putLe32(words, fillCount);
    memory.write(AreaCode::RamData, memory.layout().systemLogAddress + 8, words);
}

} // namespace

bool appendSystemLogEntry(MemoryModel& memory, const Bytes& entry)
{
    const MemoryLayout& m = memory.layout();
    // The size check also keeps the subtraction below from wrapping under 0, and leaves a ring of
    // at least one byte.
    if (m.systemLogAddress == 0 || m.systemLogSize <= kLogHeaderSize + kLogTailSize)
        return false;
    const std::uint32_t ring = m.systemLogSize - kLogHeaderSize - kLogTailSize;
    const auto header = memory.read(AreaCode::RamData, m.systemLogAddress + 8, 8);
    if (!header || entry.size() > ring)
        return false;
    std::uint32_t writeOffset = le32At(*header, 0);
    const std::uint32_t fillCount = le32At(*header, 4);
    // In a 100-byte ring, a 30-byte entry at offset 80 goes to offset 0 whole, never split.
    if (writeOffset + entry.size() > ring)
        writeOffset = 0;
    memory.write(AreaCode::RamData, m.systemLogAddress + kLogHeaderSize + writeOffset, entry);
    writeOffset += static_cast<std::uint32_t>(entry.size());
    if (writeOffset == ring)
        writeOffset = 0;
    // The fill count goes on past the ring's size, so the PC can tell that the ring has wrapped.
    writeHeader(memory, writeOffset, fillCount + static_cast<std::uint32_t>(entry.size()));
    return true;
}

void clearSystemLog(MemoryModel& memory)
{
    if (memory.layout().systemLogAddress != 0)
        writeHeader(memory, 0, 0);
}

void clearStatistics(MemoryModel& memory)
{
    if (memory.layout().statisticAddress != 0)
        memory.write(AreaCode::RamData, memory.layout().statisticAddress, Bytes(kStatisticsSize, 0));
}

} // namespace sim::controller
