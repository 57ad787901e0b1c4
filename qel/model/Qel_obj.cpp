/*
 * The shared half of a parameter: its virtual operations do nothing here and are left to a derived
 * class, while zone lookup, refusal and pending writes work for any of them. A pending write ends
 * when ConfirmPendingWrite finds the same number in Value, or stops being reported once its time
 * has run out.
 */
#include "qel/model/Qel_obj.h"

#include "qel/model/ValueFormat.h"

namespace qel {

std::uint32_t ZoneColorFromCode(std::int32_t code)
{
    switch (code) {
    case 1: return ZONE_COLOR_YELLOW;
    case 2: return ZONE_COLOR_RED;
    default: return ZONE_COLOR_GREEN;
    }
}

TQelObj::TQelObj(const platform::Clock& clock) : RxTick(clock.nowMs()), m_clock(&clock) {}

void TQelObj::LoadZones(platform::IniFile&, std::string_view) {}
void TQelObj::SetRaw(std::uint32_t) {}
std::uint32_t TQelObj::GetRaw() const { return 0; }
void TQelObj::Invalidate() {}
void TQelObj::CheckTimeout() {}
void TQelObj::LoadFromIni(platform::IniFile&, std::string_view) {}
std::string TQelObj::TextQuery(std::string_view) { return {}; }
void TQelObj::SelectZone() {}

const stc_zone* TQelObj::GetZone(int index) const
{
    // The empty test also keeps size() - 1 below from wrapping around.
    if (index < 0 || Zones.empty())
        return nullptr;
    return &Zones[std::min(static_cast<std::size_t>(index), Zones.size() - 1)];
}

void TQelObj::Refuse()
{
    // Nothing resets this flag, so a refusal lasts as long as the object.
    m_refused = true;
    Valid = false;
    ValueText = "--";
    ZoneIndex = -1;
}

void TQelObj::SetPendingWrite(std::uint32_t value)
{
    m_pendingWrite = value;
    m_pendingSince = m_clock->nowMs();
}

std::optional<std::uint32_t> TQelObj::PendingWrite() const
{
    // An expired write is only hidden here; the stored number stays until it is confirmed or
    // replaced.
    if (m_pendingWrite && platform::elapsed(m_pendingSince, m_clock->nowMs(), kPendingWriteMs))
        return std::nullopt;
    return m_pendingWrite;
}

void TQelObj::ConfirmPendingWrite()
{
    // An empty optional equals no number, so this does nothing when no write is pending.
    if (m_pendingWrite == Value)
        m_pendingWrite.reset();
}

double ScaledValue(const TQelObj& obj) { return RawToDouble(obj.ValType, obj.Value, obj.Multiplier); }

std::string ScaledValueText(const TQelObj& obj) { return ScaledValueText(obj, obj.Value); }

std::string ScaledValueText(const TQelObj& obj, std::uint32_t value)
{
    return FormatValue(obj.Format, RawToDouble(obj.ValType, value, obj.Multiplier));
}

std::string ShownValueText(const TQelObj& obj) { return obj.Multiplier == 1.0 ? obj.ValueText : ScaledValueText(obj); }

} // namespace qel
