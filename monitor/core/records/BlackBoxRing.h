// The black-box ring: file 0 is written, full files move one place up, the oldest is dropped.
#pragma once

#include <string>
#include <string_view>

namespace monitor::records {

struct BlackBoxShape {
    unsigned files = 288;   // 24 hours at one record a second
    unsigned records = 300; // records per file
};

// "<folder>/<n>_File.strg".
std::string BlackBoxFile(const std::string& folder, unsigned n);
// Whether name is that of a black-box file, "<n>_File.strg" for any n.
bool IsBlackBoxFileName(std::string_view name);

// File N-1 becomes file N for N from the last down to 1; the last file is dropped and no file
// beyond the ring's count is ever made.
void RotateBlackBox(const std::string& folder, const BlackBoxShape& shape);

} // namespace monitor::records
