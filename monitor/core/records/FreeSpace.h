// Free space of the disk that holds a folder, as the engine asks for it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace monitor::records {

class FreeSpace {
public:
    virtual ~FreeSpace() = default;
    // Bytes available to the program on the disk of folder; empty when it cannot be measured.
    virtual std::optional<std::uint64_t> availableBytes(const std::string& folder) const = 0;
};

// The file system's own figure.
const FreeSpace& systemFreeSpace();

} // namespace monitor::records
