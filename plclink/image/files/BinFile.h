// Binary files: bytes without addresses, placed by the binary options, read into image area 0 and
// written back as H86 files.
#pragma once
#include "plclink/image/files/ImagePatch.h"
#include "plclink/link/base/Address.h"
#include "plclink/link/base/ByteArray.h"
#include "plclink/link/feedback/Feedback.h"

#include <optional>
#include <string>
#include <string_view>

namespace plclink {

// The bytes a binary file gives for image area 0 from offset 0: at most end - start + 1 of them.
struct BinImage {
    ByteView bytes;                      // within the file's text
    std::string crcText;                 // hex digits of the last W bytes; empty for fewer than W bytes
    std::optional<ImageFileError> error; // more bytes than image area 0 holds: nothing is taken
};
BinImage ReadBinBytes(std::string_view file, Address startAddress, Address endAddress, int crcWordSize);

// Reads the file over gBinStartAddress..gBinEndAddress into image area 0 and sets gDlFile's Length and
// CrcText; false, with nothing stored, when the file cannot be read or does not fit the image.
bool ReadBinFile(const std::string& path, std::size_t crcWordSize);
// Writes image area 0 as the H86 file of the same name with the extension H86, which becomes
// gCurrentFile: with "Application Program" the first byte becomes 64h and the typed identity is
// written; with "Add Checksum" the CRC word follows the data. Numbered from gBinStartAddress (the caller
// has the any-file mode on). False when the CRC word or the file cannot be written.
bool WriteBinAsH86(Feedback& feedback, const std::string& path, std::size_t crcWordSize);

} // namespace plclink
