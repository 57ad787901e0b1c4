// A queued write: when it is due, what it carries, and its one exchange record.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {
class IniFile;
}

namespace qel {

class TQelParam;
using QelObjectTable = std::map<std::uint32_t, std::unique_ptr<TQelParam>>;

struct TQelSdo {
    explicit TQelSdo(std::uint32_t now) : LastSend(now) {}

    void LoadFromIni(const platform::IniFile& ini, std::string_view section);
    // Appends the record when due; true when the record is finished (sent or dropped).
    bool WriteData(std::vector<std::uint8_t>& block, const QelObjectTable& objects, std::uint32_t now);

    std::uint32_t DataKey = 0;
    std::uint32_t SentValue = 0;
    std::int32_t DataVal = 0; // the value, or with DataIsObject the Id of the parameter to send
    std::int32_t RepeatCount = 0;
    std::uint32_t SendInterval = 0; // ms from LastSend
    std::uint32_t LastSend = 0;
    bool SendIsInfinite = false;
    bool DataIsObject = false;
};

} // namespace qel
