/*
 * Asks std::filesystem for the space, with errors turned into an empty optional, through one
 * shared object made at the first call.
 */
#include "monitor/core/records/FreeSpace.h"

#include <filesystem>

namespace monitor::records {

namespace {
class SystemFreeSpace final : public FreeSpace {
public:
    std::optional<std::uint64_t> availableBytes(const std::string& folder) const override
    {
        std::error_code ec;
        const std::filesystem::space_info info = std::filesystem::space(folder, ec);
        if (ec)
            return std::nullopt;
        // Unlike free, available leaves out space kept from unprivileged processes.
        return info.available;
    }
};
} // namespace

const FreeSpace& systemFreeSpace()
{
    static const SystemFreeSpace space;
    return space;
}

} // namespace monitor::records
