/*
 * Moves a read position through a ring of log entries in two ways, both working on the offsets
 * that takeHeader stores. A full reading calls startFull and then advanceFull after each entry; a
 * following calls followFromHeader and then advanceNew. The caller does the transfers and passes
 * in each entry's length.
 */
#include "plclink/diag/log/LogRingPosition.h"

#include <algorithm>
#include <limits>

namespace plclink {

namespace {

constexpr std::int32_t kFillCountLead = 7;

} // namespace

bool LogRingPosition::takeHeader(ByteView header, std::int64_t ringSize)
{
    if (header.size() < static_cast<std::size_t>(kHeaderSize))
        return false;
    const std::int32_t writeOffset = ReadDWordLE(header.subspan(8));
    const std::int32_t fillCount = ReadDWordLE(header.subspan(12));
    if (ringSize < kLongestEntry || writeOffset < 0 || writeOffset >= ringSize || fillCount < 0)
        return false;
    m_ringSize = ringSize;
    m_writeOffset = writeOffset;
    m_fillCount = fillCount;
    // Bounded by the ring: a wrapped one holds fewer bytes than were ever written into it, and a
    // count from a fill count near 2^31 would run past its word.
    m_progress = std::min<std::int64_t>(fillCount, ringSize) - kFillCountLead;
    return true;
}

bool LogRingPosition::startFull()
{
    m_wrappedRound = false;
    // An upper bound that ends the reading even if the lengths never meet the write offset: a ring
    // of 1024 bytes allows 128 entries.
    m_entriesLeft = m_ringSize / kShortestEntry;
    if (m_fillCount == 0) {
        m_progress = 0;
        m_readPos = 0;
        return false;
    }
    m_readPos = wrapped() ? m_writeOffset : 0;
    return true;
}

bool LogRingPosition::advanceFull(std::int32_t length)
{
    m_readPos += length;
    m_progress += length;
    --m_entriesLeft;
    bool newest = false;
    if (!wrapped()) {
        newest = m_readPos >= m_fillCount || m_readPos >= m_ringSize;
    } else {
        if (m_readPos >= m_ringSize) {
            m_readPos = 0;
            m_wrappedRound = true;
        }
        // A wrapped reading starts at the write offset, so being at or past it means the end only
        // after the jump to 0.
        newest = m_wrappedRound && m_readPos >= m_writeOffset;
    }
    return newest || m_entriesLeft <= 0;
}

void LogRingPosition::followFromHeader()
{
    if (!wrapped() && m_readPos > m_writeOffset)
        m_readPos = 0;
}

bool LogRingPosition::advanceNew(std::int32_t length)
{
    // Across the ring's end, size 1024, read position 1016 and write offset 8 give 8 + 8 = 16
    // bytes.
    const std::int64_t distance =
        m_writeOffset >= m_readPos ? m_writeOffset - m_readPos : m_ringSize - m_readPos + m_writeOffset;
    m_progress += length;
    if (length >= distance) {
        m_readPos = m_writeOffset;
        return true;
    }
    m_readPos += length;
    if (m_readPos >= m_ringSize)
        m_readPos = 0;
    return m_readPos == m_writeOffset;
}

std::int32_t LogRingPosition::progress() const
{
    return static_cast<std::int32_t>(std::min<std::int64_t>(m_progress, std::numeric_limits<std::int32_t>::max()));
}

} // namespace plclink
