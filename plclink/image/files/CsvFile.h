// CSV data files: values for one memory area, placed from a block address, turned into image bytes.
#pragma once
#include "plclink/image/files/FileAreas.h"
#include "plclink/image/files/ImagePatch.h"
#include "plclink/image/files/MemoryMap.h"
#include "plclink/link/base/LinkState.h"
#include "plclink/link/base/MemoryArea.h"
#include "plclink/link/feedback/Feedback.h"
#include "plclink/link/protocol/ProtocolState.h"

#include <optional>
#include <string>
#include <string_view>

namespace plclink {

struct CsvReadSettings {
    MemoryMap map;
    FileAreaSet areas; // the file options
    ProtocolVariant protocolVariant = pvC167;
    int crcWordSize = 2;
    std::string separator = ";";
    bool withCrc = true; // the "With CRC" mark: the area gets its CRC word behind the data
};

struct CsvImage {
    ImagePatch image;
    // The areas with the one the blocks lie in filled (and, in variant 3, the data flash option taking
    // the file flash's place).
    FileAreaSet areas;
    bool blockSeen = false;
    MemoryArea area = maRuntimeSystem; // the memory area of the blocks
    // A block in no area, below the first or in another area, a type word not in the table, a value
    // its type cannot hold, or data past the area's buffer end the reading after that line; a PLC
    // parameter area larger than its buffer fails the reading at its end (line 0).
    std::optional<ImageFileError> error;
};
CsvImage ReadCsvText(std::string_view text, const CsvReadSettings& settings);

// Reads the file (Windows text) with the shared settings into the image and its file area; for PLC
// parameter data read without a fault it writes the H86 file too and `path` becomes its name. False
// when the file cannot be read or the reading failed.
bool ReadCsvFile(Feedback& feedback, ProtocolVariant variant, std::string& path);

} // namespace plclink
