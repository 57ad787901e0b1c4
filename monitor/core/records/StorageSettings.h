// The engine's settings. Each call opens the file afresh, as the profile functions do, so a value
// another part of the program wrote in between is seen, and nothing it holds is written back.
#pragma once

#include <cstdint>
#include <string>

namespace monitor::records {

struct StorageSettingsFiles {
    std::string settingsFile; // the operator settings file: [STORAGE] OP_FILE_NAME, CHANNELS_NUM
    std::string programIni;   // the program's INI file: [TIMER_INTERVAL] TOTAL_RECORDS
};

inline constexpr std::int32_t kDefaultTotalRecords = 43200;

std::string ReadOpFileName(const StorageSettingsFiles& files);
void WriteOpFileName(const StorageSettingsFiles& files, const std::string& name);
std::int32_t ReadChannelsNum(const StorageSettingsFiles& files);
void WriteChannelsNum(const StorageSettingsFiles& files, std::int32_t count);
// Taken as unsigned: a negative setting is so large that a file never rolls over.
std::uint32_t ReadTotalRecords(const StorageSettingsFiles& files);

} // namespace monitor::records
