#include "qel/model/Qel_param.h"

#include "platform/ini/IniFile.h"
#include "qel/model/ModelText.h"
#include "qel/model/ZoneKeys.h"

#include <cmath>

namespace qel {

namespace {

stc_zone readZone(const platform::IniFile& ini, std::string_view section, std::int64_t index)
{
    stc_zone zone;
    zone.Color = ZoneColorFromCode(ini.readInteger(section, zoneKeyName("ZONE_COL", index), -1));
    zone.Limit = ini.readFloat(section, zoneKeyName("ZONE_LIM", index), 0.0);
    zone.EventText = ini.readString(section, zoneKeyName("ZONE_TXT", index), "");
    zone.Msg = ini.readBool(section, zoneKeyName("ZONE_MSG", index), false) ? 1 : 0;
    return zone;
}

} // namespace

TQelParam::TQelParam(const platform::Clock& clock) : TQelObj(clock) {}

void TQelParam::LoadZones(platform::IniFile& ini, std::string_view section)
{
    Zones.clear();
    for (int i = 0; i < kMaxNumberedZones && ini.valueExists(section, zoneKeyName("ZONE_LIM", i)); ++i)
        Zones.push_back(readZone(ini, section, i));
    Zones.push_back(readZone(ini, section, kDefaultZoneIndex));
}

void TQelParam::SetRaw(std::uint32_t raw)
{
    if (raw != LastRaw || !Valid) {
        LastRaw = raw;
        const unsigned shift = static_cast<std::uint32_t>(BitStart) & 31u;
        const unsigned maskShift = (32u - static_cast<std::uint32_t>(BitCount)) & 31u;
        Value = (raw >> shift) & (0xFFFFFFFFu >> maskShift);
        ValueText = ValueToText(ValType, Value, Format);
    }
    RxTick = clock().nowMs();
    SelectZone();
    Valid = true;
    SetTimedOut(false);
    ConfirmPendingWrite();
}

std::uint32_t TQelParam::GetRaw() const { return Value; }

void TQelParam::Invalidate()
{
    Valid = false;
    ValueText = "--";
    ZoneIndex = -1;
    SetTimedOut(false);
}

void TQelParam::CheckTimeout()
{
    // Compared as 64-bit numbers, so a time-out of 0 or below counts as always passed.
    if (std::int64_t(platform::elapsedMs(RxTick, clock().nowMs())) >= std::int64_t(RxTimeout)) {
        ZoneIndex = -1;
        SetTimedOut(true);
    }
}

void TQelParam::SelectZone()
{
    if (Zones.size() == 1) {
        ZoneIndex = 0;
        return;
    }
    double x = 0.0;
    if (isUnsignedValType(ValType))
        x = static_cast<double>(Value);
    else if (isSignedValType(ValType))
        x = static_cast<double>(static_cast<std::int32_t>(Value));
    else if (ValType == vtFloat)
        x = static_cast<double>(floatFromBits(Value));

    ZoneIndex = static_cast<std::int32_t>(Zones.size()) - 1; // also for NaN, which no limit holds
    for (std::size_t i = 0; i < Zones.size(); ++i) {
        if (Zones[i].Limit >= x) {
            ZoneIndex = static_cast<std::int32_t>(i);
            break;
        }
    }
}

void TQelParam::LoadFromIni(platform::IniFile& ini, std::string_view section)
{
    Name = ini.readString(section, "NAME", "");
    UnitSection = upperCase(ini.readString(section, "UNIT_SECTION", ""));
    UnitDefault = ini.readString(section, "UNIT_DEFAULT", "");
    UnitUser = ini.readString(section, "UNIT_USER", "");
    DataKey = makeDataKey(static_cast<std::uint32_t>(ini.readInteger(section, "PDO_SERVER", 0)),
                          static_cast<std::uint32_t>(ini.readInteger(section, "PDO_SERVICE", 0)),
                          static_cast<std::uint32_t>(ini.readInteger(section, "PDO_DEVICE", 255)),
                          static_cast<std::uint32_t>(ini.readInteger(section, "PDO_PGN", 0xFFFF)));
    ValType = StrToValType(ini.readString(section, "VAL_TYPE", ""));
    Format = GetValTypeFormat(ValType, decimalOrDefault(ini.readString(section, "VAL_DEC_POINT", ""), 0));
    BitStart = ini.readInteger(section, "VAL_BIT_START", 0);
    BitCount = ini.readInteger(section, "VAL_BIT_COUNT", 0);
    if (static_cast<std::uint32_t>(BitCount) > 32u)
        BitCount = 0;
    Max = ini.readFloat(section, "VAL_MAX", 0.0);
    Min = ini.readFloat(section, "VAL_MIN", 0.0);
    Step = static_cast<float>(ini.readFloat(section, "VAL_STEP", 0.0));
    Extra = static_cast<std::uint32_t>(ini.readInteger(section, "EXTRA", 0));
    RxTimeout = ini.readInteger("COMMON", "RECEIVE_TIMEOUT", 5000);

    LoadZones(ini, section);
    if (!InitDefaultZones(ini, section))
        LoadZones(ini, section);
}

bool TQelParam::InitDefaultZones(platform::IniFile& ini, std::string_view section)
{
    if (!(Extra & epOperatorLimits) || Zones.size() == 3)
        return true;
    {
        platform::IniFile::Batch batch(ini);
        deleteZoneKeys(ini, section);
        WriteZoneKeys(ini, 0, Min, 2, "Значение ниже допустимого", 1);
        WriteZoneKeys(ini, 1, Max, 0, "Значение в норме", 0);
        WriteZoneKeys(ini, -1, 0.0, 2, "Значение выше допустимого", 1);
    }
    // A file that could not be written is held again as it is on disk, so the zones read back
    // next are what the file really has.
    return false;
}

void TQelParam::WriteZoneKeys(platform::IniFile& ini, std::int32_t index, double limit, std::int32_t colorCode,
                              std::string_view text, std::int32_t msgFlag)
{
    const std::string section = paramSectionName(Id);
    if (ini.sectionExists(section))
        writeZoneKeys(ini, section, index, limit, colorCode, text, msgFlag);
}

} // namespace qel
