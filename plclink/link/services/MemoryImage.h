// The memory image of a controller held while files load, transfers run and windows show memory:
// one fixed buffer per kind of controller memory, addressed by the memory-area code.
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/MemoryArea.h"

#include <cstdint>

namespace plclink {

// Bytes of the area's buffer (the valid offsets are 0 to size - 1); 0 for a code without a buffer.
// The run-time system, application program and bootloader share one buffer.
std::uint32_t ImageBufferSize(MemoryArea area);

void ClearImage();

// False, and nothing stored, for an offset past the buffer's end; a code without a buffer drops the
// byte and gives true.
[[nodiscard]] bool PutImageByte(MemoryArea area, std::uint32_t offset, std::uint8_t value);
// The bytes from the offset on; false, and nothing stored, when they run past the buffer's end.
[[nodiscard]] bool PutImageBytes(MemoryArea area, std::uint32_t offset, ByteView bytes);

// The `count` bytes from the offset where the buffer holds them, for a reader of a whole area that
// needs no copy; valid until the image is cleared. Empty for a code without a buffer; a range past
// the buffer's end throws std::out_of_range.
ByteView ImageBytesAt(MemoryArea area, std::uint32_t offset, std::uint32_t count);

// `count` bytes from the offset (count at least 1); all 0 for a code without a buffer. A range past
// the buffer's end throws std::out_of_range.
ByteArray ReadImageRange(MemoryArea area, std::uint32_t offset, std::int16_t count);

// What ReadNextImageByte says about the byte it gave.
enum ImageReadStatus : std::uint8_t {
    irsMore = 0,   // more bytes of the range follow
    irsLast = 1,   // the byte was the last of the range
    irsBeyond = 2, // the read went past the range
};

// The sequential reader of one area from offset 0: `first` starts it over with `count` bytes to go.
// A code without a buffer leaves `value` as it was. Reading past the buffer's end throws
// std::out_of_range. One reader for the whole program.
std::uint8_t ReadNextImageByte(bool first, MemoryArea area, std::int32_t count, std::uint8_t& value);

// The signature as a word of the word size (2 or 4 bytes), least significant first, from the offset;
// nothing for another word size. False, and nothing stored, when the word does not fit before the
// buffer's end.
[[nodiscard]] bool StoreImageCrc(MemoryArea area, std::uint32_t offset, std::int32_t signature, std::size_t wordSize);

} // namespace plclink
