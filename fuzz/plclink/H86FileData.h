// What an H86 file holds, address by address, as the any-file read sees it: the fuzz targets of the
// reader and of the checksum tools compare files by it.
#pragma once

#include "plclink/link/base/ByteArray.h"

#include <string_view>
#include <vector>

namespace fuzz {

struct H86FileData {
    bool read = false; // the file reads without a wrong checksum and fits the image from its lowest address
    double lowest = 0;
    plclink::ByteArray bytes; // from the lowest address, zeros where the file holds nothing
    std::vector<bool> held;

    // Every byte that `other` holds is held here at its address, with its value.
    bool holds(const H86FileData& other) const;
};

H86FileData h86FileData(std::string_view text);

} // namespace fuzz
