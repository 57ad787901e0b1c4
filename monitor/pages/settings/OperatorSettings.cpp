/*
 * Holds the rules of the operator limits, decimals, messages and extra button as free functions
 * over a parameter. Limits live in zones 0 and 1 and the message flag that decides the tick in
 * zone 2, so callers check hasOperatorLimits before using the bounds or the toggle. The toggle
 * alone writes to the file; the others just compute.
 */
#include "monitor/pages/settings/OperatorSettings.h"

#include "qel/model/Qel_obj.h"
#include "qel/model/Qelmanager.h"
#include "qel/model/ValueFormat.h"
#include "qel/model/ValueType.h"

#include <algorithm>
#include <array>
#include <utility>

namespace monitor {

namespace {

struct Limits {
    double minimum;
    double maximum;
};

// Needs at least two zones; zone 0 holds the minimum and zone 1 the maximum.
Limits currentLimits(const qel::TQelObj& obj) { return {obj.Zones[0].Limit, obj.Zones[1].Limit}; }

constexpr std::array<std::pair<std::int32_t, std::uint32_t>, 4> kCounterResets{{{24, 8}, {25, 2}, {26, 4}, {27, 16}}};

} // namespace

std::string DigitsOnly(std::string_view text)
{
    std::string digits;
    for (char c : text)
        if (c >= '0' && c <= '9')
            digits += c;
    return digits;
}

bool hasOperatorLimits(const qel::TQelObj& obj) { return (obj.Extra & qel::epOperatorLimits) && obj.Zones.size() >= 3; }

// Limits 20 and 80 with Min 0 and Max 100 give 0 to 80, the 80 itself refused. With Min equal to
// Max the range is 20 to 80.
LimitBounds operatorMinimumBounds(const qel::TQelObj& obj)
{
    auto [low, high] = currentLimits(obj);
    if (obj.Min != obj.Max) {
        low = std::min(low, obj.Min);
        high = std::min(high, obj.Max);
    }
    return {low, high, BoundMode::LowIncluded};
}

// The same parameter gives 20 to 100 here, with 20 refused and 100 allowed.
LimitBounds operatorMaximumBounds(const qel::TQelObj& obj)
{
    auto [low, high] = currentLimits(obj);
    if (obj.Min != obj.Max) {
        low = std::max(low, obj.Min);
        high = std::max(high, obj.Max);
    }
    return {low, high, BoundMode::HighIncluded};
}

double limitFromRaw(const qel::TQelObj& obj, std::uint32_t raw) { return qel::RawToDouble(obj.ValType, raw, 1.0); }

// A limit of 20 with multiplier 0.1 and unit "тс" gives "2 тс". An empty unit still leaves the
// space: "50 ".
std::string limitText(const qel::TQelObj& obj, double limit)
{
    return qel::LimitText(limit, obj.Multiplier) + " " + obj.UnitUser;
}

std::string decimalsFormat(std::int32_t decimals) { return "%." + std::to_string(decimals) + "f"; }

bool limitMessagesSet(const qel::TQelObj& obj) { return obj.Zones.size() >= 3 && obj.Zones[2].Msg != 0; }

// Requires three zones. The flags change in memory before the file is written, so they hold for
// the run even when saving fails.
LimitMessages toggleLimitMessages(qel::TQelManager& manager, qel::TQelObj& obj)
{
    const bool set = obj.Zones[2].Msg != 1;
    const std::uint8_t flag = set ? 1 : 0;
    obj.Zones[2].Msg = flag;
    obj.Zones[0].Msg = flag;
    const auto id = static_cast<std::uint32_t>(obj.Id);
    // The second key is not tried once the first failed, so the failure told is the first.
    const bool saved = manager.SaveToIni(id, "ZONE_MSG_DEF", std::int32_t{flag}) &&
                       manager.SaveToIni(id, "ZONE_MSG_0", std::int32_t{flag});
    return {set, saved};
}

ExtraButton extraButtonFor(std::int32_t id)
{
    if (id == static_cast<std::int32_t>(kDepthObject))
        return ExtraButton::SetDepth;
    return counterResetCommand(id) ? ExtraButton::ResetCounter : ExtraButton::None;
}

std::optional<std::uint32_t> counterResetCommand(std::int32_t id)
{
    for (const auto& [counter, command] : kCounterResets)
        if (counter == id)
            return command;
    return std::nullopt;
}

} // namespace monitor
