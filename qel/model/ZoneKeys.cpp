/*
 * Builds the section and key names of a parameter's zones and uses them to clear or write those
 * keys in one section. Both functions that touch the file open a Batch on it before their first
 * key call.
 */
#include "qel/model/ZoneKeys.h"

#include "platform/ini/IniFile.h"

namespace qel {

std::string paramSectionName(std::int64_t id) { return "PARAM_" + std::to_string(id); }

std::string zoneKeyName(std::string_view base, std::int64_t index)
{
    return std::string(base) + "_" + (index == kDefaultZoneIndex ? std::string("DEF") : std::to_string(index));
}

void deleteZoneKeys(platform::IniFile& ini, std::string_view section)
{
    platform::IniFile::Batch batch(ini);
    // Starting at -1 takes in the _DEF keys and the bound 20 is exclusive: 21 rounds of four
    // deletions.
    for (std::int64_t i = kDefaultZoneIndex; i < kMaxNumberedZones; ++i)
        for (const char* base : {"ZONE_COL", "ZONE_LIM", "ZONE_MSG", "ZONE_TXT"})
            ini.deleteKey(section, zoneKeyName(base, i));
}

void writeZoneKeys(platform::IniFile& ini, std::string_view section, std::int64_t index, double limit,
                   std::int32_t colorCode, std::string_view text, std::int32_t msgFlag)
{
    platform::IniFile::Batch batch(ini);
    ini.writeFloat(section, zoneKeyName("ZONE_LIM", index), limit);
    ini.writeInteger(section, zoneKeyName("ZONE_COL", index), colorCode);
    ini.writeString(section, zoneKeyName("ZONE_TXT", index), text);
    ini.writeInteger(section, zoneKeyName("ZONE_MSG", index), msgFlag);
}

} // namespace qel
