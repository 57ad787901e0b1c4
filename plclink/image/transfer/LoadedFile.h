// The download file as its loading left it, handed on to the download and the verify: the file the
// memory image holds (for a CSV file or a boot project the H86 file written beside it), the transfer
// areas found in it, with the file options that chose them, and what the reading found besides them.
#pragma once
#include "plclink/link/protocol/ProtocolState.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>

namespace plclink {

struct LoadedFile {
    std::string path;
    FileAreaSet areas = StartFileAreas();
    // Bytes in the run-time system's or the bootloader's range: the file is a run-time system.
    bool hasRuntimeSystem = false;
    // Bytes in the APPLC range: the program goes as a data area.
    bool hasApplcData = false;
    // The identity record's characters; empty without one.
    std::string identity;
    // The three values of the CRC information record, as numbers.
    std::array<std::int32_t, 3> crcInfo{};
    // The program area's CRC word as a number; none when its digits hold no whole word.
    std::optional<std::uint32_t> programCrc;

    const FileArea& program() const { return areas[faDl]; }
    const FileArea& area(FileAreaIndex index) const { return areas[index]; }
};

} // namespace plclink
