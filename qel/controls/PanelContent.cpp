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

} // namespace

std::string PanelValueText(const TQelObj& obj)
{
    if (!obj.Valid) {
        return "--";
    }
    if (obj.Multiplier == 1.0) {
        return obj.ValueText;
    }
    return ScaledValueText(obj);
}

PanelContent PanelContentOf(const TQelObj* obj, TQelObjProp prop)
{
    if (obj == nullptr) {
        return {std::string(), std::nullopt};
    }
    switch (prop) {
    case foName: return {obj->Name, std::nullopt};
    case foUnit: return {obj->UnitUser, std::nullopt};
    case foValue: return {PanelValueText(*obj), zoneColor(*obj)};
    case foNameAndUnit: return {obj->UnitUser.empty() ? obj->Name : obj->Name + ", " + obj->UnitUser, std::nullopt};
    case foValueAndUnit: return {PanelValueText(*obj) + " " + obj->UnitUser, zoneColor(*obj)};
    case foMinAndUnit: return {limitText(*obj, obj->Min), std::nullopt};
    case foMaxAndUnit: return {limitText(*obj, obj->Max), std::nullopt};
    case foNone:
    case foMin:
    case foMax: break;
    }
    return {};
}

} // namespace qel
