// The image CRC of an area: computed for storing behind the data, and checked against the CRC word that
// a loaded area carries in its last W bytes (W the word size of the protocol variant, CrcWordSizeOf).
#pragma once
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/base/CancelRequest.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/feedback/Feedback.h"

#include <cstddef>
#include <cstdint>
#include <string>

namespace plclink {

// The word-wise signature of the bytes with zero bytes added up to a whole word.
std::int32_t ImageCrcOfBytes(ByteView bytes, std::size_t wordSize);

enum class CrcCheck { Passed, Failed, TooShort };
// An area's bytes whose last W bytes hold, little-endian, the CRC of the bytes before them.
CrcCheck CheckStoredCrc(ByteView areaBytes, std::size_t wordSize);

// The CRC of the first `count` bytes of the image area (count at least 1, held to the buffer).
std::int32_t ComputeImageAreaCrc(MemoryArea area, std::uint32_t count, std::size_t wordSize);

// Checks the loaded area of the image area code (0 and 1 gDlFile; in any-file mode gAnyFile's length),
// showing the status while it runs; an area shorter than a word gets the "File invalid" warning. A
// cancel during the check fails it.
bool CheckImageAreaCrc(Feedback& feedback, const CancelRequest& cancel, MemoryArea area, std::size_t wordSize);
// Checks every enabled area of the loaded file, whose program lies in the run-time system's image area
// when the file is a run-time system; "CRC failed: " + file name when one fails.
bool CheckLoadedFileCrc(Feedback& feedback, const CancelRequest& cancel, const std::string& fileName,
                        bool runtimeSystem, std::size_t wordSize);

} // namespace plclink
