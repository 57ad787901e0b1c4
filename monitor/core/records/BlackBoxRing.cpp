#include "monitor/core/records/BlackBoxRing.h"

#include <filesystem>

namespace monitor::records {

std::string BlackBoxFile(const std::string& folder, unsigned n)
{
    return folder + "/" + std::to_string(n) + "_File.strg";
}

void RotateBlackBox(const std::string& folder, const BlackBoxShape& shape)
{
    std::error_code ignored;
    for (unsigned n = shape.files - 1; n >= 1 && n < shape.files; --n) {
        const std::string older = BlackBoxFile(folder, n - 1);
        if (std::filesystem::exists(older, ignored))
            std::filesystem::rename(older, BlackBoxFile(folder, n), ignored);
    }
}

} // namespace monitor::records
