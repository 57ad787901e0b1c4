// The zone keys of a PARAM_n section: ZONE_LIM_i, ZONE_COL_i, ZONE_TXT_i, ZONE_MSG_i (i = 0..19)
// and the same four with _DEF for the default zone.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace platform {
class IniFile;
}

namespace qel {

inline constexpr int kMaxNumberedZones = 20;
inline constexpr std::int64_t kDefaultZoneIndex = -1;

// "PARAM_" and the decimal id.
std::string paramSectionName(std::int64_t id);
// base "ZONE_LIM" and index 3 give "ZONE_LIM_3"; kDefaultZoneIndex gives "ZONE_LIM_DEF".
std::string zoneKeyName(std::string_view base, std::int64_t index);

void deleteZoneKeys(platform::IniFile& ini, std::string_view section);
void writeZoneKeys(platform::IniFile& ini, std::string_view section, std::int64_t index, double limit,
                   std::int32_t colorCode, std::string_view text, std::int32_t msgFlag);

} // namespace qel
