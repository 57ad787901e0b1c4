/*
 * Accessors for the engine's two INI files: the operation file name and the channel count are read
 * from and written to the settings file, while the record limit is only read, from the program's
 * INI file. An empty name and a zero count are the fallbacks handed to the reads.
 */
#include "monitor/core/records/StorageSettings.h"

#include "platform/ini/IniFile.h"

namespace monitor::records {

namespace {
constexpr std::string_view kStorageSection = "STORAGE";
constexpr std::string_view kOpFileNameKey = "OP_FILE_NAME";
constexpr std::string_view kChannelsNumKey = "CHANNELS_NUM";
} // namespace

std::string ReadOpFileName(const StorageSettingsFiles& files)
{
    return platform::IniFile(files.settingsFile).readString(kStorageSection, kOpFileNameKey, "");
}

void WriteOpFileName(const StorageSettingsFiles& files, const std::string& name)
{
    platform::IniFile(files.settingsFile).writeString(kStorageSection, kOpFileNameKey, name);
}

std::int32_t ReadChannelsNum(const StorageSettingsFiles& files)
{
    return platform::IniFile(files.settingsFile).readInteger(kStorageSection, kChannelsNumKey, 0);
}

void WriteChannelsNum(const StorageSettingsFiles& files, std::int32_t count)
{
    platform::IniFile(files.settingsFile).writeInteger(kStorageSection, kChannelsNumKey, count);
}

std::uint32_t ReadTotalRecords(const StorageSettingsFiles& files, qel::IniNotices* notices)
{
    const platform::IniFile ini(files.programIni);
    qel::IniReading reading(ini, notices);
    // The range ends at 2147483647, so the cast to unsigned keeps its values. The default of 43200
    // is twelve hours at one record a second.
    return static_cast<std::uint32_t>(
        reading.integerSetting("TIMER_INTERVAL", "TOTAL_RECORDS", kTotalRecordsRange, kDefaultTotalRecords));
}

} // namespace monitor::records
