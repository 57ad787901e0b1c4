// Reading H86 files into the memory image through the file areas, and the address span of a file.
#pragma once
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/ImagePatch.h"
#include "plclink/image/files/MemoryMap.h"
#include "plclink/link/base/Address.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <optional>
#include <string>
#include <string_view>

namespace plclink {

// What steers the reader.
struct H86ReadSettings {
    MemoryMap map;
    // The Enabled switches (gAnyFile's is the any-file mode, numbered from gAnyFile's StartAddress).
    FileAreaSet areas;
    ProtocolVariant protocolVariant = pvC167;
    int crcWordSize = 2;
    bool bootstrapMode = false; // gBootstrapMode or gBootstrapAutoMode
};
H86ReadSettings CurrentH86ReadSettings(ProtocolVariant variant);

struct H86Image {
    ImagePatch image;
    // The areas as the read leaves them; gAnyFile keeps the caller's Length and StartAddress.
    FileAreaSet areas;
    LoadedFileInfo info;
    // The settings' map with the growth of the run-time system.
    MemoryMap map;
    // A wrong checksum or a byte past its image buffer ends the read after that line; the rest of
    // the result is what was read up to there. Text without a single record is no H86 file.
    std::optional<ImageFileError> error;
    // Each enabled area's lowest byte went to offset 0 of its image area, where the transfers take its
    // data from; not so for data that begin above their range's base, or in another area's range.
    bool areasFromImageStart = true;
};
H86Image ReadH86Text(std::string_view text, const H86ReadSettings& settings);

// What reading a file found besides what it applied: the file's facts, whether the read's
// areasFromImageStart holds, and why the reading stopped; false when the file cannot be read or the
// reading failed.
struct H86FileRead {
    LoadedFileInfo info;
    bool areasFromImageStart = true;
    std::optional<ImageFileError> error;
    explicit operator bool() const { return !error; }
};
// Reads the file with the shared settings and applies the result to the image, the file areas and
// the memory map. The caller clears the image first.
H86FileRead ReadH86File(ProtocolVariant variant, const std::string& path);

// The lowest data address, the address after the highest data byte (2^32 after a byte at FFFFFFFFh),
// and their difference; all 0 without data records. Checksums are not tested.
struct H86AddressRange {
    std::int32_t span = 0;
    Address lowest = 0;
    std::uint64_t end = 0;
    friend bool operator==(const H86AddressRange&, const H86AddressRange&) = default;
};
// nullopt for data 2 GB or more apart, whose span no Long holds and no image or flash takes.
std::optional<H86AddressRange> H86AddressRangeOf(std::string_view text);
// The same for a file; false, and all 0, when it cannot be read or its data lie that far apart.
bool GetH86AddressRange(const std::string& path, std::int32_t& span, Address& lowest, std::uint64_t& end);

} // namespace plclink
