/*
 * Keeps a copy of the controller's memory in eight fixed buffers, filled and read by area code and
 * offset. An access to a range first turns the area into a buffer, then checks the range against
 * that buffer's size, and only then touches bytes. Writers report a bad range with false, while
 * readers throw. The buffers and the one sequential reader are shared by all callers, so a
 * sequential read has to begin with its `first` call.
 */
#include "plclink/link/services/MemoryImage.h"

#include "plclink/link/base/ModuleStateReset.h"

#include <algorithm>
#include <array>
#include <stdexcept>
#include <vector>

namespace plclink {
namespace {

enum Buffer : int {
    bProgram,
    bUserFlash,
    bEeprom,
    bDataFlash,
    bFileFlash,
    bMemoryRetain,
    bVarRetain,
    bParameter,
    bNone
};

// Indexed by Buffer, so the order must follow the enumerators. bNone has no entry, which is why
// callers test for it before they use a size or a buffer.
constexpr std::array<std::uint32_t, 8> kBufferSizes{0x200001, 0x10001, 0x10001, 0x40001,
                                                    0x40001,  0x10001, 0x10001, 0x1001};

// Offsets in the run-time system, application program and bootloader address the same bytes: a
// write to one at offset 0 replaces what another stored there.
Buffer bufferOf(MemoryArea area)
{
    switch (area) {
    case maRuntimeSystem:
    case maApplicationProgram:
    case maBootloader: return bProgram;
    case maUserFlash: return bUserFlash;
    case maEeprom: return bEeprom;
    case maDataFlash: return bDataFlash;
    case maFileFlash: return bFileFlash;
    case maMemoryRetain: return bMemoryRetain;
    case maVarRetain: return bVarRetain;
    case maPlcParameter: return bParameter;
    default: return bNone;
    }
}

// Made once at their fixed sizes; never resized.
std::vector<std::uint8_t>& buffer(Buffer which)
{
    static std::array<std::vector<std::uint8_t>, 8> buffers = [] {
        std::array<std::vector<std::uint8_t>, 8> made;
        for (std::size_t i = 0; i < made.size(); ++i)
            made[i].assign(kBufferSizes[i], 0);
        return made;
    }();
    return buffers[static_cast<std::size_t>(which)];
}

// The sum is taken in 64 bits: offset 0xFFFFFFFF plus 1 would wrap to 0 in 32 bits and pass. A
// range that ends exactly at the size fits.
bool fits(Buffer which, std::uint64_t offset, std::uint64_t count)
{
    return offset + count <= kBufferSizes[static_cast<std::size_t>(which)];
}

struct SequentialReader {
    std::uint32_t cursor = 0;
    std::int32_t remaining = 0;
};
SequentialReader gReader;

const ModuleStateReset s_reset{StateLayer::Protocol, [] { gReader = {}; }};

} // namespace

std::uint32_t ImageBufferSize(MemoryArea area)
{
    const Buffer which = bufferOf(area);
    return which == bNone ? 0 : kBufferSizes[static_cast<std::size_t>(which)];
}

void ClearImage()
{
    for (int i = bProgram; i < bNone; ++i) {
        auto& bytes = buffer(static_cast<Buffer>(i));
        std::fill(bytes.begin(), bytes.end(), 0);
    }
}

bool PutImageByte(MemoryArea area, std::uint32_t offset, std::uint8_t value)
{
    return PutImageBytes(area, offset, ByteView(&value, 1));
}

bool PutImageBytes(MemoryArea area, std::uint32_t offset, ByteView bytes)
{
    const Buffer which = bufferOf(area);
    if (which == bNone)
        return true;
    if (!fits(which, offset, bytes.size()))
        return false;
    std::copy(bytes.begin(), bytes.end(), buffer(which).begin() + offset);
    return true;
}

ByteView ImageBytesAt(MemoryArea area, std::uint32_t offset, std::uint32_t count)
{
    const Buffer which = bufferOf(area);
    if (which == bNone)
        return {};
    if (!fits(which, offset, count))
        throw std::out_of_range("ImageBytesAt: range past the image buffer");
    // The check above has to come first, as subspan does not test its bounds itself.
    return ByteView(buffer(which)).subspan(offset, count);
}

ByteArray ReadImageRange(MemoryArea area, std::uint32_t offset, std::int16_t count)
{
    if (count < 1)
        throw std::out_of_range("ReadImageRange: count below 1");
    const Buffer which = bufferOf(area);
    if (which == bNone)
        return ByteArray(static_cast<std::size_t>(count), 0);
    if (!fits(which, offset, static_cast<std::uint64_t>(count)))
        throw std::out_of_range("ReadImageRange: range past the image buffer");
    const auto& bytes = buffer(which);
    return ByteArray(bytes.begin() + offset, bytes.begin() + offset + count);
}

std::uint8_t ReadNextImageByte(bool first, MemoryArea area, std::int32_t count, std::uint8_t& value)
{
    if (first)
        gReader = {0, count};
    const Buffer which = bufferOf(area);
    if (which != bNone) {
        if (!fits(which, gReader.cursor, 1))
            throw std::out_of_range("ReadNextImageByte: cursor past the image buffer");
        value = buffer(which)[gReader.cursor];
    }
    ++gReader.cursor;
    --gReader.remaining;
    // `remaining` drops before the status is chosen: with count 2, three calls leave 1, 0 and -1
    // and give irsMore, irsLast and irsBeyond. The third still delivers a byte, since only the
    // buffer's end stops the reader.
    return gReader.remaining > 0 ? irsMore : gReader.remaining == 0 ? irsLast : irsBeyond;
}

bool StoreImageCrc(MemoryArea area, std::uint32_t offset, std::int32_t signature, std::size_t wordSize)
{
    if (wordSize != 2 && wordSize != 4)
        return true;
    const std::uint32_t start = offset;
    const Buffer which = bufferOf(area);
    if (which == bNone)
        return true;
    if (!fits(which, start, static_cast<std::uint64_t>(wordSize)))
        return false;
    const auto pattern = static_cast<std::uint32_t>(signature);
    // The shift sends the low byte first: signature 0x1234 with word size 2 stores 0x34, then
    // 0x12.
    for (std::size_t i = 0; i < wordSize; ++i)
        buffer(which)[start + i] = static_cast<std::uint8_t>(pattern >> (8 * i));
    return true;
}

} // namespace plclink
