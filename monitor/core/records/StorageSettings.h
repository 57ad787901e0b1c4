// The engine's settings. Each call opens the file afresh, as the profile functions do, so a value
// another part of the program wrote in between is seen, and nothing it holds is written back.
#pragma once

#include "qel/model/IniReading.h"

#include <cstdint>
#include <string>

namespace monitor::records {

struct StorageSettingsFiles {
    std::string settingsFile; // the operator settings file: [STORAGE] OP_FILE_NAME, CHANNELS_NUM
    std::string programIni;   // the program's INI file: [TIMER_INTERVAL] TOTAL_RECORDS
};

inline constexpr std::int32_t kDefaultTotalRecords = 43200;
// At least a minute of records a file: fewer would start a new operation file every few seconds.
inline constexpr qel::IntegerRange kTotalRecordsRange{60, 2147483647};

std::string ReadOpFileName(const StorageSettingsFiles& files);
void WriteOpFileName(const StorageSettingsFiles& files, const std::string& name);
std::int32_t ReadChannelsNum(const StorageSettingsFiles& files);
void WriteChannelsNum(const StorageSettingsFiles& files, std::int32_t count);
// Within kTotalRecordsRange, else the default, which notices (when given) name.
std::uint32_t ReadTotalRecords(const StorageSettingsFiles& files, qel::IniNotices* notices = nullptr);

} // namespace monitor::records
