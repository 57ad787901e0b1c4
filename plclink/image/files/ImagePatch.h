// What a file reader gives back: the bytes it puts into the memory image, or why it stopped.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/MemoryArea.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace plclink {

// Bytes from `offset` of an image area, in the order the file gave them.
struct ImageRun {
    MemoryArea area = maRuntimeSystem;
    std::uint32_t offset = 0;
    ByteArray bytes;
    friend bool operator==(const ImageRun&, const ImageRun&) = default;
};

// One code for the areas that share an image buffer: the run-time system, the application and the
// bootloader have one.
MemoryArea ImageBufferKey(MemoryArea area);

class ImagePatch {
public:
    // False, and nothing kept, for an offset at or past the end of the area's buffer; a code without
    // a buffer drops the byte and gives true.
    bool put(MemoryArea area, std::int64_t offset, std::uint8_t value);
    // The bytes from the offset on, as one put each; false, and nothing kept, when they do not all fit.
    bool put(MemoryArea area, std::int64_t offset, ByteView bytes);
    // The byte last put at that place of the image (the program areas 0, 1 and 9 share their places);
    // 0 where the patch put nothing, as the callers clear the image before they read a file.
    std::uint8_t byteAt(MemoryArea area, std::int64_t offset) const;
    const std::vector<ImageRun>& runs() const { return m_runs; }
    // Stores the runs into the memory image, later runs over earlier ones.
    void applyToImage() const;

private:
    std::vector<ImageRun> m_runs;
};

// Why a reader stopped; the reader's result then holds what it read up to there.
struct ImageFileError {
    enum class Kind {
        CannotOpen,
        BadChecksum,     // a line's checksum is wrong (that line was still read)
        BeyondBuffer,    // a byte belongs past the end of its image buffer
        NoRecords,       // text, but not one record in it (no line begins with ':')
        UnknownArea,     // a CSV block address lies in no memory area
        BlockOutOfOrder, // a CSV block lies below the first one or in another area
        UnknownType,     // a CSV type word that is not in the table
        ValueOutOfRange, // a CSV BYTE value outside 0..255
        MissingFields,   // an export data line with fewer than three fields
    };
    Kind kind;
    std::size_t line = 0; // 1-based line of the file; 0 where lines do not count
    friend bool operator==(const ImageFileError&, const ImageFileError&) = default;
};

// `count` bytes of an image area from the offset (zeros for a code without a buffer); the range must
// lie inside the buffer.
ByteArray ReadImageBytes(MemoryArea area, std::uint32_t offset, std::uint32_t count);

} // namespace plclink
