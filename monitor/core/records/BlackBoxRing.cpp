/*
 * Builds, recognises and shifts the numbered file names of the ring, whose order lives in those
 * names alone.
 */
#include "monitor/core/records/BlackBoxRing.h"

#include <filesystem>

namespace monitor::records {

std::string BlackBoxFile(const std::string& folder, unsigned n)
{
    return folder + "/" + std::to_string(n) + "_File.strg";
}

bool IsBlackBoxFileName(std::string_view name)
{
    static constexpr std::string_view kEnding = "_File.strg";
    if (!name.ends_with(kEnding))
        return false;
    const std::string_view number = name.substr(0, name.size() - kEnding.size());
    // Leading zeros are refused because std::to_string writes none: "0" and "12" pass, "012" does
    // not.
    return !number.empty() && number.find_first_not_of("0123456789") == std::string_view::npos &&
           (number == "0" || number.front() != '0');
}

void RotateBlackBox(const std::string& folder, const BlackBoxShape& shape)
{
    std::error_code ignored;
    // Going down frees each place before it is filled: with 3 files, 1 replaces 2, then 0 becomes
    // 1. With 0 files n wraps round and the upper bound ends the loop.
    for (unsigned n = shape.files - 1; n >= 1 && n < shape.files; --n) {
        const std::string older = BlackBoxFile(folder, n - 1);
        if (std::filesystem::exists(older, ignored))
            std::filesystem::rename(older, BlackBoxFile(folder, n), ignored);
    }
}

} // namespace monitor::records
