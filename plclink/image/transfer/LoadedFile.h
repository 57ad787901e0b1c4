// The download file as its loading left it, handed on to the download and the verify: the file the
// memory image holds (for a CSV file or a boot project the H86 file written beside it) and the
// transfer areas found in it, with the file options that chose them.
#pragma once
#include "plclink/link/protocol/ProtocolState.h"

#include <string>

namespace plclink {

struct LoadedFile {
    std::string path;
    FileAreaSet areas = StartFileAreas();

    const FileArea& program() const { return areas[faDl]; }
    const FileArea& area(FileAreaIndex index) const { return areas[index]; }
};

} // namespace plclink
