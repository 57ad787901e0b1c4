/*
 * Unpacks, prints and compares versions packed into 32 bits, so that the controller's number and
 * the file's fields can be set side by side.
 */
#include "monitor/pages/engineering/VersionCheck.h"

#include <cstdio>

namespace monitor {

qel::stc_device_version versionFromValue(std::uint32_t value)
{
    // Build is the low byte, Release the next, Order the upper half: 0x000A0301 gives 010.003.001.
    return {static_cast<std::uint8_t>(value & 0xFFu), static_cast<std::uint8_t>((value >> 8) & 0xFFu),
            static_cast<std::uint16_t>(value >> 16)};
}

std::string versionText(const qel::stc_device_version& version)
{
    char text[24];
    // The longest text, 65535.255.255, takes 14 bytes with its end mark.
    std::snprintf(text, sizeof text, "%.3d.%.3d.%.3d", int{version.Order}, int{version.Release}, int{version.Build});
    return text;
}

VersionVerdict compareVersions(std::uint32_t controller, const qel::stc_device_version& model)
{
    if (controller == 0 || model.toValue() == 0)
        return VersionVerdict::Undefined;
    const qel::stc_device_version c = versionFromValue(controller);
    return c.Release == model.Release && c.Order == model.Order ? VersionVerdict::Match : VersionVerdict::Mismatch;
}

} // namespace monitor
