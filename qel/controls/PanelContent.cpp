#include "qel/controls/PanelContent.h"

#include "qel/model/Qel_obj.h"
#include "qel/model/ValueType.h"

namespace qel {

namespace {

std::optional<std::string> limitText(const TQelObj& obj, double limit)
{
    if (obj.UnitUser.empty()) {
        return std::nullopt;
    }
    return LimitText(limit, obj.Multiplier) + " " + obj.UnitUser;
}

std::uint32_t zoneColor(const TQelObj& obj)
{
    const stc_zone* zone = obj.GetZone(obj.ZoneIndex);
    return zone != nullptr ? zone->Color : kNoZoneColor;
}

PanelContent valueContent(const TQelObj& obj, bool withUnit)
{
    const std::string unit = withUnit ? " " + obj.UnitUser : std::string();
    // Without a value in force there is nothing the write could be shown to change.
    if (const std::optional<std::uint32_t> pending = obj.PendingWrite(); pending && obj.HasValue())
        return {"→ " + ScaledValueText(obj, *pending) + unit, kPendingWriteColor};
    return {PanelValueText(obj) + unit, zoneColor(obj)};
}

} // namespace

std::string PanelValueText(const TQelObj& obj)
{
    if (!obj.HasValue()) {
        return "--";
    }
    return ShownValueText(obj);
}

PanelContent PanelContentOf(const TQelObj* obj, TQelObjProp prop)
{
    if (obj == nullptr) {
        // A value box bound to no parameter of the model says that it has no value, as one
        // without a value does; its name and unit stay empty.
        const bool value = prop == foValue || prop == foValueAndUnit;
        return value ? PanelContent{"--", kNoZoneColor} : PanelContent{std::string(), std::nullopt};
    }
    switch (prop) {
    case foName: return {obj->Name, std::nullopt};
    case foUnit: return {obj->UnitUser, std::nullopt};
    case foValue: return valueContent(*obj, false);
    case foNameAndUnit: return {obj->UnitUser.empty() ? obj->Name : obj->Name + ", " + obj->UnitUser, std::nullopt};
    case foValueAndUnit: return valueContent(*obj, true);
    case foMinAndUnit: return {limitText(*obj, obj->Min), std::nullopt};
    case foMaxAndUnit: return {limitText(*obj, obj->Max), std::nullopt};
    case foNone:
    case foMin:
    case foMax: break;
    }
    return {};
}

} // namespace qel
