/*
 * Turns a raw binary file into image bytes and writes image area 0 back out as an H86 file.
 * Reading takes as many bytes from the front of the file as the configured address range allows,
 * and leaves their count and CRC text in gDlFile. Writing relies on that count, so a read has to
 * come first.
 */
#include "plclink/image/files/BinFile.h"

#include "plclink/image/ImageState.h"
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/H86Writer.h"
#include "plclink/image/files/ImageCrc.h"
#include "plclink/link/base/FilePaths.h"
#include "plclink/link/base/Signatures.h"
#include "plclink/link/base/WholeFileRead.h"
#include "plclink/link/protocol/ProtocolState.h"
#include "plclink/link/services/MemoryImage.h"

#include <algorithm>

namespace plclink {

namespace {

constexpr std::uint8_t kApplicationMark = 0x64;

// How many bytes the address range takes of `available`.
std::uint32_t bytesInRange(Address startAddress, Address endAddress, std::uint64_t available)
{
    // A reversed range yields no bytes; otherwise both ends count, so 100h to 1FFh gives 256.
    // Widening to 64 bits keeps the + 1 from wrapping when the range is the whole 32-bit space.
    if (endAddress < startAddress)
        return 0;
    return static_cast<std::uint32_t>(std::min(std::uint64_t{endAddress} - startAddress + 1, available));
}

} // namespace

BinImage ReadBinBytes(std::string_view file, Address startAddress, Address endAddress, int crcWordSize)
{
    const std::size_t count = bytesInRange(startAddress, endAddress, file.size());
    // Tested before any view is built, so an oversized file leaves no partial data. Binary data
    // has no lines, hence line number 0.
    if (count > ImageBufferSize(maRuntimeSystem))
        return {{}, {}, ImageFileError{ImageFileError::Kind::BeyondBuffer, 0}};
    BinImage image{ByteView(reinterpret_cast<const std::uint8_t*>(file.data()), count), {}, std::nullopt};
    const auto word = static_cast<std::size_t>(std::max(crcWordSize, 0));
    // last(word) requires at least that many bytes. A word size of 0 or less gives an empty text.
    if (count >= word)
        image.crcText = BytesToHexString(ByteView(image.bytes).last(word));
    return image;
}

bool ReadBinFile(const std::string& path, std::size_t crcWordSize)
{
    const std::optional<std::string> file = ReadFileWhole(path);
    if (!file)
        return false;
    const BinImage image = ReadBinBytes(*file, gBinStartAddress, gBinEndAddress, static_cast<int>(crcWordSize));
    if (image.error)
        return false;
    (void)PutImageBytes(maRuntimeSystem, 0, image.bytes); // ReadBinBytes held them to the buffer
    gDlFile.Length = static_cast<std::uint32_t>(image.bytes.size());
    gDlFile.CrcText = image.crcText;
    return true;
}

bool WriteBinAsH86(Feedback& feedback, const std::string& path, std::size_t crcWordSize)
{
    gCurrentFile = ChangeExtension(path, "H86");
    if (gBinApplication) {
        (void)PutImageByte(maRuntimeSystem, 0, kApplicationMark);
        gLzsIdentity = gBinIdentity;
    }
    gAnyFile.StartAddress = gBinStartAddress;
    // The length from the last read caps the range, so bytes never loaded are not written.
    std::uint32_t count = bytesInRange(gBinStartAddress, gBinEndAddress, gDlFile.Length);
    if (gBinAddChecksum) {
        count = static_cast<std::uint32_t>(AlignToWordSize(count, crcWordSize)); // within the image buffer
        // The CRC covers the aligned length and is stored right behind it, at offset count.
        if (!StoreImageCrc(maRuntimeSystem, count, ComputeImageAreaCrc(maRuntimeSystem, count, crcWordSize),
                           crcWordSize))
            return false;
    }
    return WriteH86File(feedback, gCurrentFile, maRuntimeSystem, count, gBinAddChecksum ? crcWordSize : 0);
}

} // namespace plclink
