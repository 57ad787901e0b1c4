// The about page's comparison of the data-model file's version with the controller's.
#pragma once

#include "qel/model/Qelmanager.h"

#include <cstdint>
#include <string>

namespace monitor {

inline constexpr std::uint32_t kControllerVersionObject = 71;

// The controller-version parameter's value in the layout of the file's version.
qel::stc_device_version versionFromValue(std::uint32_t value);
// Order, Release and Build, three digits each: 012.003.007.
std::string versionText(const qel::stc_device_version& version);

enum class VersionVerdict { Undefined, Mismatch, Match };
// Either version 0 is undefined; otherwise Order and Release must agree, Build may differ.
VersionVerdict compareVersions(std::uint32_t controller, const qel::stc_device_version& model);

} // namespace monitor
