/*
 * Loads a parameter from its INI section and turns each raw word received for it into a value, a
 * text and a zone. SetRaw cuts out the bit field, restarts the receive time-out and selects the
 * zone; CheckTimeout and Invalidate take the value off display until SetRaw brings it back. A
 * setting that has no usable meaning refuses the parameter at the end of loading, after which
 * SetRaw ignores whatever arrives.
 */
#include "qel/model/Qel_param.h"

#include "platform/ini/IniFile.h"
#include "qel/model/ModelText.h"
#include "qel/model/ZoneKeys.h"

#include <cmath>

namespace qel {

namespace {

// A colour code the zones do not have shows green, and a limit that is no number is 0: both are named,
// since an alarm zone would then look calm or begin elsewhere.
constexpr IntegerRange kZoneColorCodes{-1, 2};

stc_zone readZone(IniReading& reading, std::string_view section, std::int64_t index)
{
    const platform::IniFile& ini = reading.ini();
    stc_zone zone;
    zone.Color = ZoneColorFromCode(
        reading.integer(section, zoneKeyName("ZONE_COL", index), kZoneColorCodes, -1, TakenInstead("0")).value_or(0));
    zone.Limit = reading.number(section, zoneKeyName("ZONE_LIM", index), 0.0, false, TakenInstead("0")).value_or(0.0);
    zone.EventText = ini.readString(section, zoneKeyName("ZONE_TXT", index), "");
    zone.Msg = ini.readBool(section, zoneKeyName("ZONE_MSG", index), false) ? 1 : 0;
    return zone;
}

} // namespace

TQelParam::TQelParam(const platform::Clock& clock) : TQelObj(clock) {}

void TQelParam::LoadZones(platform::IniFile& ini, std::string_view section)
{
    // Without a notice list the zones can be read again and again without repeating the notices of
    // the first load.
    IniReading quiet(ini, nullptr);
    loadZones(quiet, section);
}

void TQelParam::loadZones(IniReading& reading, std::string_view section)
{
    Zones.clear();
    // Numbering stops at the first missing limit: with limits 0, 1 and 3 in the file, only zones 0
    // and 1 are read.
    for (int i = 0; i < kMaxNumberedZones && reading.ini().valueExists(section, zoneKeyName("ZONE_LIM", i)); ++i)
        Zones.push_back(readZone(reading, section, i));
    // The default zone is added even when the section has no zone keys, so Zones is never empty
    // after a load and its last entry is the fallback that SelectZone relies on.
    Zones.push_back(readZone(reading, section, kDefaultZoneIndex));
}

void TQelParam::SetRaw(std::uint32_t raw)
{
    if (Refused())
        return;
    // An unchanged word needs no decoding, except while Valid is false: Invalidate has replaced
    // the text with "--", and a first word of 0 would equal the initial LastRaw.
    if (raw != LastRaw || !Valid) {
        LastRaw = raw;
        // BitStart 8 and BitCount 4 give shift 8 and mask 0xFFFFFFFF >> 28 = 0xF, so raw 0x1A00
        // yields 0xA. Masking with 31 keeps both shifts below the word width, where they are
        // defined, and makes a BitCount of 0 or 32 select the full mask.
        const unsigned shift = static_cast<std::uint32_t>(BitStart) & 31u;
        const unsigned maskShift = (32u - static_cast<std::uint32_t>(BitCount)) & 31u;
        Value = (raw >> shift) & (0xFFFFFFFFu >> maskShift);
        ValueText = ValueToText(ValType, Value, Format);
    }
    // Restarted for an unchanged word too, since a steady value is still a live one.
    RxTick = clock().nowMs();
    // Repeated even when Value is the same, because a time-out sets ZoneIndex to -1 while Valid
    // stays true.
    SelectZone();
    Valid = true;
    SetTimedOut(false);
    ConfirmPendingWrite();
}

// The extracted field, not the whole word in LastRaw; a queued write that refers to this parameter
// sends it.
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
        // Value, ValueText and Valid stay as they are: HasValue turns false through the time-out
        // flag alone, and the next SetRaw lifts it.
        ZoneIndex = -1;
        SetTimedOut(true);
    }
}

void TQelParam::SelectZone()
{
    // With the default zone alone there is no limit to compare.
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
    // The first limit at or above x wins, so numbered limits must rise in file order. With limits
    // 10 and 20, 15 selects zone 1 and 25 falls through to the default zone at index 2.
    for (std::size_t i = 0; i < Zones.size(); ++i) {
        if (Zones[i].Limit >= x) {
            ZoneIndex = static_cast<std::int32_t>(i);
            break;
        }
    }
}

void TQelParam::LoadFromIni(platform::IniFile& ini, std::string_view section) { LoadFromIni(ini, section, nullptr); }

void TQelParam::LoadFromIni(platform::IniFile& ini, std::string_view section, IniNotices* notices)
{
    IniReading reading(ini, notices);
    Name = ini.readString(section, "NAME", "");
    UnitSection = upperCase(ini.readString(section, "UNIT_SECTION", ""));
    UnitDefault = ini.readString(section, "UNIT_DEFAULT", "");
    UnitUser = ini.readString(section, "UNIT_USER", "");
    // Built only after Name has been read, because the text quotes it.
    const std::string refusal = RefusedParamText(*this);
    bool meant = true;
    // A bad field clears meant for good but still returns its default, so loading goes on and the
    // remaining fields get their notices in the same pass.
    const auto field = [&](std::string_view key, std::int64_t max, std::int32_t def) {
        const std::optional<std::int32_t> value = reading.integer(section, key, {0, max}, def, refusal);
        meant = meant && value.has_value();
        return static_cast<std::uint32_t>(value.value_or(def));
    };
    // A key's field that wrapped would read another parameter's value.
    DataKey = makeDataKey(field("PDO_SERVER", 15, 0), field("PDO_SERVICE", 15, 0), field("PDO_DEVICE", 255, 255),
                          field("PDO_PGN", 0xFFFF, 0xFFFF));
    const std::string type = ini.readString(section, "VAL_TYPE", "");
    ValType = StrToValType(type);
    if (ValType == vtUnknown) {
        reading.refuse(section, "VAL_TYPE", type, "BOOL, INT8, INT16, INT32, UINT8, UINT16, UINT32, FLOAT", refusal);
        meant = false;
    }
    // Decimals are a decimal number only: "0x2" is no count of digits.
    const std::optional<std::string> decimals = reading.text(
        section, "VAL_DEC_POINT", "0",
        [](std::string_view text) {
            // The default of -1 lies outside 0..9, so text that is no number fails the range test
            // as well.
            const std::int32_t n = decimalOrDefault(text, -1);
            return n >= 0 && n <= 9;
        },
        "целое от 0 до 9", TakenInstead("0"));
    Format = GetValTypeFormat(ValType, decimals ? decimalOrDefault(*decimals, 0) : 0);
    BitStart = static_cast<std::int32_t>(field("VAL_BIT_START", 31, 0));
    BitCount = static_cast<std::int32_t>(field("VAL_BIT_COUNT", 32, 0));
    // With BitStart 28 and BitCount 8 the field would end at bit 36, so the notice allows at most
    // 4. A count of 0 means the full mask and is exempt.
    if (BitCount > 0 && BitStart + BitCount > 32) {
        reading.refuse(section, "VAL_BIT_COUNT", std::to_string(BitCount),
                       "не более " + std::to_string(32 - BitStart) + ", чтобы поле с бита " + std::to_string(BitStart) +
                           " уместилось в 32 бита",
                       refusal);
        meant = false;
    }
    const auto limit = [&](std::string_view key) {
        return reading.number(section, key, 0.0, false, TakenInstead("0")).value_or(0.0);
    };
    Max = limit("VAL_MAX");
    Min = limit("VAL_MIN");
    Step = static_cast<float>(limit("VAL_STEP"));
    // 0x1F is the union of the five TExtraParamType bits.
    Extra = static_cast<std::uint32_t>(reading.integerSetting(section, "EXTRA", {0, 0x1F}, 0));
    // The file-wide time-out is named once by the manager, not once a parameter.
    IniReading quiet(ini, nullptr);
    RxTimeout = ReceiveTimeoutMs(quiet);

    // Extra, Min and Max must be read by now, and the zones counted, before InitDefaultZones can
    // decide whether to write its own.
    loadZones(reading, section);
    if (!InitDefaultZones(ini, section))
        LoadZones(ini, section);
    // Refused last, so that the name and the other settings are loaded even for a parameter that
    // shows no value.
    if (!meant)
        Refuse();
}

std::string RefusedParamText(const TQelObj& param) { return "параметр «" + param.Name + "» показывает --"; }

std::int32_t ReceiveTimeoutMs(IniReading& reading)
{
    return reading.integerSetting("COMMON", "RECEIVE_TIMEOUT", kReceiveTimeoutRange, kDefaultReceiveTimeoutMs);
}

bool TQelParam::InitDefaultZones(platform::IniFile& ini, std::string_view section)
{
    // Three entries are two numbered zones plus the default one.
    if (!(Extra & epOperatorLimits) || Zones.size() == 3)
        return true;
    {
        // The inner scope ends the batch before the caller reads the zones back.
        platform::IniFile::Batch batch(ini);
        deleteZoneKeys(ini, section);
        // With Min 10 and Max 90, a value of 5 selects the red zone 0, 50 the green zone 1, and 95
        // passes both limits and gets the red default zone.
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
    // The section follows from Id and not from the section being loaded, so Id must be set before
    // LoadFromIni is called.
    const std::string section = paramSectionName(Id);
    if (ini.sectionExists(section))
        writeZoneKeys(ini, section, index, limit, colorCode, text, msgFlag);
}

} // namespace qel
