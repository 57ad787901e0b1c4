/*
 * Writes a data model, or one parameter's live state, as text that the fuzz targets compare with
 * ==. modelText walks the manager's containers in their own order, one line per entry, while
 * liveText covers a single parameter as the stream left it. A field not written here is a
 * difference no comparison can notice.
 */
#include "fuzz/qel/ModelText.h"

#include <sstream>

namespace fuzz {

std::string modelText(const qel::TQelManager& manager)
{
    std::ostringstream out;
    // Hexadecimal floats keep every bit: with the default six digits, limits of 0.1 and 0.10000001
    // would both print as 0.1 and two differing models would pass as equal.
    out << std::hexfloat;
    for (const auto& [id, p] : manager.Objects()) {
        out << "param " << id << ' ' << p->Id << " [" << p->Name << "] [" << p->UnitSection << "] [" << p->UnitDefault
            << "] [" << p->UnitUser << "] " << p->ValType << ' ' << p->Min << ' ' << p->Max << " [" << p->Format << "] "
            << p->Step << ' ' << p->Multiplier << ' ' << p->Extra << ' ' << p->DataKey << ' ' << p->BitStart << ' '
            << p->BitCount << ' ' << p->RxTimeout << '\n';
        for (const qel::stc_zone& z : p->Zones)
            out << "  zone " << z.Color << ' ' << z.Limit << " [" << z.EventText << "] " << int(z.Msg) << '\n';
    }
    for (const auto& [key, pdo] : manager.Pdos())
        out << "pdo " << key << ' ' << pdo.DataKey << '\n';
    for (const auto& [key, sdo] : manager.Sdos())
        out << "sdo " << key << ' ' << sdo.DataKey << ' ' << sdo.DataVal << ' ' << sdo.RepeatCount << ' '
            << sdo.SendInterval << ' ' << sdo.SendIsInfinite << sdo.DataIsObject << '\n';
    for (const auto& [name, units] : manager.UnitSections()) {
        out << "units [" << name << "]\n";
        for (const auto& [unit, multiplier] : units)
            out << "  [" << unit << "] " << multiplier << '\n';
    }
    for (const auto* list : {&manager.AdcChannels, &manager.FreqChannels})
        for (const qel::stc_in_channel_desc& c : *list)
            out << "channel [" << c.Name << "] [" << c.Unit << "]\n";
    out << "device " << manager.DeviceVersion.toValue() << ' ' << manager.MsgEnabled << '\n';
    return out.str();
}

std::string liveText(const qel::TQelParam& param)
{
    // LastRaw beside Value shows a changed raw value even where Value, at the stream's default
    // precision, prints alike.
    std::ostringstream out;
    out << param.Id << ' ' << param.Valid << ' ' << param.LastRaw << ' ' << param.Value << " [" << param.ValueText
        << "] " << param.ZoneIndex;
    return out.str();
}

} // namespace fuzz
