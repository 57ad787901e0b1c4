// Where a reading of the system log ring stands and how each entry moves it on, apart from the reads:
// the header's words as the controller sends them, the wrap, and the running count of the progress
// display. Positions count from the start of the ring.
#pragma once
#include "plclink/link/base/ByteArray.h"

#include <cstdint>

namespace plclink {

class LogRingPosition {
public:
    static constexpr std::int32_t kHeaderSize = 16;
    static constexpr std::int32_t kShortestEntry = 8;
    static constexpr std::int32_t kLongestEntry = 16;

    // The header's write offset (bytes 8-11) and fill count (12-15), taken for a ring of ringSize
    // bytes; false, and nothing changed, when the header is short or its words do not fit the ring.
    bool takeHeader(ByteView header, std::int64_t ringSize);

    // A full reading from the oldest entry: the write offset in a wrapped ring, else the start.
    // False, at the start with no progress, for an empty log.
    bool startFull();
    // Past an entry of the length; true when it was the newest, or the ring holds no more entries.
    bool advanceFull(std::int32_t length);

    // Following: a log emptied on the controller starts again at its beginning.
    void followFromHeader();
    // Past an entry of the length without passing the write offset; true when it reached it.
    bool advanceNew(std::int32_t length);
    // The newest entry was reached: the following goes on from the write offset.
    void catchUp() { m_readPos = m_writeOffset; }

    // More bytes were written than the ring holds.
    bool wrapped() const { return m_fillCount > m_ringSize; }
    std::int32_t readPos() const { return m_readPos; }
    std::int32_t writeOffset() const { return m_writeOffset; }
    bool atWriteOffset() const { return m_readPos == m_writeOffset; }
    // The bytes the ring holds (at most its size, also when more were written) less 7, growing by
    // each entry passed; held at the top of 32 bits, which only a ring of 2^30 bytes or more reaches.
    std::int32_t progress() const;

private:
    std::int64_t m_ringSize = 0;
    std::int32_t m_readPos = 0;
    std::int32_t m_writeOffset = 0;
    std::int32_t m_fillCount = 0;
    std::int64_t m_progress = 0;
    bool m_wrappedRound = false; // the full reading went from the ring's end to its start
    std::int64_t m_entriesLeft = 0;
};

} // namespace plclink
