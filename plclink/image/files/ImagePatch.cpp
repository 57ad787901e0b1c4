/*
 * Collects bytes for the memory image as runs, leaving the image itself unchanged until the patch
 * is applied. Each put is checked against the size of the area's buffer and extends the newest run
 * when it continues it. The order of the runs carries meaning: a lookup searches from the newest
 * back and applying goes from the oldest on, so in both the later byte wins.
 */
#include "plclink/image/files/ImagePatch.h"

#include "plclink/link/services/MemoryImage.h"

#include <algorithm>

namespace plclink {

MemoryArea ImageBufferKey(MemoryArea area)
{
    return area == maApplicationProgram || area == maBootloader ? maRuntimeSystem : area;
}

bool ImagePatch::put(MemoryArea area, std::int64_t offset, std::uint8_t value)
{
    return put(area, offset, ByteView(&value, 1));
}

bool ImagePatch::put(MemoryArea area, std::int64_t offset, ByteView bytes)
{
    const std::uint32_t size = ImageBufferSize(area);
    if (size == 0)
        return true;
    // The sum is 64 bits wide: offset FFFFFFFFh with 2 bytes gives 100000001h and is refused,
    // where 32 bits would wrap to 1.
    if (offset < 0 || offset + static_cast<std::int64_t>(bytes.size()) > size)
        return false;
    const auto at = static_cast<std::uint32_t>(offset);
    if (!m_runs.empty()) {
        ImageRun& last = m_runs.back();
        // A run of 4 bytes at offset 16 takes in a put at 20; a put at 21, or under another area
        // code, starts a new run.
        if (last.area == area && last.offset + last.bytes.size() == at) {
            last.bytes.insert(last.bytes.end(), bytes.begin(), bytes.end());
            return true;
        }
    }
    m_runs.push_back({area, at, ByteArray(bytes.begin(), bytes.end())});
    return true;
}

std::uint8_t ImagePatch::byteAt(MemoryArea area, std::int64_t offset) const
{
    const std::int16_t key = ImageBufferKey(area);
    for (auto run = m_runs.rbegin(); run != m_runs.rend(); ++run)
        if (ImageBufferKey(run->area) == key && offset >= run->offset &&
            offset < run->offset + std::int64_t(run->bytes.size()))
            return run->bytes[static_cast<std::size_t>(offset - run->offset)];
    return 0;
}

void ImagePatch::applyToImage() const
{
    for (const ImageRun& run : m_runs)
        (void)PutImageBytes(run.area, run.offset, run.bytes);
}

ByteArray ReadImageBytes(MemoryArea area, std::uint32_t offset, std::uint32_t count)
{
    ByteArray bytes;
    bytes.reserve(count);
    while (count > 0) {
        // The count is narrowed to 16 bits, so a large range is read in pieces of at most
        // kMaxByteArrayLength.
        const auto chunk = static_cast<std::int16_t>(std::min<std::uint32_t>(count, kMaxByteArrayLength));
        const ByteArray part = ReadImageRange(area, offset, chunk);
        bytes.insert(bytes.end(), part.begin(), part.end());
        offset += static_cast<std::uint32_t>(chunk);
        count -= static_cast<std::uint32_t>(chunk);
    }
    return bytes;
}

} // namespace plclink
