/*
 * A queued write, filled from an INI section or by the manager, that becomes one exchange record
 * once its interval has passed. WriteData is polled with the current tick, and its result tells
 * the caller when to remove the entry.
 */
#include "qel/model/Qel_sdo.h"

#include "platform/ini/IniFile.h"
#include "qel/model/ModelText.h"
#include "qel/model/Qel_common.h"
#include "qel/model/Qel_param.h"

#include <limits>

namespace qel {

namespace {

// SDO_SERVER names a section such as SERVER_1; the number after "SERVER_" is the server number.
std::uint32_t serverNumber(const platform::IniFile& ini, std::string_view section)
{
    const std::string serverSection = ini.readString(section, "SDO_SERVER", "");
    // A server section that is not named or does not exist gives server number 0.
    if (serverSection.empty() || !ini.sectionExists(serverSection))
        return 0;
    constexpr std::size_t kPrefixLength = 7; // "SERVER_"
    // The prefix is skipped by length and not compared: "SERVER_3" gives 3, and a remainder that
    // is no number gives 0.
    return static_cast<std::uint32_t>(decimalOrDefault(dropCharacters(serverSection, kPrefixLength), 0));
}

} // namespace

void TQelSdo::LoadFromIni(const platform::IniFile& ini, std::string_view section)
{
    DataKey =
        makeDataKey(serverNumber(ini, section), static_cast<std::uint32_t>(ini.readInteger(section, "SDO_SERVICE", 0)),
                    static_cast<std::uint32_t>(ini.readInteger(section, "SDO_DEV", 255)),
                    static_cast<std::uint32_t>(ini.readInteger(section, "SDO_PGN", 0xFFFF)));
    SendIsInfinite = ini.readBool(section, "SEND_IS_INFINITE", false);
    DataIsObject = ini.readBool(section, "DATA_IS_OBJECT", false);
    DataVal = ini.readInteger(section, "DATA_VAL", -1);
    RepeatCount = ini.readInteger(section, "REPEAT_COUNT", 1);
    SendInterval = static_cast<std::uint32_t>(ini.readInteger(section, "SEND_INTERVAL", 5000));
}

bool TQelSdo::WriteData(std::vector<std::uint8_t>& block, const QelObjectTable& objects, std::uint32_t now)
{
    // LastSend starts at the construction tick, so the first send waits out the interval too.
    if (!platform::elapsed(LastSend, now, SendInterval))
        return false;
    // A count of 0 or less drops the entry unsent, unless it is marked infinite.
    if (RepeatCount <= 0 && !SendIsInfinite)
        return true;
    LastSend = now;
    if (DataIsObject) {
        // The parameter is looked up when the write is due, not when it is queued, so its latest
        // value goes out; an Id not in the table drops the entry.
        const auto it = objects.find(static_cast<std::uint32_t>(DataVal));
        if (it == objects.end())
            return true;
        SentValue = it->second->GetRaw();
    } else {
        SentValue = static_cast<std::uint32_t>(DataVal);
    }
    appendQelMsg(block, {DataKey, SentValue});
    // An infinite entry may come with a negative count, and decrementing the lowest one would
    // overflow.
    if (RepeatCount > std::numeric_limits<std::int32_t>::min())
        --RepeatCount;
    return true;
}

} // namespace qel
